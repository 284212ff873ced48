#include "data/starter_catalogue.h"

#include "data/base_files.h"
#include "data/schema_scripts.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

namespace {

// The mark is a generator: it is made with the database and goes with the
// starter rows' commit.
const QLatin1String PendingMark("STARTER_CATALOGUE");

} // namespace

void CreateStarterCatalogueBase(const QString &databaseName, const QString &user, const QString &password)
{
    CreateDatabaseFile(databaseName, user, password, [](FbConnection &base) {
        FbScript script(base.DefaultTransaction());
        script.Execute(SchemaScript(QStringLiteral("install_catalogue.sql")));
        script.Execute(QStringLiteral("CREATE GENERATOR ") + PendingMark + QStringLiteral(";\nCOMMIT;"));
    });
}

bool InstallPendingStarterCatalogue(FbConnection &Catalogue)
{
    FbTransaction &transaction = Catalogue.DefaultTransaction();
    const bool pending =
        FbSelectValue(transaction, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?"),
                      {QString(PendingMark)})
            .toInt() > 0;
    if (!pending)
        return false;
    // Only the starter rows are undone by a failure below.
    transaction.Commit();
    try {
        FbScript(transaction).Execute(SchemaScript(QStringLiteral("starter_catalogue.sql")));
        transaction.ExecuteImmediate(QStringLiteral("DROP GENERATOR ") + PendingMark);
        transaction.Commit();
    } catch (...) {
        transaction.Rollback();
        throw;
    }
    return true;
}
