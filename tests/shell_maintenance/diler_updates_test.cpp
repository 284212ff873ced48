#include "shell/maintenance/diler_updates_f.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"

#include "shell/program_info.h"

#include "common/damaged_database.h"
#include "common/test_support.h"

#include "data/login/brsrv_login.h"
#include "data/settings/config_blob.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fill receives the root of an empty document, and the finished document is packed with the
// configuration keys. The result is what the b1 column of userconfig and userconfigu takes.
QByteArray Blob(const std::function<void(TXMLItem &Root)> &Fill)
{
    TECXMLParser document;
    Fill(*document.Root());
    return document.SaveToBytesCompressed(ConfigStartKey, ConfigMultKey, ConfigKey);
}

// The three values are pasted into the XML without escaping, so callers must pass text that is
// valid inside an element. Leaving out Update and Version yields empty elements, as in the
// error-code answer.
StandInAnswer Info(const QByteArray &Result, const QByteArray &Update = {}, const QByteArray &Version = {})
{
    return {200,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Answer><result>" + Result + "</result><UpdateVersion>" + Update +
                "</UpdateVersion><ProgramVersion>" + Version + "</ProgramVersion></Answer>",
            {},
            false};
}

// The loopback HTTPS service's certificate and key.
QSslConfiguration LoopbackTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(ReadFileBytes(FixturePath(QStringLiteral("shell/loopback_service.crt")))));
    // The algorithm named here must match the key in the file: QSslKey gives a null key if asked
    // to read an elliptic-curve key as another kind.
    tls.setPrivateKey(QSslKey(ReadFileBytes(FixturePath(QStringLiteral("shell/loopback_service.key"))), QSsl::Ec));
    return tls;
}

// The HTTPS clients made while it lives trust the loopback service's certificate.
class TrustedLoopbackCertificate {
public:
    TrustedLoopbackCertificate()
        : FPrevious(QSslConfiguration::defaultConfiguration())
    {
        // Starts from a copy of the previous default and adds to its CA list, so authorities that
        // were already accepted stay accepted.
        QSslConfiguration trusting = FPrevious;
        trusting.addCaCertificates(LoopbackTls().localCertificateChain());
        // The default configuration is process-wide and is picked up by connections made
        // afterwards, so this object must exist before the window that is to trust the service.
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedLoopbackCertificate() { QSslConfiguration::setDefaultConfiguration(FPrevious); }

private:
    QSslConfiguration FPrevious;
};

// The system picks a free port for the probe, and the number is read before the probe's destructor
// stops listening. A connection to the returned port is then refused at once instead of waiting
// for a timeout.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Gives each test its own folder, login and pair of services. Process-wide state changed here or
// in a test, such as the message handler and the server prefix, is put back in TearDown.
class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session start comes before the login because it makes the settings tables that the
        // two updates below write to.
        Folder.SessionStarted();
        Program().VersionText = QStringLiteral("3.5.0.34");
        Module = LoggedInModule();
        SetUpdatesURL(Service.Url() + QStringLiteral("/svc"));
        FbExecute(Module->IBTransactionU(),
                  QStringLiteral("update or insert into userconfigu (id, b1) values (0, ?) matching (id)"),
                  {Blob([](TXMLItem &Root) {
                      TXMLItem *connection = Root.NamedItem(QStringLiteral("InternetConnection"));
                      // The account deliberately holds an ampersand, a blank and a plus sign,
                      // which would split or alter a query string if sent unencoded.
                      connection->NamedItem(QStringLiteral("UpdatesUser"))->SetText(QStringLiteral("d&u"));
                      connection->NamedItem(QStringLiteral("UpdatesPassword"))->SetText(QStringLiteral("p w+1"));
                  })});
        // Commits the row so that other transactions can see it, while the module's transaction
        // stays usable.
        Module->IBTransactionU().CommitRetaining();
        Current = TBRSRV::GetObnStr(Module->wq());
        // Replaces modal boxes, which would block the test. Texts are kept in order, and replies
        // are taken from the front of Answers; once that list is empty the reply is mrOk.
        Previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Messages << text;
            return Answers.isEmpty() ? int(mrOk) : Answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it has to go before the fixture is
        // destroyed.
        SetMessageDialogHandler(Previous);
        Program().VersionText.clear();
        Connection().ServerPrefix.clear();
    }
    // Rewrites the whole row with id 0, so a test may call it repeatedly and the last address
    // wins. A window built earlier keeps the address it started with.
    void SetUpdatesURL(const QString &Url)
    {
        FbExecute(Module->IBTransactionG(),
                  QStringLiteral("update or insert into userconfig (id, b1) values (0, ?) matching (id)"),
                  {Blob([&Url](TXMLItem &Root) { Root.NamedItem(QStringLiteral("UpdatesURL"))->SetText(Url); })});
        Module->IBTransactionG().CommitRetaining();
    }
    // Offers Update and Version, answers HEAD of the three downloads with
    // the given statuses, and GETs of them from Downloads.
    // A copy of the catalogue, closed for it, under another update marker.
    QString CatalogueCopy(const QString &Name, const QString &Marker)
    {
        const QString copy = Folder.Path(Name);
        // Releases the module's hold on the catalogue before the file is copied at the file-system
        // level.
        Module->CloseGBase();
        EXPECT_TRUE(QFile::copy(Connection().DataFolder + QStringLiteral("BRGLOBAL.FDB"), copy));
        FbConnection connection;
        connection.SetDatabaseName(copy);
        FbTransaction transaction(connection);
        // The row with id -4 holds the update marker, the value by which tests tell one catalogue
        // from another.
        FbExecute(transaction, QStringLiteral("update or insert into params (id, expr) values (-4, ?) matching (id)"),
                  {Marker});
        transaction.Commit();
        // The marker is committed and the copy detached before its path is returned, because
        // callers read the file as raw bytes.
        connection.Close();
        return copy;
    }

    // Programs come only over HTTPS: the window asks the secure service,
    // whose certificate the test trusts.
    void UseSecureService()
    {
        // Trust lasts until the fixture is destroyed, so every window built later in the same test
        // accepts the secure service too.
        Trust.emplace();
        SetUpdatesURL(Secure.Url() + QStringLiteral("/svc"));
    }

    // Both services answer alike.
    void Offer(const QByteArray &Update, const QByteArray &Version, int Install, int Base, int Exe)
    {
        // The statuses and markers are captured by value, but Downloads is read through the
        // fixture when a request arrives. A test may therefore fill Downloads before or after
        // calling Offer.
        Service.Handler = Secure.Handler = [=, this](const ReceivedRequest &request) {
            const QByteArray path = request.Target.left(request.Target.indexOf('?'));
            if (path.endsWith("get_updates_info/"))
                return Info("ok", Update, Version);
            // A path that is neither the information, the installer nor the catalogue request gets
            // the Exe status.
            const int status = path.endsWith("get_updates_install/") ? Install
                               : path.endsWith("get_updates_base/")  ? Base
                                                                     : Exe;
            // The key is the last path segment with its closing slash. For
            // "/svc/get_updates_base/", 22 bytes long, the search starts at index 20, finds the
            // slash at 4, and leaves "get_updates_base/". A key missing from Downloads gives an
            // empty body under the chosen status.
            StandInAnswer answer{status, Downloads.value(path.mid(path.lastIndexOf('/', path.size() - 2) + 1)), {}, false};
            // This header is where the window's suggested installer name, setup_35.exe, comes
            // from.
            if (path.endsWith("get_updates_install/"))
                answer.Headers.append(std::pair<QByteArray, QByteArray>("Content-Disposition", "attachment; filename=setup_35.exe"));
            return answer;
        };
    }

    StandInService Service;
    StandInService Secure{LoopbackTls()};
    // Empty until a test asks for trust, so by default the secure service's certificate is
    // refused.
    std::optional<TrustedLoopbackCertificate> Trust;
    TestSettings Settings;
    DataTestFolder Folder;
    // Declared after Folder and so destroyed before it: the module lets go of its databases before
    // their folder is removed.
    std::unique_ptr<TBRSRV> Module;
    // The catalogue's own marker as read at login. Offering it back makes the catalogue count as
    // current.
    QString Current;
    QHash<QByteArray, QByteArray> Downloads;
    QStringList Messages;
    QList<int> Answers;
    MessageDialogHandler Previous;
};

} // namespace

TEST(UpdateAddress, BlanksSchemeAndSlash)
{
    TestSettings settings;
    settings.Set(QStringLiteral("UpdatesHost1"), QStringLiteral("first.example"));
    const std::pair<const char *, const char *> cases[] = {
        {" 127.0.0.1:81 /svc", "http://127.0.0.1:81/svc/"},
        {"", "http://first.example/"},
        {"Brelmox.EXAMPLE", "http://first.example/"},
        {"https://secure.example/u/", "https://secure.example/u/"},
        {"HTTP://plain.example", "HTTP://plain.example/"},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(NormalisedUpdateAddress(QString::fromUtf8(given)), QString::fromLatin1(expected)) << given;
}

TEST_F(UpdateWindowTest, OfferEnablesTheButtonsAndMarksTheDifference)
{
    // The marker differs and the version equals the running one, so of the two current-state
    // labels just the catalogue's turns red.
    Offer("№99", "3.5.0.34", 200, 200, 200);
    TDilerUpdatesF window(*Module);

    EXPECT_EQ(window.UpdateAddress(), Service.Url() + QStringLiteral("/svc/"));
    EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("№99"));
    EXPECT_EQ(window.CurObnLabel->text(), ShownUpdateLabel(Current));
    EXPECT_TRUE(TDilerUpdatesF::IsRed(window.CurObnLabel));
    EXPECT_FALSE(TDilerUpdatesF::IsRed(window.CurProgramLabel));
    EXPECT_TRUE(window.ButtonInstall->isEnabled());
    EXPECT_TRUE(window.ButtonUpdate->isEnabled());
    EXPECT_EQ(window.InstallFileName(), QStringLiteral("setup_35.exe"));
    // One information request and one check for each of the three downloads. This is an ASSERT
    // because first() below needs a non-empty list.
    ASSERT_EQ(Service.Requests.size(), 4);
    const QUrlQuery query(QUrl(QString::fromLatin1(Service.Requests.first().Target)));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded), QStringLiteral("d&u"));
    // QUrlQuery does not turn a plus sign into a blank, so this passes only if the blank was
    // percent-encoded and the plus survived as itself.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), QStringLiteral("p w+1"));
    EXPECT_NE(Service.Requests.first().Headers.value("user-agent"), "Brelmox");
}

TEST_F(UpdateWindowTest, MissingProgramUpdateLeavesUpdateDisabled)
{
    // The catalogue is available, yet Update stays disabled because the program download answers
    // 404: the button needs both. Install follows its own 404.
    Offer("№99", "3.5.0.35", 404, 200, 404);
    TDilerUpdatesF window(*Module);
    EXPECT_TRUE(TDilerUpdatesF::IsRed(window.CurProgramLabel));
    EXPECT_FALSE(window.ButtonInstall->isEnabled());
    EXPECT_FALSE(window.ButtonUpdate->isEnabled());
}

TEST_F(UpdateWindowTest, ErrorCodeOfTheServiceDisablesBothButtons)
{
    // Any result other than ok is shown as an error code, and the window stops there: the count of
    // one request below shows that no download was checked.
    Service.Handler = [](const ReceivedRequest &) { return Info("E42"); };
    TDilerUpdatesF window(*Module);
    EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("Ошибка"));
    EXPECT_EQ(window.ServerProgramLabel->text(), QStringLiteral("Код ошибки: E42"));
    EXPECT_TRUE(TDilerUpdatesF::IsRed(window.ServerObnLabel));
    EXPECT_TRUE(TDilerUpdatesF::IsRed(window.ServerProgramLabel));
    EXPECT_FALSE(window.ButtonInstall->isEnabled());
    EXPECT_FALSE(window.ButtonUpdate->isEnabled());
    EXPECT_EQ(Service.Requests.size(), 1);
}

TEST_F(UpdateWindowTest, UnreachableServiceShowsTheErrorWithoutTheAccount)
{
    SetUpdatesURL(QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
    TDilerUpdatesF window(*Module);
    EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("Ошибка"));
    EXPECT_FALSE(window.ServerProgramLabel->text().isEmpty());
    // Network error texts often quote the full URL, which here carries the account. The password
    // would appear in it as "p%20w", and the parameter name as "login".
    EXPECT_FALSE(window.ServerProgramLabel->text().contains(QStringLiteral("p%20w"))) << window.ServerProgramLabel->text().toStdString();
    EXPECT_FALSE(window.ServerProgramLabel->text().contains(QStringLiteral("login"))) << window.ServerProgramLabel->text().toStdString();
    EXPECT_FALSE(window.ButtonUpdate->isEnabled());
}

// The about box logs in for this window alone, without the first start of a
// working session that makes the settings tables: a fresh folder lacks the
// catalogue's, a new user's database its own.
TEST(UpdateWindowOnAFreshFolder, NamesTheMissingSettingsTable)
{
    // The label reads as the user sees it.
    InstallExceptionTranslator();
    // The translator is process-wide. The guard removes it even when the ASSERT_EQ in the loop
    // leaves the test early.
    const auto untranslated = qScopeGuard([] { Exception::SetTranslator({}); });
    struct Case {
        bool sessionStarted;
        const char *user;
        const char *database;
        const char *table;
    } cases[] = {
        {false, "tester", "BRGLOBAL.FDB", "USERCONFIG"},
        {true, "newcomer", "BR_NEWCOMER.FDB", "USERCONFIGU"},
    };
    for (const Case &c : cases) {
        TestSettings settings;
        DataTestFolder folder;
        c.sessionStarted ? folder.SessionStarted() : folder.Installed();
        TBRSRV module;
        ASSERT_EQ(Login(module, QString::fromLatin1(c.user), TestPassword), 0);
        TDilerUpdatesF window(module);
        const QString text = window.ServerProgramLabel->text();
        EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("Ошибка"));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.database))) << text.toStdString();
        // The word boundary tells the two names apart: " USERCONFIG\b" does not match inside "
        // USERCONFIGU", so the first case cannot pass on the other table's message.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(" %1\\b").arg(QString::fromLatin1(c.table))))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Войдите в программу"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("unknown"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST_F(UpdateWindowTest, EmptyAddressFallsBackToTheSecondHost)
{
    // The first host refuses the connection, which makes the window move on to the second. Host
    // settings carry no path, hence the expected address without /svc.
    Settings.Set(QStringLiteral("UpdatesHost1"), QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
    Settings.Set(QStringLiteral("UpdatesHost2"), Service.Host());
    SetUpdatesURL(QString());
    Offer("№99", "3.5.0.34", 404, 404, 404);
    TDilerUpdatesF window(*Module);
    EXPECT_EQ(window.UpdateAddress(), Service.Url() + QStringLiteral("/"));
    EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("№99"));
}

// An update address nobody set is not asked: the window says which setting
// to fill. A configured first host that fails does not turn to a second
// host nobody set.
TEST_F(UpdateWindowTest, AServiceNobodyConfiguredIsNotAsked)
{
    // An empty address and the bare brelmox.example both lead to the unset first host, so the
    // message names UpdatesHost1. The https address was given explicitly, so the message names
    // UpdatesURL instead.
    const std::pair<const char *, const char *> cases[] = {
        {"", "UpdatesHost1"},
        {"brelmox.example", "UpdatesHost1"},
        {"https://updates.brelmox.example/svc", "UpdatesURL"},
    };
    for (const auto &[address, setting] : cases) {
        SetUpdatesURL(QString::fromLatin1(address));
        TDilerUpdatesF window(*Module);
        EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("Ошибка")) << address;
        EXPECT_TRUE(window.ServerProgramLabel->text().contains(QString::fromLatin1(setting)))
            << address << ": " << window.ServerProgramLabel->text().toStdString();
        EXPECT_FALSE(window.ButtonUpdate->isEnabled());
        EXPECT_FALSE(window.ButtonInstall->isEnabled());
    }

    const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
    Settings.Set(QStringLiteral("UpdatesHost1"), closed);
    // Clears the https address left by the last case, so that the host settings are consulted
    // again.
    SetUpdatesURL(QString());
    TDilerUpdatesF window(*Module);
    EXPECT_EQ(window.UpdateAddress(), QStringLiteral("http://") + closed + QLatin1Char('/'));
    EXPECT_EQ(window.ServerObnLabel->text(), QStringLiteral("Ошибка"));
    EXPECT_FALSE(window.ServerProgramLabel->text().contains(QStringLiteral("UpdatesHost2")));
    EXPECT_TRUE(Service.Requests.isEmpty());
}

TEST_F(UpdateWindowTest, AnotherServersDatabaseIsRefused)
{
    Offer("№99", "3.5.0.34", 200, 200, 200);
    TDilerUpdatesF window(*Module);
    // Counted after construction, which sends requests of its own, so the comparison below
    // isolates what the click does.
    const qsizetype asked = Service.Requests.size();
    // Set after the window is built, so it is the click that has to notice that the database lies
    // on another server.
    Connection().ServerPrefix = QStringLiteral("office-server:");
    window.ButtonUpdateClick();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("{Обновлять возможно только локальную базу}!")});
    EXPECT_EQ(Service.Requests.size(), asked);
}

TEST_F(UpdateWindowTest, UpdateReplacesBothFilesAndKeepsTheOldOnes)
{
    // Kept from before the update, to be compared with the catalogue that is moved aside.
    const QString marker = TBRSRV::GetObnGUI(Module->wq());
    // The offered catalogue: this one with another update marker.
    const QString offered = CatalogueCopy(QStringLiteral("offered.fdb"), QStringLiteral("offered"));
    // The catalogue and the program travel compressed, unlike the installation package, which
    // another test serves as plain bytes.
    Downloads.insert("get_updates_base/", CompressBytes(ReadFileBytes(offered)));
    Downloads.insert("get_updates_exe/", CompressBytes("new program"));
    const QString program = Folder.Path(QStringLiteral("brelmox"));
    WriteFile(program, "old program");
    UseSecureService();
    Offer("№99", "3.5.0.34", 404, 200, 200);

    // A catalogue its group shares.
    const QString catalogue = Connection().DataFolder + QStringLiteral("BRGLOBAL.FDB");
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(catalogue, shared));

    TDilerUpdatesF window(*Module);
    // Points the update at a scratch file and records the restart, so the running test binary is
    // neither replaced nor relaunched.
    window.ProgramFile = program;
    QStringList restarted;
    window.Restart = [&restarted](const QString &Program) { restarted << Program; };
    // The program is up to date: asked, and confirmed.
    Answers = {mrOk, mrOk, mrOk};
    window.ButtonUpdateClick();

    EXPECT_EQ(TBRSRV::GetObnGUI(Module->wq()), QStringLiteral("offered"));
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask keeps the group's access, everyone else's access and the execute bits. The new file
    // must have the shared bits and none of the others; bits outside the mask, such as Qt's own
    // for the current user, are ignored.
    EXPECT_EQ(QFile::permissions(catalogue) & (shared | others | QFileDevice::ExeOwner | QFileDevice::ExeGroup), shared);
    const QStringList oldBases = QDir(Connection().DataFolder).entryList({QStringLiteral("BRGLOBAL.FDB_*")});
    ASSERT_EQ(oldBases.size(), 1);
    // The catalogue moved aside opens as it was.
    EXPECT_EQ(CommittedValue(Connection().DataFolder + oldBases[0], QStringLiteral("select expr from params where id = -4")).toString(),
              marker);
    EXPECT_EQ(ReadFileBytes(program), "new program");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // Counts the old program moved aside under a suffixed name; the pattern's underscore keeps the
    // new file out.
    EXPECT_EQ(QDir(Folder.Path()).entryList({QStringLiteral("brelmox_*")}).size(), 1);
    EXPECT_EQ(restarted, QStringList{program});
    EXPECT_EQ(window.result(), int(mrOk));
    EXPECT_EQ(Messages.size(), 3);
}

TEST_F(UpdateWindowTest, DamagedDownloadLeavesTheCatalogueAlone)
{
    // A file that is no database, and a catalogue with another update marker
    // that attaches but has a damaged record.
    const QString before = TBRSRV::GetObnGUI(Module->wq());
    const QString damaged = CatalogueCopy(QStringLiteral("damaged.fdb"), QStringLiteral("damaged"));
    ASSERT_TRUE(DamageDatabase(damaged, DatabaseDamage::RecordBody));
    // The two downloads fail at different stages: the first cannot be handled as a database at
    // all, while the second attaches and is refused for its damage. RawMessage is compared with
    // the message template, so %s stays unfilled.
    const std::pair<QByteArray, QString> downloads[] = {
        {"not a database", QStringLiteral("{Ошибка обслуживания базы данных %s}")},
        {ReadFileBytes(damaged), QStringLiteral("{База данных %s повреждена}")},
    };
    for (const auto &[download, refusal] : downloads) {
        Downloads.insert("get_updates_base/", CompressBytes(download));
        Offer("№99", "3.5.0.34", 404, 200, 200);
        TDilerUpdatesF window(*Module);
        // The catalogue differs, so no question precedes the download.
        try {
            window.ButtonUpdateClick();
            ADD_FAILURE() << "taken: " << refusal.toStdString();
        } catch (const Exception &error) {
            EXPECT_EQ(error.RawMessage(), refusal);
        }
        EXPECT_EQ(TBRSRV::GetObnGUI(Module->wq()), before);
        // Neither a moved-aside catalogue nor a half-finished .new file may remain after a
        // refusal.
        EXPECT_TRUE(QDir(Connection().DataFolder).entryList({QStringLiteral("BRGLOBAL.FDB_*"), QStringLiteral("*.new")}).isEmpty());
    }
}

// A connection attached to the catalogue (another program, the order
// server) keeps it from being replaced, and its work stays in the catalogue.
TEST_F(UpdateWindowTest, AnAttachedCatalogueIsNotReplaced)
{
    const QString before = TBRSRV::GetObnGUI(Module->wq());
    const QString offered = CatalogueCopy(QStringLiteral("offered.fdb"), QStringLiteral("offered"));
    Downloads.insert("get_updates_base/", CompressBytes(ReadFileBytes(offered)));
    Offer("№99", "3.5.0.34", 404, 200, 404);
    const QString catalogue = Connection().DataFolder + QStringLiteral("BRGLOBAL.FDB");
    FbConnection attached;
    attached.SetDatabaseName(catalogue);
    const auto insert = [&attached](int id) {
        FbExecute(attached.DefaultTransaction(), QStringLiteral("insert into params (id, expr) values (?, 'kept')"), {id});
        attached.DefaultTransaction().Commit();
    };
    // One row goes in before the refused update and one after it. Had the file been swapped, row
    // 902 would have landed in the old one and the final count in the catalogue would not be 2.
    insert(901);
    TDilerUpdatesF window(*Module);
    try {
        // Called directly, so the state of the button does not matter. The program's 404 is not
        // reached, since the catalogue is dealt with first.
        window.ButtonUpdateClick();
        ADD_FAILURE() << "replaced under an attached connection";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.RawMessage(),
                  QStringLiteral("{К базе данных %s подключены другие пользователи; отключите их и повторите}:\n%s"));
    }
    insert(902);
    // Detached before the checks, so the catalogue is read with the foreign connection gone.
    attached.Close();
    EXPECT_EQ(TBRSRV::GetObnGUI(Module->wq()), before);
    EXPECT_TRUE(QDir(Connection().DataFolder).entryList({QStringLiteral("BRGLOBAL.FDB_*"), QStringLiteral("*.new")}).isEmpty());
    EXPECT_EQ(CommittedValue(catalogue, QStringLiteral("select count(*) from params where expr = 'kept'")).toInt(), 2);
}

// A small download inflating past its cap is refused before it fills the
// memory, and the file it would replace stays.
TEST_F(UpdateWindowTest, DownloadsInflatingPastTheirCapsAreRefused)
{
    const QString before = TBRSRV::GetObnGUI(Module->wq());
    const QString program = Folder.Path(QStringLiteral("brelmox"));
    WriteFile(program, "old program");
    // 1025 blocks of 1024 zero bytes inflate to 1,049,600 bytes, which is 1,024 over the cap of
    // 1,048,576 set below, while the compressed form stays tiny.
    const QByteArray bomb = DeflatedRepeat(QByteArray(), QByteArray(1024, '\0'), 1025, QByteArray());
    Downloads.insert("get_updates_base/", bomb);
    Downloads.insert("get_updates_exe/", bomb);
    UseSecureService();
    const struct {
        const char *Name;
        QByteArray Marker;
        QList<int> Answers;
    } cases[] = {
        {"catalogue", "№99", {}},
        {"program", Current.toUtf8(), {mrCancel, mrOk}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Offer(c.Marker, "3.5.0.34", 404, 200, 200);
        TDilerUpdatesF window(*Module);
        window.ProgramFile = program;
        window.Caps = {qint64(1) << 20, qint64(1) << 20};
        Answers = c.Answers;
        try {
            window.ButtonUpdateClick();
            ADD_FAILURE() << "taken";
        } catch (const EDecompressionError &error) {
            EXPECT_EQ(error.RawMessage(), QStringLiteral("{Распакованные данные превышают допустимый размер}"));
        }
        EXPECT_EQ(TBRSRV::GetObnGUI(Module->wq()), before);
        EXPECT_EQ(ReadFileBytes(program), "old program");
    }
}

TEST_F(UpdateWindowTest, CancelSkipsTheCatalogueAndGoesOnToTheProgram)
{
    Offer(Current.toUtf8(), "3.5.0.34", 404, 200, 200);
    TDilerUpdatesF window(*Module);
    window.ProgramFile = Folder.Path(QStringLiteral("brelmox"));
    // A precondition of the test: the offered marker must be recognised as the current one, or the
    // first question would not be asked.
    ASSERT_FALSE(TDilerUpdatesF::IsRed(window.CurObnLabel));
    // The first two replies decline the catalogue and the program; the third closes the last
    // message.
    Answers = {mrCancel, mrCancel, mrOk};
    window.ButtonUpdateClick();
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("{База не нуждается в обновлении}")));
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("{Исполняемый файл не нуждается в обновлении}")));
    // Only the four requests of the window's creation went out.
    EXPECT_EQ(Service.Requests.size(), 4);
}

// The catalogue replaced and the program refused: the message says both.
TEST_F(UpdateWindowTest, AProgramRefusedAfterTheCatalogueSaysTheCatalogueIsReplaced)
{
    const QString offered = CatalogueCopy(QStringLiteral("offered.fdb"), QStringLiteral("offered"));
    Downloads.insert("get_updates_base/", CompressBytes(ReadFileBytes(offered)));
    Downloads.insert("get_updates_exe/", CompressBytes("new program"));
    const QString program = Folder.Path(QStringLiteral("brelmox"));
    WriteFile(program, "old program");
    // The service stays the plain HTTP one from SetUp. That is enough for the catalogue, which is
    // replaced first, and leads to the refusal of the program.
    Offer("№99", "3.5.0.34", 404, 200, 200);
    TDilerUpdatesF window(*Module);
    window.ProgramFile = program;
    Answers = {mrOk, mrOk, mrOk};
    try {
        window.ButtonUpdateClick();
        ADD_FAILURE() << "a program from a plain service was taken";
    } catch (const Exception &error) {
        // Only the beginning is compared: the note that the catalogue was replaced, followed by
        // the reason for the program's refusal.
        EXPECT_TRUE(error.RawMessage().startsWith(QStringLiteral("{Каталог обновлен, программа не обновлена}:\r\r"
                                                                 "{Программа и инсталляция загружаются только по защищённому "
                                                                 "соединению (HTTPS)}")))
            << error.RawMessage().toStdString();
    }
    EXPECT_EQ(TBRSRV::GetObnGUI(Module->wq()), QStringLiteral("offered"));
    EXPECT_EQ(ReadFileBytes(program), "old program");
}

// A program or installation package runs on every office computer: it is
// taken only from a service whose certificate the system trusts, and the
// file it would replace stays as it was otherwise.
TEST_F(UpdateWindowTest, ProgramAndPackageComeOnlyFromAVerifiedService)
{
    Downloads.insert("get_updates_exe/", CompressBytes("new program"));
    Downloads.insert("get_updates_install/", "new package");
    const QString program = Folder.Path(QStringLiteral("brelmox"));
    const QString package = Folder.Path(QStringLiteral("setup_35.exe"));
    const QString refusal = QStringLiteral("{Программа и инсталляция загружаются только по защищённому соединению (HTTPS)}. "
                                           "{Укажите адрес обновлений, начинающийся с https://, вместо %s}.");
    const struct {
        const char *Name;
        StandInService &Service;
        bool Trusted;
    } cases[] = {{"plain", Service, false}, {"untrusted", Secure, false}, {"trusted", Secure, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both files are reset for each case, so a result cannot carry over from the previous one.
        WriteFile(program, "old program");
        WriteFile(package, "old package");
        SetUpdatesURL(c.Service.Url() + QStringLiteral("/svc"));
        if (c.Trusted)
            Trust.emplace();
        Offer(Current.toUtf8(), "3.5.0.34", 200, 200, 200);
        TDilerUpdatesF window(*Module);
        window.ProgramFile = program;
        // Stands in for the file dialog and always picks the prepared package path, so the install
        // click overwrites a known file.
        window.AskInstallFile = [&package](const QString &) { return package; };
        window.Restart = [](const QString &) {};
        // The catalogue is current: skipped; the program is taken anyway.
        Answers = {mrCancel, mrOk};
        // Both handlers must behave alike: complete when the service is trusted, throw otherwise.
        // The two queued answers serve the update click; later messages get the default mrOk.
        for (const auto click : {&TDilerUpdatesF::ButtonUpdateClick, &TDilerUpdatesF::ButtonInstallClick}) {
            try {
                (window.*click)();
                EXPECT_TRUE(c.Trusted);
            } catch (const Exception &error) {
                EXPECT_FALSE(c.Trusted) << error.Message().toStdString();
                // The exact text is checked for the plain service alone. With the untrusted
                // certificate the failure comes from the connection, so just the fact of an error
                // is required.
                if (&c.Service == &Service) {
                    EXPECT_EQ(error.RawMessage(), refusal);
                }
            }
        }
        EXPECT_EQ(ReadFileBytes(program), c.Trusted ? "new program" : "old program");
        EXPECT_EQ(ReadFileBytes(package), c.Trusted ? "new package" : "old package");
        // Refused before a download was asked for; the untrusted service
        // heard nothing past its certificate.
        if (!c.Trusted) {
            // The plain service may have seen the information request and the HEAD checks, which
            // the window sends on construction, but no GET of a download.
            for (const ReceivedRequest &request : c.Service.Requests)
                EXPECT_TRUE(request.Method == "HEAD" || request.Target.contains("get_updates_info/"))
                    << request.Target.toStdString();
        }
        if (&c.Service == &Secure && !c.Trusted) {
            // The client breaks off during the TLS handshake, before it sends any HTTP request or
            // the account within it.
            EXPECT_TRUE(Secure.Requests.isEmpty());
        }
    }
}
