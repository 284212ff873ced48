/*
 * Creates the databases and opens them in a fixed order. The connection values come first, because
 * the paths are built from their data folder; then the files are made, three directly and two
 * through the module; last the module opens and upgrades them.
 */
#include "first_start_bases.h"

#include "data/base_files.h"
#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "platform/fb/fb_service.h"

FirstStartBases::FirstStartBases()
{
    ConnectionValues &values = Connection();
    values.ServerPrefix.clear();
    values.DataFolder = FDir.path() + QLatin1Char('/');
    values.OffersFolder = values.DataFolder;
    values.DatabaseUser = QStringLiteral("SYSDBA");
    const auto path = [&](const char *file) -> QString { return values.DataFolder + QLatin1String(file); };
    CreateInstalledBase(dbCatalogue, path("BRGLOBAL.FDB"), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbOrders, path("BROFFERS.FDB"), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbPrices, path("BRPRICES.FDB"), values.DatabaseUser, values.DatabasePassword);
    FModule = std::make_unique<TBRSRV>();
    FModule->_UserName = QStringLiteral("bench");
    FModule->CreateBase(path("BRCUTS.FDB"));
    FModule->CreateBase(path("BR_BENCH.FDB"));
    FbService service(QString(), values.DatabaseUser, values.DatabasePassword);
    // Asynchronous writes leave flushing to the operating system, a risk that is acceptable for
    // files that live only as long as this object.
    for (const char *file : {"BRGLOBAL.FDB", "BROFFERS.FDB", "BRPRICES.FDB", "BRCUTS.FDB", "BR_BENCH.FDB"})
        service.SetWriteMode(path(file), FbService::WriteMode::Async);
    FModule->SetDBPaths(true);
    FModule->OpenDatabase(dbOrders);
    FModule->UpgradeUsersTable();
    FModule->OpenDatabase(dbPersonal);
    FModule->OpenDatabase(dbCatalogue);
    FModule->CreateBases();
    FModule->SetBaseVersion(187);
}

// Defaulted here, where TBRSRV is a complete type, as unique_ptr needs to delete it. Members go in
// reverse order, so the module is destroyed before the folder is removed.
FirstStartBases::~FirstStartBases() = default;
