#include "app/termination_signals.h"
#include "common/loopback_servers.h"
#include "platform/message_dialog.h"
#include "common/event_wait.h"
#include "server/order_server_protocol.h"
#include "shell/first_start.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

// Whether the process has a handler of its own for Signal (its caught mask).
bool Catches(qint64 pid, int Signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) & 1;
    }
    return false;
}

// The processor time the process has used, in clock ticks; -1 once it is gone.
qint64 CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // the fields after the name, which may hold blanks: state is the first
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// The process waits for its user: it used next to no processor time for a
// while and is asleep, not waiting on a disk.
bool Idle(qint64 pid)
{
    constexpr int Samples = 8;
    const qint64 start = CpuTicks(pid);
    for (int i = 0; i < Samples; ++i) {
        RunEventsFor(std::chrono::milliseconds(200));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || stat.readAll().split(')').last().trimmed().front() != 'S')
            return false;
    }
    return start >= 0 && CpuTicks(pid) - start <= 3;
}

// A program with a data folder and settings of its own, in a scratch home;
// its engine locks in a folder of its own.
struct ScratchHome {
    ScratchHome()
        : Environment(QProcessEnvironment::systemEnvironment())
    {
        Environment.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
        Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
        Environment.insert(QStringLiteral("FIREBIRD_LOCK"), Lock.path());
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QString DataFolder() const { return Home.filePath(QStringLiteral("data/Qel/Brelmox/")); }
    // The user's settings as the program keeps them.
    QString Settings() const { return Home.filePath(QStringLiteral("config/Qel.ini")); }

    QTemporaryDir Home;
    QTemporaryDir Lock;
    QProcessEnvironment Environment;
};

// Sends Signal and waits for the end; a process that stays is killed.
bool EndsOn(QProcess &Program, int Signal)
{
    kill(pid_t(Program.processId()), Signal);
    if (Program.waitForFinished(PatientWaitMs))
        return true;
    Program.kill();
    Program.waitForFinished();
    return false;
}

// A window whose closing asks whether to save and then stays open, as a
// designer at its openings step goes back to drawing instead of closing.
class StayingWindow : public QDialog {
public:
    int Answer = mrNone;

protected:
    void closeEvent(QCloseEvent *Event) override
    {
        Answer = MessageDlg(QStringLiteral("Save the changes?"), TMsgDlgType::mtConfirmation, mbYes | mbNo);
        Event->ignore();
    }
};

} // namespace

// A signal arriving while a modal window is open: its closing step still
// runs, but its question takes the cautious answer instead of waiting for a
// user, and the window's keeping itself open does not keep the program.
TEST(TerminationSignals, AWindowThatAsksOrStaysOpenDoesNotKeepTheProgram)
{
    const TerminationSignals endOnSignals;
    QStringList asked;
    SetMessageDialogHandler([&asked](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        asked << Text;
        return int(mrYes);
    });
    StayingWindow window;
    bool windowLoopEnded = false;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(200, [] { kill(getpid(), SIGTERM); });
        window.exec();
        windowLoopEnded = true;
    });
    bool stuck = false;
    QTimer::singleShot(PatientWaitMs, [&stuck] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(windowLoopEnded);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_EQ(window.Answer, mrNo);
}

// The program ends with status 0 on SIGTERM and on SIGINT: on its first
// start, after the database engine made the data folder (and put its own
// handlers in), and on a later start whose login window has not touched a
// database yet.
TEST(TerminationSignals, TheProgramEndsCleanlyOnTermAndInt)
{
    const ScratchHome home;
    const QString folder = home.DataFolder();
    const struct {
        int signal;
        const char *start;
    } cases[] = {{SIGTERM, "first start"}, {SIGINT, "later start"}, {SIGTERM, "later start"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        QProcess program;
        program.setProcessEnvironment(home.Environment);
        program.start(QStringLiteral(BRELMOX_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        EXPECT_TRUE(ServeEventsUntil([&] { return Catches(pid, c.signal); }));
        EXPECT_TRUE(ServeEventsUntil(
            [&] { return MissingBaseFiles(folder).isEmpty() && !QFile::exists(folder + QStringLiteral(".first-start")); }));
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().constData();
        EXPECT_TRUE(EndsOn(program, c.signal));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    }
}

// SIGTERM while the start shows a box (its data folder cannot be made): the
// box closes and the program ends, rather than going on to its login.
TEST(TerminationSignals, TermDuringABoxOfTheStartEndsTheProgram)
{
    const ScratchHome home;
    QDir().mkpath(home.Home.filePath(QStringLiteral("data/Qel")));
    QFile blocking(home.DataFolder().chopped(1));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    QProcess program;
    program.setProcessEnvironment(home.Environment);
    program.start(QStringLiteral(BRELMOX_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    EXPECT_TRUE(ServeEventsUntil([&] { return Catches(pid, SIGTERM); }));
    // the box stands before the user
    ASSERT_TRUE(ServeEventsUntil([&] { return Idle(pid); }));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().constData();
    EXPECT_TRUE(EndsOn(program, SIGTERM));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
}

// SIGTERM (a shutdown, a logout) on the working session: its orders window
// closes without "Выйти из программы?", which nobody would answer, and the
// session ends through its closing steps within seconds: the windows'
// layouts are kept for the next start and the databases are closed.
TEST(TerminationSignals, TermEndsTheWorkingSessionWithoutItsClosingQuestion)
{
    const ScratchHome home;
    const QString layouts = QStringLiteral("software/qel/brelmox/partstabs");
    QProcess program;
    program.setProcessEnvironment(home.Environment);
    // the first start logs in by itself and opens the orders window
    program.start(QStringLiteral(BRELMOX_PROGRAM), {QStringLiteral("/Autoload")});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    const auto loggedIn = [&] {
        return QSettings(home.Settings(), QSettings::IniFormat).contains(QStringLiteral("software/qel/brelmox/username"));
    };
    ASSERT_TRUE(ServeEventsUntil(loggedIn)) << program.readAllStandardError().constData();
    // the session stands open before the user
    ASSERT_TRUE(ServeEventsUntil([&] { return Idle(pid); }));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().constData();
    EXPECT_FALSE(QSettings(home.Settings(), QSettings::IniFormat).contains(layouts));
    EXPECT_TRUE(EndsOn(program, SIGTERM));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    EXPECT_TRUE(QSettings(home.Settings(), QSettings::IniFormat).contains(layouts));
}

// The worker's daemon on SIGTERM while its network gateway drips its
// description: a signal during the start cuts the start's wait on the
// gateway, one after it finds the wait run out; either way the end leaves
// the gateway's call behind and the worker ends cleanly. Its order servers
// are a closed port on loopback.
TEST(TerminationSignals, TheWorkerEndsOnTermWhileItsGatewayDrips)
{
    ScratchHome home;
    {
        // The first start makes the bases the worker logs in to.
        QProcess program;
        program.setProcessEnvironment(home.Environment);
        program.start(QStringLiteral(BRELMOX_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted());
        const QString folder = home.DataFolder();
        ASSERT_TRUE(ServeEventsUntil(
            [&] { return MissingBaseFiles(folder).isEmpty() && !QFile::exists(folder + QStringLiteral(".first-start")); }));
        ASSERT_TRUE(ServeEventsUntil([&] { return Catches(program.processId(), SIGTERM); }));
        ASSERT_TRUE(EndsOn(program, SIGTERM));
    }
    const QString machineFolder = home.Home.filePath(QStringLiteral("machine"));
    QSettings machine(machineFolder + QStringLiteral("/Qel.ini"), QSettings::IniFormat);
    machine.setValue(QStringLiteral("software/qel/bms/user"), QStringLiteral("1"));
    machine.setValue(QStringLiteral("software/qel/bms/server"), home.DataFolder());
    machine.sync();
    QSettings user(home.Settings(), QSettings::IniFormat);
    for (const char *server : {"software/qel/brelmox/orderserver1", "software/qel/brelmox/orderserver2"})
        user.setValue(QLatin1String(server), QStringLiteral("127.0.0.1:9"));
    user.sync();
    // The start's line on a gateway that did not answer names its bound.
    const QByteArray late = QByteArray::number(OrderServerLimits().Gateway);

    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "after the start" : "during the start");
        const DrippingGateway gateway(home.Home.filePath(QStringLiteral("minissdpd.sock")));
        QProcessEnvironment environment = home.Environment;
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), machineFolder);
        environment.insert(QStringLiteral("BRELMOX_MINISSDPD_SOCKET"), gateway.SocketPath());
        QProcess worker;
        worker.setProcessEnvironment(environment);
        worker.setReadChannel(QProcess::StandardError);
        worker.start(QStringLiteral(BRELMOX_PROGRAM), {QStringLiteral("/BMS")});
        ASSERT_TRUE(worker.waitForStarted());
        QByteArray log;
        const auto waited = [&] {
            log += worker.readAllStandardError();
            return worker.state() != QProcess::Running || (started ? log.contains(late) : gateway.Requests() > 0);
        };
        ASSERT_TRUE(ServeEventsUntil(waited) && worker.state() == QProcess::Running) << log.constData();
        EXPECT_EQ(gateway.Requests(), 1);
        kill(pid_t(worker.processId()), SIGTERM);
        const bool ended = worker.waitForFinished(PatientWaitMs);
        if (!ended) {
            worker.kill();
            worker.waitForFinished();
        }
        log += worker.readAllStandardError();
        ASSERT_TRUE(ended) << log.constData();
        EXPECT_EQ(log.count(late), started ? 1 : 0) << "the signal cut the start's wait: " << log.constData();
        EXPECT_EQ(gateway.Requests(), 1);
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker.exitCode(), 0) << log.constData();
    }
}
