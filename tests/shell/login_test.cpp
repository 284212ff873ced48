#include "shell/about_box.h"
#include "foundation/utils/command_line.h"
#include "shell/help.h"
#include "shell/login_connect.h"
#include "shell/login_f.h"
#include "shell/maintenance_hooks.h"
#include "shell/work_session.h"

#include "common/widget_support.h"
#include "data_test_support.h"
#include "shell_test_support.h"

#include "data/brsrv.h"
#include "data/login/brsrv_login.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/ui/link_label.h"
#include "foundation/utils/maker_links.h"
#include "foundation/utils/open_link.h"
#include "foundation/utils/registry.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/errors.h"
#include "shell/server_field.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSet>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LoginTest : public ::testing::Test {
protected:
    // The databases as the system installs them.
    virtual void PrepareDatabases() { folder.Installed(); }
    void SetUp() override
    {
        PrepareDatabases();
        directory.Folder = lists.path() + QLatin1Char('/');
    }
    void TearDown() override { FreeBRSRV(); }

    QString LocalField() const { return ServerField::LocalFolderText(folder.Path()); }

    // Connects and reports the message of a refusal (empty on success).
    QString ConnectMessage(const QString &field, int shown, const QString &password = TestPassword)
    {
        try {
            LoginConnect(module, directory).Connect(field, shown, TestUser, password);
        } catch (const ELoginError &error) {
            Detail = error.Detail();
            return error.Summary();
        }
        return QString();
    }

    // The engine's text of the last failed connect.
    QString Detail;

    DataTestFolder folder;
    QTemporaryDir lists;
    TestRegistry registry;
    TestServerDirectory directory;
    TBRSRV module;
};

} // namespace

// A local folder opens its files in this process and asks no server.
TEST_F(LoginTest, ALocalFolderOpensItsFilesWithoutAServer)
{
    Connection().ServerPrefix = QStringLiteral("left:");
    Connection().BaseNumber = 4;
    ASSERT_EQ(ConnectMessage(LocalField(), 9), QString());
    EXPECT_TRUE(Connection().ServerPrefix.isEmpty());
    EXPECT_EQ(Connection().BaseNumber, 0);
    EXPECT_EQ(Connection().DataFolder, folder.Path() + QLatin1Char('/'));
    EXPECT_EQ(Connection().OffersFolder, Connection().DataFolder);
    EXPECT_EQ(module._UserName, TestUser);
    EXPECT_TRUE(module.IBDatabaseO().Connected());
    module.SetDBPaths(false);
    EXPECT_TRUE(directory.AskedHosts.isEmpty());
    // A wrong password is a refusal, not a connection error, and is not retried.
    EXPECT_EQ(ConnectMessage(LocalField(), 0, QStringLiteral("wrong")), LoginRefusedText);
}

TEST_F(LoginTest, ALocalFolderMissingADatabaseNamesIt)
{
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("BRPRICES.FDB"))));
    const QString message = ConnectMessage(LocalField(), 0);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка подключения к базе данных!\r\r"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("BRPRICES.FDB"))) << message.toStdString();
    EXPECT_EQ(module._UserId, 0);
}

TEST_F(LoginTest, AServersDatabaseComesFromItsBaseList)
{
    MakeBaseList(directory.Folder, {{3, folder.Path(), QStringLiteral("BASEUSER"), QStringLiteral("basepw")},
                                    {5, folder.Path(), QString(), QString()}});
    const ConnectionValues resolved =
        ResolveServer(ServerField::Parse(QStringLiteral("srv:3"), 1), Connection(), directory);
    EXPECT_EQ(resolved.ServerPrefix, QStringLiteral("srv:"));
    EXPECT_EQ(resolved.DataFolder, folder.Path() + QLatin1Char('/'));
    EXPECT_EQ(resolved.OffersFolder, resolved.DataFolder);
    EXPECT_EQ(resolved.DatabaseUser, QStringLiteral("BASEUSER"));
    EXPECT_EQ(resolved.DatabasePassword, QStringLiteral("basepw"));
    EXPECT_EQ(resolved.BaseNumber, 3);
    const ConnectionValues plain = ResolveServer(ServerField::Parse(QStringLiteral("srv"), 5), Connection(), directory);
    EXPECT_EQ(plain.DatabaseUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(plain.DatabasePassword, QStringLiteral("plinthode"));
    EXPECT_EQ(directory.AskedHosts, QStringList({QStringLiteral("srv"), QStringLiteral("srv")}));
}

TEST_F(LoginTest, AFailedResolutionAbortsTheConnectWithTheValuesLeftAsTheyWere)
{
    MakeBaseList(directory.Folder, {{3, folder.Path(), QString(), QString()}});
    const ConnectionValues before = Connection();
    EXPECT_EQ(ConnectMessage(QStringLiteral("srv:7"), 1), QStringLiteral("Не найден путь базы данных №7 в настройках!"));
    directory.Folder = lists.filePath(QStringLiteral("missing/"));
    const QString message = ConnectMessage(QStringLiteral("srv:3"), 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка подключения к серверу Korvale!\r\r"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\rsrv:") + directory.Folder + QStringLiteral("korvale.fdb")))
        << message.toStdString();
    EXPECT_TRUE(Detail.contains(directory.Folder + QStringLiteral("korvale.fdb"))) << Detail.toStdString();
    for (const auto &[now, then] : {std::pair{Connection().ServerPrefix, before.ServerPrefix},
                                    std::pair{Connection().DataFolder, before.DataFolder},
                                    std::pair{Connection().DatabaseUser, before.DatabaseUser}})
        EXPECT_EQ(now, then);
    EXPECT_EQ(module._UserId, 0);
}

TEST_F(LoginTest, ALoginFailingOnARemoteServerIsReportedAtOnceAndOnLocalhostRetried)
{
    MakeBaseList(directory.Folder, {{3, folder.Path(), QString(), QString()}});
    // A server that refuses at once; database 3 of it is not this computer's.
    const QString message = ConnectMessage(QStringLiteral("127.0.0.2/1:3"), 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка подключения к базе данных!\r\r"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\r127.0.0.2/1::") + folder.Path() + QLatin1Char('/')))
        << message.toStdString();
    EXPECT_TRUE(Detail.contains(QStringLiteral("127.0.0.2"))) << Detail.toStdString();
    EXPECT_EQ(Connection().ServerPrefix, QStringLiteral("127.0.0.2/1:"));
    // "localhost" is this computer: whatever its server does, the files open.
    EXPECT_EQ(ConnectMessage(QStringLiteral("localhost:3"), 1), QString());
    EXPECT_EQ(module._UserName, TestUser);
}

namespace {

class LoginWindowTest : public LoginTest {
protected:
    // With the settings tables, so the orders database can refuse new names.
    void PrepareDatabases() override { folder.Started(); }
    void SetUp() override
    {
        LoginTest::SetUp();
        window = std::make_unique<TLoginF>();
        window->SetServerDirectory(&directory);
        window->WorkSessionStarter = [this] { ++sessions; };
        window->UServer->setEditText(LocalField());
    }
    void TearDown() override
    {
        window.reset();
        LoginTest::TearDown();
    }

    std::unique_ptr<TLoginF> window;
    int sessions = 0;
};

} // namespace

TEST_F(LoginWindowTest, AWrongPasswordKeepsTheWindowAndARightOneStartsTheSession)
{
    window->show();
    // The first connect of a new name makes the user.
    {
        MessageLog messages;
        window->UUser->setEditText(TestUser);
        window->UPsw->setText(TestPassword);
        window->ConnectA->trigger();
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(sessions, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"),
                                     QStringLiteral("ServerName_d")),
              LocalField());
    EXPECT_TRUE(window->UsedServers().contains(LocalField()));

    // Unknown names are refused once the orders database says so.
    {
        FbConnection orders;
        orders.SetDatabaseName(folder.Path(QStringLiteral("BROFFERS.FDB")));
        FbExecute(orders.DefaultTransaction(),
                  QStringLiteral("update or insert into userconfigo (id, i1) values (10061, 1) matching (id)"));
        orders.DefaultTransaction().Commit();
    }
    window->show();
    for (const auto &[user, password] : {std::pair{TestUser, QStringLiteral("wrong")},
                                         std::pair{QStringLiteral("nobody"), QStringLiteral("x")}}) {
        MessageLog messages;
        window->UUser->setEditText(user);
        window->UPsw->setText(password);
        window->ConnectA->trigger();
        EXPECT_EQ(messages.Texts, QStringList({LoginRefusedText})) << user.toStdString();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->UPsw->isEnabled());
        EXPECT_TRUE(window->ConnectButton->isEnabled());
    }
    EXPECT_EQ(sessions, 1);
}

// Enter on either keyboard connects from the password field; a path typed
// into the server field is a local folder, shown and kept as typed.
TEST_F(LoginWindowTest, EnterInThePasswordConnectsToATypedFolder)
{
    window->UServer->setEditText(folder.Path());
    window->UUser->setEditText(TestUser);
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        MessageLog messages;
        window->show();
        window->UPsw->setText(TestPassword);
        QTest::keyClick(window->UPsw, key, modifiers);
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(sessions, 2);
    EXPECT_TRUE(directory.AskedHosts.isEmpty());
    EXPECT_EQ(Connection().DataFolder, folder.Path() + QLatin1Char('/'));
    EXPECT_EQ(window->UServer->currentText(), folder.Path());
    EXPECT_EQ(window->UsedServers(), QStringList{folder.Path()});
}

// F1 asks for the help whichever control has the focus.
TEST_F(LoginWindowTest, F1ShowsHelpFromEveryControl)
{
    QTemporaryDir helpFolder;
    const QString before = Help().Folder();
    Help().SetFolder(helpFolder.path());
    Help().SetSite(QStringLiteral("http://127.0.0.1:9/"));
    Help().RemoteHelpSize = -1;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (QWidget *control : std::initializer_list<QWidget *>{window->UUser, window->UPsw, window->UServer, window->UBase}) {
        // Without a help file the download is offered first; Cancel fetches nothing.
        MessageLog messages(mrCancel);
        control->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Загрузить файл \"brelmox.tgz\" с сайта программы?")})
            << control->objectName().toStdString();
    }
    Help().RemoteHelpSize = 0;
    Help().SetSite(QString());
    Help().SetFolder(before);
}

// A server typed but never connected is not what the next start offers.
TEST_F(LoginWindowTest, AServerThatNeverConnectedIsNotKeptAtExit)
{
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox");
    window->UUser->setEditText(TestUser);
    window->UPsw->setText(TestPassword);
    {
        MessageLog messages;
        window->ConnectA->trigger();
    }
    window->UServer->setEditText(QStringLiteral("nowhere:3"));
    window.reset();
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("ServerName_d")), LocalField());
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("UsedServers")), LocalField());
}

namespace {

// The maintenance hooks as a test sets them, put back afterwards.
class HooksSet {
public:
    HooksSet()
        : FBefore(ShellMaintenanceHooks())
    {
    }
    ~HooksSet() { ShellMaintenanceHooks() = FBefore; }

private:
    const MaintenanceHooks FBefore;
};

} // namespace

// Without a session the update command logs in only, then shows the update
// window over the locked login window; a refused login shows no window.
TEST_F(LoginWindowTest, TheUpdateCommandLogsInWithoutASessionFirst)
{
    HooksSet restore;
    int shown = 0;
    ShellMaintenanceHooks().ShowUpdates = [&](QWidget *) {
        ++shown;
        EXPECT_FALSE(Flags().ConnectOnly);
        EXPECT_FALSE(window->ConnectButton->isEnabled());
        ASSERT_NE(BRSRV, nullptr);
        EXPECT_EQ(BRSRV->_UserName, TestUser);
    };
    TAboutBox about(window.get());
    EXPECT_FALSE(about.UpdatesButton->isHidden());
    window->UUser->setEditText(TestUser);
    for (const auto &[password, windows, refusals] :
         {std::tuple{TestPassword, 1, 0}, std::tuple{QStringLiteral("wrong"), 1, 1}}) {
        MessageLog messages;
        window->UPsw->setText(password);
        about.GetUpdatesAExecute();
        EXPECT_EQ(shown, windows) << password.toStdString();
        EXPECT_EQ(messages.Texts.size(), refusals) << messages.Texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(Flags().ConnectOnly);
        EXPECT_TRUE(window->ConnectButton->isEnabled());
        EXPECT_EQ(window->PB->value(), 0);
    }
    EXPECT_EQ(sessions, 0);

    ShellMaintenanceHooks().ShowUpdates = {};
    EXPECT_TRUE(TAboutBox().UpdatesButton->isHidden());
}

// "GetSupport" files the package while the window is made; a client number
// above 0 becomes the database number, and a failure is shown.
TEST(LoginSupport, TheSupportPackagesClientNumberBecomesTheDatabaseNumber)
{
    TestRegistry registry;
    HooksSet restore;
    const CommandLine arguments = ProgramCommandLine();
    QStringList folders;
    const struct {
        int client;
        int base;
        qsizetype messages;
    } cases[] = {{42, 42, 0}, {0, 7, 0}, {-1, 7, 1}};
    for (const auto &c : cases) {
        ShellMaintenanceHooks().SupportImport = [&](const QString &Folder) {
            folders << Folder;
            if (c.client < 0)
                throw EFileError(QStringLiteral("Count of bases is more than one"));
            return c.client;
        };
        // The last login's number, which the window keeps when it closes.
        SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"),
                             QStringLiteral("ServerBase_d"), QStringLiteral("7"));
        ProgramCommandLine() = CommandLine({QStringLiteral("/GetSupport=/srv/package")});
        MessageLog messages;
        TLoginF window;
        EXPECT_EQ(window.UBase->value(), c.base) << c.client;
        EXPECT_EQ(messages.Texts.size(), c.messages) << c.client;
    }
    EXPECT_EQ(folders, QStringList(3, QStringLiteral("/srv/package")));
    ProgramCommandLine() = CommandLine();
    TLoginF plain;
    EXPECT_EQ(folders.size(), 3);
    ProgramCommandLine() = arguments;
}

TEST(LoginLanguage, TheStoredLanguageIsTakenAndTheChosenOneKept)
{
    TestRegistry registry;
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox");
    SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("lang"), QStringLiteral("DE"));
    {
        TLoginF window;
        EXPECT_EQ(window.LangButton->text(), QStringLiteral("DE"));
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("de"));
        EXPECT_TRUE(window.DE->isChecked());
        window.EN->trigger();
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
    }
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("lang")), QStringLiteral("EN"));
    SetCurrentLanguage(QStringLiteral("ru"));
}

// Folders kept with a "\" before them come back as the folders themselves.
TEST(LoginLastLogin, KeptFoldersShowWithoutABackslash)
{
    TestRegistry registry;
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox");
    SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("ServerName_d"), QStringLiteral("\\/data/x/"));
    SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("UsedServers"), QStringLiteral("\\/data/x/\nsrv:3"));
    TLoginF window;
    EXPECT_EQ(window.UServer->currentText(), QStringLiteral("/data/x/"));
    EXPECT_EQ(window.UsedServers(), QStringList({QStringLiteral("/data/x/"), QStringLiteral("srv:3")}));
}

// Qt's own texts (standard buttons, file dialogs) follow the chosen language
// where Qt has a translation for it.
TEST(LoginLanguage, QtsOwnTextsFollowTheChosenLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    TestRegistry registry;
    TLoginF window;
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    window.RU->trigger();
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    window.EN->trigger();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    SetCurrentLanguage(QStringLiteral("ru"));
}

namespace {

// Records the addresses the desktop is asked to open; Found tells whether
// the desktop has a program for them.
class RecordedLinks {
public:
    explicit RecordedLinks(bool Found = true)
    {
        SetLinkOpenerForTests([this, Found](const QUrl &Url) {
            Opened << Url;
            return Found;
        });
    }
    ~RecordedLinks() { SetLinkOpenerForTests({}); }

    QList<QUrl> Opened;
};

} // namespace

// The login window's logo and product pictures and the about box's support
// contacts each open their own address of the maker, the mail contact in the
// mail program; both windows are looked at in Russian and German.
TEST(MakerLinks, TheLoginPicturesAndTheAboutContactsOpenTheMakersAddresses)
{
    TestRegistry registry;
    TLoginF window;
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    for (QAction *language : {window.RU, window.DE}) {
        language->trigger();
        window.show();
        TAboutBox about;
        about.show();
        const QString suffix = language == window.DE ? QStringLiteral("_de.png") : QStringLiteral(".png");
        SaveScreenshot(window, QStringLiteral("login_links") + suffix);
        SaveScreenshot(about, QStringLiteral("about_box") + suffix);

        QList<LinkLabel *> links{window.LogoImage, window.WindowImage, window.DoorImage};
        links << about.ContactLinks;
        ASSERT_EQ(about.ContactLinks.size(), 4);
        RecordedLinks recorded;
        QStringList schemes;
        for (LinkLabel *link : std::as_const(links)) {
            SCOPED_TRACE(link->objectName().toStdString());
            EXPECT_TRUE(link->isVisible());
            QTest::mouseClick(link, Qt::LeftButton);
            ASSERT_FALSE(recorded.Opened.isEmpty());
            EXPECT_EQ(recorded.Opened.last(), link->Address());
            schemes << recorded.Opened.last().scheme();
        }
        // each window's links lead to addresses of their own
        ASSERT_EQ(recorded.Opened.size(), links.size());
        EXPECT_EQ(QSet<QUrl>(recorded.Opened.begin(), recorded.Opened.begin() + 3).size(), 3);
        EXPECT_EQ(QSet<QUrl>(recorded.Opened.begin() + 3, recorded.Opened.end()).size(), 4);
        EXPECT_EQ(schemes.count(QStringLiteral("mailto")), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(recorded.Opened.at(i).toString().startsWith(MakerSite())) << recorded.Opened.at(i).toString().toStdString();
        for (LinkLabel *picture : {window.LogoImage, window.WindowImage, window.DoorImage})
            EXPECT_FALSE(picture->pixmap().isNull());
    }
}

// Where the desktop has no program for an address the user is told so, in
// their language, with the address to copy.
TEST(MakerLinks, WithoutAProgramForTheAddressTheUserIsTold)
{
    SetCurrentLanguage(QStringLiteral("de"));
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    TAboutBox about;
    about.show();
    LinkLabel *mail = about.findChild<LinkLabel *>(QStringLiteral("MailLabel"));
    ASSERT_NE(mail, nullptr);
    MessageLog messages;
    RecordedLinks recorded(false);
    QTest::mouseClick(mail, Qt::LeftButton);
    ASSERT_EQ(messages.Texts.size(), 1);
    const QString refusal = TranslateText(QStringLiteral("{Адрес не открыт: в системе не выбрана программа для него}"));
    EXPECT_NE(refusal, QStringLiteral("Адрес не открыт: в системе не выбрана программа для него"));
    EXPECT_EQ(messages.Texts.first(), refusal + QStringLiteral("\r\r") + mail->Address().toString());
}

namespace {

QVariant OrdersValue(const QString &Folder, const QString &Sql, const QVariantList &Params = {})
{
    FbConnection orders;
    orders.SetDatabaseName(Folder + QStringLiteral("BROFFERS.FDB"));
    FbStatement query(orders.DefaultTransaction(), Sql);
    for (int i = 0; i < Params.size(); ++i)
        query.SetParam(i, Params.at(i));
    query.Execute();
    const QVariant value = query.Fetch() ? query.Value(0) : QVariant();
    query.Close();
    orders.DefaultTransaction().Commit();
    return value;
}

} // namespace

// On a fresh data folder: a first login that cannot make the user's database
// leaves neither the user nor a file and says why; a user name never names a
// path outside the folder. Then the first user's login and the session's
// marks move the gauge only forward.
TEST(FirstLogin, AFailedFirstLoginLeavesNothingAndTheGaugeRunsForward)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    TLoginF &window = login.Window();
    const QDir folder(login.Folder());
    // A folder stands where the personal database of "blocked" would go.
    ASSERT_TRUE(folder.mkpath(QStringLiteral("BR_BLOCKED.FDB")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("BR_Q")));
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString refusedName = QStringLiteral("нельзя использовать в имени файла базы данных");
    const struct {
        QString user;
        QString message;
    } cases[] = {
        {QStringLiteral("q/../w"), refusedName},
        {QStringLiteral("..\\up"), refusedName},
        {QStringLiteral("host:name"), refusedName},
        {QStringLiteral("tab\tname"), refusedName},
        {QString(250, QLatin1Char('n')), refusedName},
        {QString(81, QLatin1Char('n')), refusedName},
        {QStringLiteral("blocked"), QStringLiteral("Ошибка подключения к базе данных!")},
    };
    for (const auto &c : cases) {
        MessageLog messages;
        window.UUser->setEditText(c.user);
        window.UPsw->setText(QStringLiteral("pw"));
        EXPECT_FALSE(window.ConnectAExecute()) << c.user.toStdString();
        ASSERT_EQ(messages.Texts.size(), 1) << c.user.toStdString();
        EXPECT_TRUE(messages.Texts.constFirst().contains(c.message)) << messages.Texts.constFirst().toStdString();
        EXPECT_EQ(OrdersValue(login.Folder(), QStringLiteral("select count(*) from users where upper(name) = ?"),
                              {c.user.toUpper().left(80)})
                      .toInt(),
                  0)
            << c.user.toStdString();
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
            << c.user.toStdString();
        EXPECT_TRUE(window.ConnectButton->isEnabled());
    }

    QList<int> positions;
    QObject::connect(window.PB, &QProgressBar::valueChanged, [&](int value) { positions << value; });
    // The session's own marks, as its start gives them (the orders window's
    // 100 comes before the last one).
    window.WorkSessionStarter = [] {
        for (const int mark : {5, 10, 30, 90, 98, 100, 99})
            Session().Gauge(mark);
    };
    window.UUser->setEditText(QStringLiteral("1"));
    window.UPsw->clear();
    {
        MessageLog messages;
        EXPECT_TRUE(window.ConnectAExecute());
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_FALSE(positions.isEmpty());
    // The start at 0, then only forward, to the full bar with the orders window.
    EXPECT_EQ(positions.constFirst(), 0);
    for (qsizetype i = 2; i < positions.size(); ++i)
        EXPECT_GT(positions.at(i), positions.at(i - 1)) << i;
    EXPECT_EQ(positions.constLast(), window.PB->maximum());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("BR_1.FDB"))));
    FreeBRSRV();
}
