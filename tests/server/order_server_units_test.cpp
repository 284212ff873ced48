/*
 * Drives OrderServerInstall against a temporary root folder and compares the unit files it writes,
 * the service manager calls it makes and the registry values it copies. The fixture points both
 * QSettings scopes at a temporary folder, and FakeServiceManager records calls instead of reaching
 * systemd. An install goes through Install directly, or through Run with a command line, and
 * UnitLines then reads the unit back from the same root. The last test hands the written units to
 * systemd's own checker when the machine has it.
 */
#include "fake_service_manager.h"

#include "server/order_server_install.h"

#include "foundation/utils/registry.h"
#include "server/order_server_login.h"
#include "foundation/utils/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A unit that cannot be opened gives an empty list, which the tests read as "nothing was written".
// A file that ends in a line break gives one empty string at the end, so the expected lists end in
// "".
QStringList UnitLines(const QString &Root, OrderServerUnit Unit)
{
    QFile file(UnitFolder(Root) + QLatin1Char('/') + UnitFileName(Unit));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Both registry scopes in a folder of the test.
class UnitsTest : public ::testing::Test {
protected:
    // QSettings::setPath is process-wide and reaches only QSettings objects created after it, so
    // this has to run before a test touches the registry functions.
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Registry.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Registry.filePath(QStringLiteral("machine")));
    }

    QTemporaryDir Registry;
    QTemporaryDir Root;
    FakeServiceManager Manager;
};

} // namespace

TEST_F(UnitsTest, TheWorkerUnitRunsAsTheAskingUserAndStopsRestartingAfterAFailedLogin)
{
    // The server has a space and the user has none, so one ExecStart line shows both a quoted and
    // a bare word.
    OrderServerInstall(Manager, Root.path()).Install(OrderServerUnit::Worker, QStringLiteral("office 2"), QStringLiteral("Иван"));
    const QString program = QCoreApplication::applicationFilePath();
    // The whole file is compared, so the order of the lines, the blank lines and the final line
    // break count too. RestartPreventExitStatus makes systemd leave the worker stopped when it
    // exits with LoginFailedExitCode, although Restart=on-failure would otherwise start it again.
    EXPECT_EQ(UnitLines(Root.path(), OrderServerUnit::Worker),
              (QStringList{
                  "[Unit]",
                  "Description=Brelmox Mobile Server",
                  "After=network-online.target",
                  "Wants=network-online.target",
                  "StartLimitIntervalSec=999",
                  "StartLimitBurst=5",
                  "",
                  "[Service]",
                  "Type=simple",
                  "User=" + InstallingAccount(),
                  "ExecStart=" + program + " /bms \"/server=office 2\" /user=Иван",
                  "Restart=on-failure",
                  "RestartSec=60ms",
                  "RestartPreventExitStatus=" + QString::number(LoginFailedExitCode),
                  "",
                  "[Install]",
                  "WantedBy=multi-user.target",
                  "",
              }));
    EXPECT_EQ(Manager.Calls(), QStringList{"enable BrelmoxMobileServer.service"});

    // Empty server and user add no words: the control unit's line ends after /bmscontrol.
    OrderServerInstall(Manager, Root.path()).Install(OrderServerUnit::Control, QString(), QString());
    const QStringList control = UnitLines(Root.path(), OrderServerUnit::Control);
    EXPECT_TRUE(control.contains("Description=Brelmox Mobile Server Control"));
    EXPECT_TRUE(control.contains("ExecStart=" + program + " /bmscontrol"));
    // Without a User= line systemd runs a system unit as root, which the control unit needs to
    // manage another service.
    EXPECT_TRUE(control.filter(QStringLiteral("User=")).isEmpty()) << "the watchdog stops and starts the worker";
    EXPECT_TRUE(control.filter(QStringLiteral("RestartPreventExitStatus=")).isEmpty());
}

TEST_F(UnitsTest, ExecStartWordsReadBackAsGiven)
{
    // systemd expands % and $ in ExecStart, so each is doubled to stay literal. A space, quote,
    // backslash or semicolon puts the whole word in quotes, where quotes and backslashes are
    // escaped: /server=\\share\x becomes "/server=\\\\share\\x". An empty word is written as "" so
    // that it still counts as an argument.
    const struct {
        const char *Word;
        const char *Written;
    } cases[] = {
        {"/bms", "/bms"},
        {"/server=host:3050", "/server=host:3050"},
        {"/server=a b", "\"/server=a b\""},
        {"/user=50%", "/user=50%%"},
        {"/user=$HOME", "/user=$$HOME"},
        {"/user=a\"b", "\"/user=a\\\"b\""},
        {"/server=\\\\share\\x", "\"/server=\\\\\\\\share\\\\x\""},
        {"/user=a;b", "\"/user=a;b\""},
        {"", "\"\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemdWord(QString::fromUtf8(c.Word)), QString::fromUtf8(c.Written)) << c.Word;
}

TEST_F(UnitsTest, ValuesWithControlCharactersAreRefusedAndNothingIsWritten)
{
    // A line break inside a value would end the ExecStart line and let the rest stand as a
    // directive of its own, here ExecStartPre=/bin/sh.
    for (const QString &value : {QStringLiteral("x\nExecStartPre=/bin/sh"), QStringLiteral("x\ry"), QStringLiteral("a\tb")}) {
        EXPECT_THROW(OrderServerInstall(Manager, Root.path()).Install(OrderServerUnit::Worker, value, QString()),
                     EUnitValueError);
        EXPECT_THROW(OrderServerInstall(Manager, Root.path()).Install(OrderServerUnit::Worker, QString(), value),
                     EUnitValueError);
    }
    // Checked after all six attempts: a value has to be refused before the unit, the manager or
    // the machine scope is touched.
    EXPECT_TRUE(UnitLines(Root.path(), OrderServerUnit::Worker).isEmpty());
    EXPECT_TRUE(Manager.Calls().isEmpty());
    EXPECT_TRUE(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("User")).isEmpty());
}

TEST_F(UnitsTest, InstallCopiesTheWorkersLoginIntoTheMachineScopeAndUninstallRemovesTheUnit)
{
    SaveStringsToRegistry(RegistryCurrentUser, OrderServerKey,
                          {{"User", "1"}, {"Server", "\\/data/"}, {"Base", "3"}, {"SUser", "dealer7"}, {"SPas", "~x1"}});
    const CommandLine install({"/install", "/bms"});
    ASSERT_TRUE(OrderServerInstall::Asked(install));
    // the second install is for a user without a password
    for (const char *password : {"*7A", ""}) {
        // The second pass finds "*7A" in the machine scope from the first one. An install that
        // skipped empty values would leave that old password there, and the comparison for "Pas"
        // would fail.
        SaveStringToRegistry(RegistryCurrentUser, OrderServerKey, "Pas", password);
        EXPECT_EQ(OrderServerInstall(Manager, Root.path()).Run(install, OrderServerUnit::Worker), 0);
        for (const char *name : {"User", "Pas", "Server", "Base", "SUser", "SPas"})
            EXPECT_EQ(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, name),
                      LoadStringFromRegistry(RegistryCurrentUser, OrderServerKey, name))
                << name << " " << password;
    }
    // The command line named no server or user, so the unit carries only /bms and the login stays
    // in the registry.
    EXPECT_TRUE(UnitLines(Root.path(), OrderServerUnit::Worker).contains(
        "ExecStart=" + QCoreApplication::applicationFilePath() + " /bms"));

    const CommandLine uninstall({"/uninstall", "/bms"});
    EXPECT_EQ(OrderServerInstall(Manager, Root.path()).Run(uninstall, OrderServerUnit::Worker), 0);
    EXPECT_FALSE(QFile::exists(UnitFolder(Root.path()) + "/BrelmoxMobileServer.service"));
    // Manager lives as long as the test, so its journal holds both installs and the uninstall in
    // order.
    EXPECT_EQ(Manager.Calls(), (QStringList{"enable BrelmoxMobileServer.service", "enable BrelmoxMobileServer.service",
                                            "disable BrelmoxMobileServer.service"}));
}

// systemd reads both units as written, where its checker is installed.
TEST_F(UnitsTest, SystemdAcceptsTheUnits)
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "no systemd-analyze";
    // The checker also looks for the program of ExecStart, so the unit names one that is present
    // on the system.
    OrderServerUnitSetup setup{QStringLiteral("/bin/true"), QStringLiteral("office 2"), QStringLiteral("1"),
                               InstallingAccount()};
    for (const OrderServerUnit unit : {OrderServerUnit::Worker, OrderServerUnit::Control}) {
        WriteUnitFile(Root.path(), unit, setup);
        QProcess verify;
        verify.start(analyze, {QStringLiteral("verify"), UnitFolder(Root.path()) + QLatin1Char('/') + UnitFileName(unit)});
        ASSERT_TRUE(verify.waitForFinished(60000));
        const QString said = QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
        EXPECT_EQ(verify.exitCode(), 0) << said.toStdString();
    }
}
