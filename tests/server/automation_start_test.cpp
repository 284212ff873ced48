// Start-up as an automation server: the activation file "regserver" writes,
// and one process for each client that the bus starts through it.

#include "common/event_wait.h"
#include "private_bus.h"

#include "server/automation_server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The first call to a service name that nobody owns makes the bus start a process, so the limit is
// 30 seconds. Errors come back as messages too, and callers must look at type() before they read
// arguments. Service may be the well-known name, which the bus can activate, or the unique name of
// one process.
QDBusMessage Call(QDBusConnection &Client, const QString &Service, const QString &Method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(Service, QStringLiteral("/BrelmoxSRVD"),
                                                             QStringLiteral("brelmox.IBrelmoxSRVD"), Method);
    return Client.call(call, QDBus::Block, 30000);
}

// Asks the bus itself who is registered, so Watcher must be a connection that stays open while the
// watched process ends. It works for unique names as well as for well-known ones.
bool WaitUntilGone(QDBusConnection &Watcher, const QString &Service)
{
    return ServeEventsUntil([&] { return !Watcher.interface()->isServiceRegistered(Service); });
}

} // namespace

TEST(AutomationStart, RegserverWritesTheUsersActivationFileAndEnds)
{
    QTemporaryDir data;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the user's data directory at the temporary folder, so the run neither finds nor
    // replaces a real activation file.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRELMOX_PROGRAM), {QStringLiteral("/regserver")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile file(data.filePath(QStringLiteral("dbus-1/services/brelmox.BrelmoxSRVD.service")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[D-BUS Service]\nName=brelmox.BrelmoxSRVD\nExec=") + QStringLiteral(BRELMOX_PROGRAM) +
                  QStringLiteral(" /automation\n"));
    // A path with a blank must be quoted, or the bus would split Exec at it and look for a program
    // named /opt/my.
    EXPECT_EQ(AutomationStart::ActivationFileText(QStringLiteral("/opt/my apps/brelmox")),
              QStringLiteral("[D-BUS Service]\nName=brelmox.BrelmoxSRVD\nExec='/opt/my apps/brelmox' /automation\n"));
}

TEST(AutomationStart, EachClientGetsAProcessOfItsOwnThatEndsWhenTheClientLeaves)
{
    PrivateBus bus({{QStringLiteral("brelmox.BrelmoxSRVD.service"),
                     AutomationStart::ActivationFileText(QStringLiteral(BRELMOX_AUTOMATION_HELPER))}});
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is missing";
    // Held in an optional so that the handle can be destroyed in mid-test. The reference taken
    // from it is valid only until the reset below.
    std::optional<QDBusConnection> client = bus.Connect(QStringLiteral("first-client"));
    QDBusConnection &first = *client;
    QDBusConnection second = bus.Connect(QStringLiteral("second-client"));
    const QString service = QString::fromLatin1(AutomationStart::ServiceName);

    const QDBusMessage started = Call(first, service, QStringLiteral("Started"));
    ASSERT_EQ(started.type(), QDBusMessage::ReplyMessage) << started.errorMessage().toStdString();
    EXPECT_FALSE(started.arguments().at(0).toBool());
    // The sender of a reply is its unique bus name, which stays with that one connection, whereas
    // the well-known name can pass from process to process.
    const QString firstProcess = started.service();
    const QDBusMessage other = Call(second, service, QStringLiteral("Started"));
    ASSERT_EQ(other.type(), QDBusMessage::ReplyMessage) << other.errorMessage().toStdString();
    const QString secondProcess = other.service();
    EXPECT_NE(firstProcess, secondProcess);
    // Different unique names alone would not prove two processes, because one process can hold
    // several connections. The process ids settle it.
    const uint firstPid = second.interface()->servicePid(firstProcess);
    EXPECT_NE(firstPid, second.interface()->servicePid(secondProcess));

    // Each client goes on with the process that answered it, alone.
    EXPECT_EQ(Call(first, firstProcess, QStringLiteral("Set1C")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(second, firstProcess, QStringLiteral("Set1C")).errorName(), QStringLiteral("brelmox.Automation.Failed"));

    // A connection closes only when its last handle is gone: the reset drops this one, and
    // disconnectFromBus drops the one Qt keeps under the name.
    client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("first-client"));
    EXPECT_TRUE(WaitUntilGone(second, firstProcess));
    EXPECT_TRUE(second.interface()->isServiceRegistered(secondProcess));

    // Opened before the second client leaves, because that client's own connection can no longer
    // be asked afterwards.
    QDBusConnection watcher = bus.Connect(QStringLiteral("watcher"));
    // Assigning an unconnected handle releases the old one, the counterpart of the reset used for
    // the first client.
    second = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("second-client"));
    EXPECT_TRUE(WaitUntilGone(watcher, secondProcess));
}

// A process the bus started and nobody called yet has no client to wait for
// once the bus ends: it ends with it.
TEST(AutomationStart, AProcessEndsWithItsBus)
{
    std::optional<PrivateBus> bus;
    bus.emplace(QList<std::pair<QString, QString>>{
        {QStringLiteral("brelmox.BrelmoxSRVD.service"),
         AutomationStart::ActivationFileText(QStringLiteral(BRELMOX_AUTOMATION_HELPER))}});
    if (!bus->Running())
        GTEST_SKIP() << "dbus-daemon is missing";
    QDBusConnection client = bus->Connect(QStringLiteral("starter"));
    const QString service = QString::fromLatin1(AutomationStart::ServiceName);
    // Starts the process without calling any of its methods, so it never gets a client.
    ASSERT_TRUE(client.interface()->startService(service).isValid()) << client.lastError().message().toStdString();
    // Must be read while the bus lives, since only the bus can map the name to a process id.
    const uint pid = client.interface()->servicePid(service);
    ASSERT_GT(pid, 0u);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    // Gone, or a zombie that nobody reaps in a container.
    const auto ended = [&stat] {
        // Opened anew at each look, so the state is current. In the stat line the state letter
        // follows the program name in parentheses, hence ") Z " for a zombie.
        QFile file(stat);
        return !file.open(QIODevice::ReadOnly) || file.readAll().contains(") Z ");
    };
    // Shows that the check can tell a living process, without which the last expectation would
    // prove nothing.
    ASSERT_FALSE(ended());

    client = QDBusConnection(QString());
    bus.reset();
    EXPECT_TRUE(ServeEventsUntil(ended));
}
