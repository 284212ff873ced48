/*
 * Builds and takes down the session around one data module. SetUp redirects settings and message
 * boxes before the databases are prepared, Start logs in once and creates the module on that
 * login, and Stop frees it again. Exec and Committed work on the database files by path, beside
 * the module under test.
 */
#include "dm_test_support.h"

#include "data/maintenance/clear_thread.h"
#include "foundation/lang/translation.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QSettings>

void DMTest::SetUp()
{
    // Messages read as the user sees them.
    InstallExceptionTranslator();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, registry.filePath(QStringLiteral("machine")));
    FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrOk);
    });
    PrepareDatabases();
}

void DMTest::TearDown()
{
    // The data module goes before the login module it was constructed on.
    Stop();
    module.reset();
    TDM::Hooks() = {};
    SetMessageDialogHandler(FPrevious);
}

void DMTest::Start()
{
    // After Stop the login is kept, so another Start builds a new data module in the same session.
    if (!module)
        module = LoggedInModule();
    dm = std::make_unique<TDM>(*module);
}

void DMTest::Stop()
{
    dm.reset();
    WaitForClearThread();
}

void DMTest::Exec(const QString &fileName, const QString &sql, const QVariantList &params)
{
    FbConnection other;
    other.SetDatabaseName(folder.Path(fileName));
    other.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(other.DefaultTransaction(), sql, params);
    other.DefaultTransaction().Commit();
}

QVariant DMTest::Committed(const QString &fileName, const QString &sql, const QVariantList &params)
{
    return CommittedValue(folder.Path(fileName), sql, params);
}
