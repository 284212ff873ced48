/*
 * Lets shell tests run the login and first-start path unattended. Message boxes are answered by a
 * handler that records their text, ini settings are redirected into a test folder, and the server
 * lookup returns a fixed folder. FirstStartLogin prepares a data folder and opens the login window
 * on it; RunInSession then triggers the connect action and runs a check while the offers window is
 * up.
 */
#include "shell_test_support.h"

#include "calc/datamodule/dmr.h"
#include "data/dm/dm_f.h"
#include "offers/ui/view_offers_f.h"
#include "shell/main_f.h"

#include "foundation/connection_values.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "shell/base_list_editor.h"
#include "shell/first_start.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"

#include <QSettings>

MessageLog::MessageLog(int Answer)
    : Answer(Answer)
{
    // The handler captures this, so the log must outlive every dialog it answers. Nested logs must
    // end in reverse order, since each one puts back the handler it found.
    FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        Texts << text;
        return this->Answer;
    });
}

MessageLog::~MessageLog()
{
    SetMessageDialogHandler(FPrevious);
}

TestRegistry::TestRegistry()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FFolder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FFolder.filePath(QStringLiteral("machine")));
}

TestRegistry::~TestRegistry() = default;

QString TestServerDirectory::BaseFolder(const QString &Host, QString &User, QString &Password)
{
    AskedHosts << Host;
    User = QStringLiteral("SYSDBA");
    Password = QStringLiteral("plinthode");
    return Folder;
}

QString TestServerDirectory::BaseListDatabase(const QString &, const QString &Folder) const
{
    // No separator is added, so Folder must end in a slash: "/t/a/" gives "/t/a/korvale.fdb", but
    // "/t/a" gives "/t/akorvale.fdb".
    return Folder + QStringLiteral("korvale.fdb");
}

void MakeBaseList(const QString &Folder, const QList<QVariantList> &Rows)
{
    const QString database = Folder + QStringLiteral("korvale.fdb");
    { BaseListDocument list(database, QStringLiteral("SYSDBA"), QStringLiteral("plinthode")); }
    // The list object above is destroyed at the end of its block, before this connection opens the
    // same database.
    FbConnection connection;
    connection.SetDatabaseName(database);
    // Each row supplies id, path, zuser and zpassword in that order; all rows share one
    // transaction, committed once.
    for (const QVariantList &row : Rows)
        FbExecute(connection.DefaultTransaction(),
                  QStringLiteral("insert into zk_bases (id, path, zuser, zpassword) values (?, ?, ?, ?)"), row);
    connection.DefaultTransaction().Commit();
}

FirstStartLogin::FirstStartLogin()
{
    const QString folder = FData.path() + QLatin1Char('/');
    Prepared = PrepareFirstStart(folder, Connection().DatabaseUser, Connection().DatabasePassword);
    InstallSessionFactories();
    FWindow = std::make_unique<TLoginF>();
    FWindow->SetServerDirectory(&FDirectory);
    FWindow->OpenOnFirstStart(folder);
}

FirstStartLogin::~FirstStartLogin() = default;

void RunInSession(FirstStartLogin &Login, const std::function<void()> &Check)
{
    bool checked = false;
    // Registered before the trigger, because the check has to run while the session window is
    // showing.
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        if (DM && DMr && mainF) {
            Check();
            checked = true;
        }
        // Closes the session even when the check was skipped; checked then stays false and the
        // expectation below fails.
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    Login.Window().ConnectA->trigger();
    EXPECT_TRUE(checked) << "no session";
}
