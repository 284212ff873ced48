/*
 * Sets up a throwaway installation: settings and connection values are pointed at the temporary
 * folder first, because the base creation, the login and CreateBases that follow work from them.
 */
#include "logged_in_bases.h"

#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/login/brsrv_login.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "platform/fb/fb_service.h"

#include <QSettings>

#include <utility>

LoggedInBases::LoggedInBases()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("registry")));
    ConnectionValues &values = Connection();
    values.DataFolder = dir.path() + QLatin1Char('/');
    values.OffersFolder = values.DataFolder;
    values.DatabaseUser = QStringLiteral("SYSDBA");
    for (const auto &[code, file] : {std::pair{dbCatalogue, "BRGLOBAL.FDB"}, std::pair{dbOrders, "BROFFERS.FDB"},
                                     std::pair{dbPrices, "BRPRICES.FDB"}}) {
        const QString path = dir.filePath(QLatin1String(file));
        CreateInstalledBase(code, path, values.DatabaseUser, values.DatabasePassword);
        // Asynchronous writes spare the wait for the disk, at the price of durability after a
        // crash, which throwaway bases do not need.
        FbService(QString(), values.DatabaseUser, QString()).SetWriteMode(path, FbService::WriteMode::Async);
    }
    module = std::make_unique<TBRSRV>();
    Login(*module, QStringLiteral("bench"), QStringLiteral("bench"));
    module->CreateBases();
}

LoggedInBases::~LoggedInBases()
{
    WaitForClearThread();
    // The folder is a member, so it is deleted only after this body, once the module is gone.
    module.reset();
}
