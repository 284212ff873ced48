#include "common/event_wait.h"
#include "common/fb_test_server.h"
#include "data_test_support.h"
#include "kill_experiment.h"
#include "data/base_files.h"
#include "data/brsrv.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "shell/first_start.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString User = QStringLiteral("SYSDBA");
const QString LocalPassword = QStringLiteral("plinthode");

// Starts of the program as processes of their own, on a lock folder of the
// test's own: a killed one may leave it in any state.
class Starts {
public:
    Starts() { FEnvironment.insert(QStringLiteral("FIREBIRD_LOCK"), FLock.path()); }

    QString LockFolder() const { return FLock.path(); }

    // Kills a start at a random moment of its first Window milliseconds; one
    // that ends before must have ended well.
    void KillAtRandom(const QStringList &arguments, qint64 window)
    {
        QProcess process;
        Launch(process, arguments);
        if (process.waitForFinished(int(QRandomGenerator::global()->bounded(window)))) {
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
            return;
        }
        process.kill();
        process.waitForFinished();
    }

    // Starts one; Finish waits for it.
    void Launch(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(FEnvironment);
        process.start(QStringLiteral(BRELMOX_START_HELPER), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // The user's ID from a start that must end well within a time limit.
    int Finish(QProcess &process)
    {
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "a start did not end within a minute";
            return 0;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        FLastErrors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << FLastErrors.toStdString();
        return process.readAllStandardOutput().trimmed().toInt();
    }

    int Run(const QStringList &arguments)
    {
        QProcess process;
        Launch(process, arguments);
        return Finish(process);
    }

    // What the last finished start wrote to its error output (its warnings).
    const QString &LastErrors() const { return FLastErrors; }

private:
    QString FLastErrors;
    QTemporaryDir FLock;
    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
};

QVariant Value(const QString &database, const QString &password, const QString &sql)
{
    FbConnection base;
    base.SetDatabaseName(database);
    base.SetUserName(User);
    base.SetPassword(password);
    return FbSelectValue(base.DefaultTransaction(), sql);
}

// Every database of a logged-in folder opens, the user is there once, and
// nothing of a creation is left; after a session's start the orders
// database is up to date.
void ExpectWholeFolder(const QString &folder, const QString &user, bool session, const QString &warnings)
{
    const QDir dir(folder);
    EXPECT_TRUE(dir.entryList({QStringLiteral("*.creating"), QStringLiteral(".first-start")},
                              QDir::Files | QDir::Hidden).isEmpty());
    QStringList files = InstalledBaseFiles();
    files << QStringLiteral("BR_") + user.toUpper() + QStringLiteral(".FDB") << QStringLiteral("BRCUTS.FDB");
    for (const QString &file : files)
        EXPECT_TRUE(DatabaseOpens(dir.filePath(file), User, LocalPassword)) << file.toStdString();
    const QString orders = dir.filePath(QStringLiteral("BROFFERS.FDB"));
    EXPECT_EQ(Value(orders, LocalPassword, QStringLiteral("select count(*) from users where name = '") + user +
                                               QStringLiteral("'"))
                  .toInt(),
              1);
    if (session) {
        EXPECT_EQ(Value(orders, LocalPassword, QStringLiteral("select gen_id(base_version, 0) from rdb$database")).toInt(),
                  187)
            << warnings.toStdString();
        // Built without forced writes, each is kept with them.
        for (const QString &file : files)
            EXPECT_EQ(Value(dir.filePath(file), LocalPassword,
                            QStringLiteral("select mon$forced_writes from mon$database"))
                          .toInt(),
                      1)
                << file.toStdString();
    }
}

// Kills Mode 30 times at random moments on one folder (with the installed
// databases when Installed is set), so each start begins on what the killed
// one before it left, then checks that an uninterrupted start ends on a
// whole folder.
void KillAndRestart(const QString &Mode, bool Installed)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/"));
    if (Installed) {
        ASSERT_TRUE(PrepareFirstStart(folder, User, LocalPassword));
    }
    const QString user = QStringLiteral("ivanov");
    const bool session = Mode == QLatin1String("session");
    Starts starts;
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE(kill);
        starts.KillAtRandom({Mode, folder, user}, 2000);
    }
    EXPECT_GT(starts.Run({session ? Mode : QStringLiteral("login"), folder, user}), 0);
    ExpectWholeFolder(folder, user, session, starts.LastErrors());
}

} // namespace

TEST(StartKills, AStartKilledDuringTheFirstStartIsCompletedByTheNext)
{
    KillAndRestart(QStringLiteral("first-start"), false);
}

TEST(StartKills, AStartKilledDuringTheFirstLoginIsCompletedByTheNext)
{
    KillAndRestart(QStringLiteral("login"), true);
}

TEST(StartKills, AStartKilledWhileTheSessionWritesTheSchemaIsCompletedByTheNext)
{
    KillAndRestart(QStringLiteral("session"), true);
}

TEST(StartKills, EmptyAndHalfMadeFilesAreRemadeButAnUnreadableDatabaseStays)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/"));
    QDir().mkpath(folder);
    const QDir dir(folder);
    for (const QString &name : {QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("BROFFERS.FDB.creating")})
        ASSERT_TRUE(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
    ASSERT_TRUE(PrepareFirstStart(folder, User, LocalPassword));
    EXPECT_TRUE(MissingBaseFiles(folder).isEmpty());
    EXPECT_TRUE(DatabaseOpens(dir.filePath(QStringLiteral("BRGLOBAL.FDB")), User, LocalPassword));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("BROFFERS.FDB.creating"))));

    // A damaged database is the user's to mend: it is neither removed nor replaced.
    const QString damaged = dir.filePath(QStringLiteral("BR_IVANOV.FDB"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(RemoveCreationLeftover(damaged));
    EXPECT_THROW(CreateDatabaseFile(damaged, User, LocalPassword), Exception);
    EXPECT_EQ(QFileInfo(damaged).size(), 4096);
}

TEST(StartKills, ALockTableLeftHeldByAKilledProcessDoesNotHangTheNextStart)
{
    Starts starts;
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/"));
    starts.Run({QStringLiteral("login"), folder, QStringLiteral("ivanov")});
    // A start killed while attached leaves the engine's trace table behind;
    // give it the state of one whose owner died holding its mutex, and keep
    // it in use as a still running engine would, so that it is not renewed.
    const QString trace = QDir(starts.LockFolder()).filePath(QStringLiteral("fb12_trace"));
    QProcess killed;
    starts.Launch(killed, {QStringLiteral("login"), folder, QStringLiteral("ivanov")});
    ServeEventsUntil([&trace] { return QFile::exists(trace); });
    killed.kill();
    killed.waitForFinished();
    ASSERT_TRUE(QFile::exists(trace));
    const int fd = open(QFile::encodeName(trace).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    const int held = 2;
    ASSERT_EQ(pwrite(fd, &held, sizeof held, 16), ssize_t(sizeof held));
    ASSERT_EQ(flock(fd, LOCK_SH), 0);

    EXPECT_GT(starts.Run({QStringLiteral("login"), folder, QStringLiteral("ivanov")}), 0);
    close(fd);
}

// Writers of constructions killed at random moments leave an orders database
// that validates without errors and reads whole, also when the database's
// validation tool ran on it between the kills or tried to while a writer had
// it: the engine lets only one process at a time open the file, whatever its
// lock folder.
TEST(StartKills, ConstructionsKilledWhileWrittenLeaveAWholeDatabaseAlsoWithValidationRuns)
{
    if (!KillExperiment::ToolsFound())
        GTEST_SKIP() << "gfix is not installed";
    DataTestFolder folder;
    folder.SessionStarted();
    const KillExperiment experiment(QStringLiteral(BRELMOX_START_HELPER), folder.Path(), TestUser);
    for (const KillSettings::Validation validation :
         {KillSettings::Validation::Between, KillSettings::Validation::WhileWriting}) {
        const KillFigures figures = experiment.Run(
            {.Name = QStringLiteral("one lock folder"), .Validate = validation, .SharedLockFolder = true}, 6, 500);
        EXPECT_EQ(figures.Kills, 6);
        EXPECT_EQ(figures.Damaged, 0) << figures.Messages.keys().join(QLatin1Char('\n')).toStdString();
    }
}

// Two offices logging their first users in at the same moment on one server:
// one start's schema steps wait for the other's, and the users' IDs differ.
TEST(ConcurrentFirstLogins, TwoOfficesGetTwoUsersAndAnUpToDateOrdersDatabase)
{
    FbTestServer *server = FbTestServer::Instance();
    if (!server)
        GTEST_SKIP() << FbTestServer::SkipReason().toStdString();
    Starts starts;
    // Each trial starts on copies of one installed folder.
    QTemporaryDir installed;
    const QStringList files = InstalledBaseFiles();
    const int codes[] = {dbCatalogue, dbOrders, dbPrices};
    for (int i = 0; i < 3; ++i)
        CreateInstalledBase(codes[i], server->Prefix() + installed.filePath(files.at(i)), User,
                            FbTestServer::Password());
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        QTemporaryDir root;
        const QString folder = root.path() + QLatin1Char('/');
        for (const QString &file : files)
            ASSERT_TRUE(QFile::copy(installed.filePath(file), folder + file));
        QProcess first;
        QProcess second;
        starts.Launch(first, {QStringLiteral("session"), folder, QStringLiteral("ivanov"), server->Prefix(),
                              FbTestServer::Password()});
        starts.Launch(second, {QStringLiteral("session"), folder, QStringLiteral("petrov"), server->Prefix(),
                               FbTestServer::Password()});
        const int firstId = starts.Finish(first);
        const int secondId = starts.Finish(second);
        EXPECT_GT(firstId, 0);
        EXPECT_GT(secondId, 0);
        EXPECT_NE(firstId, secondId);
        EXPECT_EQ(Value(server->Prefix() + folder + QStringLiteral("BROFFERS.FDB"), FbTestServer::Password(),
                        QStringLiteral("select gen_id(base_version, 0) from rdb$database"))
                      .toInt(),
                  187);
    }
}
