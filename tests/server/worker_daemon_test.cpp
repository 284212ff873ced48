// The worker's daemon as its unit starts it ("/BMS"), on a data folder whose
// user has a password, against stand-in order servers on loopback. The test
// runs again in a network namespace whose only interface is the loopback, so
// nothing the daemon sends (its gateway search among it) leaves the machine.

#include "common/event_wait.h"
#include "fake_order_servers.h"
#include "worker_session_support.h"

#include "data/brsrv.h"
#include "foundation/utils/password_scrambling.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "server/order_server_units.h"
#include "shell/server_field.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr char LoopbackOnly[] = "BRELMOX_LOOPBACK_ONLY";

// Runs the current test again in a namespace of its own with the loopback
// up; false when this is that run, or when namespaces are not allowed here
// (the test is then skipped).
bool RanInLoopbackNamespace(bool &Skipped)
{
    Skipped = false;
    if (qEnvironmentVariableIsSet(LoopbackOnly))
        return false;
    const QStringList loopbackUp{QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")};
    if (QProcess::execute(QStringLiteral("unshare"), loopbackUp + QStringList{QStringLiteral("true")}) != 0) {
        Skipped = true;
        return true;
    }
    QTemporaryDir lock;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(LoopbackOnly), QStringLiteral("1"));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QStringLiteral("unshare"),
                loopbackUp + QStringList{QCoreApplication::applicationFilePath(),
                                         QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(self->test_suite_name()),
                                                                                     QString::fromLatin1(self->name()))});
    const bool finished = child.waitForFinished(600000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(finished && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << output.toStdString();
    return true;
}

// The daemon's settings and folders in a scratch home: the worker's own
// (machine scope) and the order servers' hosts (user scope).
struct DaemonHome {
    void Write(const QString &Folder, const QString &Password, const QStringList &Hosts)
    {
        QSettings machine(Home.filePath(QStringLiteral("machine/Qel.ini")), QSettings::IniFormat);
        machine.setValue(QStringLiteral("software/qel/bms/user"), QStringLiteral("1"));
        machine.setValue(QStringLiteral("software/qel/bms/pas"), ScrambleStoredPassword(Password));
        machine.setValue(QStringLiteral("software/qel/bms/server"), ServerField::LocalFolderText(Folder));
        machine.setValue(QStringLiteral("software/qel/bms/base"), QStringLiteral("0"));
        QSettings user(Home.filePath(QStringLiteral("config/Qel.ini")), QSettings::IniFormat);
        for (int slot = 0; slot < Hosts.size(); ++slot)
            user.setValue(QStringLiteral("software/qel/brelmox/orderserver%1").arg(slot + 1), Hosts[slot]);
    }
    void Start(QProcess &Daemon) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), Home.filePath(QStringLiteral("machine")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), Lock.path());
        Daemon.setProcessEnvironment(environment);
        Daemon.start(QStringLiteral(BRELMOX_PROGRAM), {QStringLiteral("/BMS")});
    }
    // Where a refused start leaves its message.
    QString ErrorFile() const { return Home.filePath(QStringLiteral("data/Qel/Brelmox/1.xml")); }

    QTemporaryDir Home;
    QTemporaryDir Lock;
};

// The servers answer the daemon meanwhile.
bool WaitWhileServing(QProcess &Daemon, const std::function<bool()> &Done, std::chrono::milliseconds Limit)
{
    ServeEventsUntil([&] { return Done() || Daemon.state() == QProcess::NotRunning; }, Limit);
    return Done();
}

} // namespace

// The worker logs in as the user of its settings with the password kept
// there (scrambled) and serves a round: the order listed is loaded and its
// result posted. Without the password the user is refused, and the start
// ends with the login's exit code, its message in the error file.
TEST(WorkerDaemon, AUserWithAPasswordLogsInWithTheOneInTheWorkersSettingsAndServesARound)
{
    bool skipped = false;
    if (RanInLoopbackNamespace(skipped)) {
        if (skipped)
            GTEST_SKIP() << "no network namespace for the daemon";
        return;
    }
    FixtureCatalogueLogin folder;
    ASSERT_TRUE(folder.Login.Prepared);
    QString marker;
    RunInWorkerSession(folder.Login, [&marker] {
        marker = TBRSRV::GetObnGUI(BRSRV->wq());
        FbTransaction &orders = BRSRV->IBTransactionO();
        ASSERT_EQ(CountOf(orders, QStringLiteral("select count(*) from users where name = '1'")), 1);
        FbExecute(orders, QStringLiteral("update users set passwrd = ? where name = '1'"), {QStringLiteral("Fenster-7")});
        orders.Commit();
    });
    QStringList journal;
    FakeOrderServer servers[2]{FakeOrderServer(0, journal), FakeOrderServer(1, journal)};
    const QString guid = QStringLiteral("{DAEMON-1}");
    for (FakeOrderServer &server : servers)
        server.UpdTime = marker;
    servers[0].Orders << guid;
    servers[0].OrderInfo.insert(guid, OrderInfoAnswer(marker, QStringLiteral("3"), folder.Order));
    const QStringList hosts{servers[0].Host(), servers[1].Host()};

    {
        DaemonHome refused;
        refused.Write(folder.Login.Folder(), QString(), hosts);
        QProcess daemon;
        refused.Start(daemon);
        ASSERT_TRUE(daemon.waitForFinished(120000));
        EXPECT_EQ(daemon.exitCode(), LoginFailedExitCode) << daemon.readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(refused.ErrorFile()));
        EXPECT_TRUE(journal.isEmpty()) << journal.join(u' ').toStdString();
    }

    DaemonHome home;
    home.Write(folder.Login.Folder(), QStringLiteral("Fenster-7"), hosts);
    QProcess daemon;
    home.Start(daemon);
    ASSERT_TRUE(daemon.waitForStarted());
    const bool answered = WaitWhileServing(
        daemon, [&] { return !servers[0].Requests(QStringLiteral("offer_set_info")).isEmpty(); }, std::chrono::minutes(5));
    if (daemon.state() == QProcess::Running)
        kill(pid_t(daemon.processId()), SIGTERM);
    ASSERT_TRUE(daemon.waitForFinished(60000));
    const std::string log = daemon.readAllStandardError().toStdString();
    ASSERT_TRUE(answered) << log;
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0) << log;
    EXPECT_FALSE(QFile::exists(home.ErrorFile()));
    const QMap<QString, QString> result = FormFields(servers[0].Requests(QStringLiteral("offer_set_info")).first());
    EXPECT_EQ(result.value(QStringLiteral("guid")), guid);
    EXPECT_FALSE(result.value(QStringLiteral("data_out")).isEmpty());
}
