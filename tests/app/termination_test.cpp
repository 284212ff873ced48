#include "shell/first_start.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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

bool WaitFor(const std::function<bool()> &Condition, int Limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!Condition()) {
        if (waited.elapsed() > Limit)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// The program ends with status 0 on SIGTERM and on SIGINT: on its first
// start, after the database engine made the data folder (and put its own
// handlers in), and on a later start whose login window has not touched a
// database yet.
TEST(TerminationSignals, TheProgramEndsCleanlyOnTermAndInt)
{
    QTemporaryDir home;
    QTemporaryDir lock;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString folder = home.filePath(QStringLiteral("data/Qel/Brelmox/"));
    const struct {
        int signal;
        const char *start;
    } cases[] = {{SIGTERM, "first start"}, {SIGINT, "later start"}, {SIGTERM, "later start"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(BRELMOX_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        EXPECT_TRUE(WaitFor([&] { return Catches(pid, c.signal); }, 20000));
        EXPECT_TRUE(WaitFor(
            [&] { return MissingBaseFiles(folder).isEmpty() && !QFile::exists(folder + QStringLiteral(".first-start")); },
            60000));
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().constData();
        kill(pid_t(pid), c.signal);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    }
}
