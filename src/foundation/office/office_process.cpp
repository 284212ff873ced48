#include "foundation/office/office_process.h"

#include "foundation/office/uno_support.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace css;

namespace {

// Seconds an ended office may take to close before its processes are killed.
constexpr int EndSeconds = 20;
// Seconds an office the user runs may take to open a handed-over connection.
constexpr int HandOverSeconds = 10;
// Starts of an office without windows: a first start on a new machine now and
// then dies during its start-up and does well the second time.
constexpr int HeadlessStarts = 2;

const QString ProfilePrefix = QStringLiteral("brelmox-office-");
// Held by the program that uses a profile for as long as it does.
const QString ProfileOwner = QStringLiteral("owner.lock");

// The office without windows runs under a shell of its own process group that
// ends the whole group when this process dies (the parent-death signal); the
// office's own launcher leaves its office behind when it is killed.
const char *const GroupGuard = "trap 'kill -KILL 0' TERM; \"$0\" \"$@\" & wait $!";
// The office with windows runs on its own: a shell puts it in the background,
// says its process ID and ends.
const char *const DetachedStart = "\"$0\" \"$@\" </dev/null >/dev/null 2>&1 & echo $!";

// In a started child before its program runs: the office must not keep this
// process's files open, the database engine's files above all: a database
// attached again later, also by the next start of the program, would find
// its lock held by the office.
void KeepNoFiles()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

QString NextPipeName(bool headless)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brelmox_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(headless ? QStringLiteral("hidden") : QStringLiteral("shown"))
        .arg(++counter);
}

// A new profile that has met this office's version already: on a first
// meeting the office runs graphics self-tests that cost seconds of each start.
void SeedProfile(const QString &profile)
{
    QDir().mkpath(profile + QStringLiteral("/user"));
    QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!settings.open(QIODevice::WriteOnly))
        return; // only slower
    settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.0</value></prop></item>
</oor:items>
)");
}

// Removes the office profiles whose program has ended without removing them:
// their owner lock is free. A profile without one is still being made, or was
// left by a program that crashed while making it.
void RemoveAbandonedProfiles()
{
    const QDir temp(QDir::tempPath());
    const QDateTime madeBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo &entry : temp.entryInfoList({ProfilePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir folder(entry.absoluteFilePath());
        QLockFile owner(folder.filePath(ProfileOwner));
        owner.setStaleLockTime(0);
        if (folder.exists(ProfileOwner) ? owner.tryLock(0) : entry.lastModified().toUTC() < madeBefore) {
            owner.unlock();
            folder.removeRecursively();
        }
    }
}

QString LogTail(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = log.size();
    log.seek(qMax<qint64>(0, size - 600));
    return QString::fromLocal8Bit(log.readAll()).trimmed();
}

} // namespace

void RaiseOfficeStartFailure(const QString &reason)
{
    throw EMathError(QStringLiteral("{Ошибка запуска Calc. Переустановите LibreOffice!}\n\r\n\r%s"), {reason});
}

OfficeProcess::OfficeProcess(const Launch &launch, const uno::Reference<uno::XComponentContext> &local)
    : FLaunch(launch)
    , FPipeName(NextPipeName(launch.Headless))
{
    // An office that ends while the bridge writes to it must fail that call,
    // not end the program with a broken pipe.
    static const bool brokenPipesIgnored = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    Q_UNUSED(brokenPipesIgnored);
    for (int start = 1;; ++start) {
        Start();
        QString ended;
        try {
            if (Connect(local))
                return;
            ended = EndedDuringStart();
        } catch (...) {
            Stop();
            throw;
        }
        Stop();
        if (start >= HeadlessStarts)
            RaiseOfficeStartFailure(ended);
    }
}

OfficeProcess::~OfficeProcess()
{
    Stop();
}

void OfficeProcess::Start()
{
    QStringList arguments{QStringLiteral("--nologo"), QStringLiteral("--norestore"), QStringLiteral("--nodefault"),
                          QStringLiteral("--accept=pipe,name=%1;urp;").arg(FPipeName)};
    const QString program = QStandardPaths::findExecutable(FLaunch.Program);
    if (program.isEmpty())
        RaiseOfficeStartFailure(QStringLiteral("%1: %2").arg(FLaunch.Program, QStringLiteral("not found")));
    if (!FLaunch.Headless) {
        StartDetached(program, arguments);
        return;
    }
    RemoveAbandonedProfiles();
    FProfile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + ProfilePrefix + QStringLiteral("XXXXXX"));
    if (!FProfile->isValid())
        RaiseOfficeStartFailure(FProfile->errorString());
    FProfileOwner = std::make_unique<QLockFile>(FProfile->filePath(ProfileOwner));
    FProfileOwner->setStaleLockTime(0);
    if (!FProfileOwner->tryLock(0))
        RaiseOfficeStartFailure(FProfile->filePath(ProfileOwner));
    const QString profile = FProfile->filePath(QStringLiteral("profile"));
    SeedProfile(profile);
    arguments << QStringLiteral("--headless") << QStringLiteral("--invisible") << QStringLiteral("--nolockcheck")
              << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded);
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(QStringLiteral("/bin/sh"));
    FProcess->setArguments(QStringList{QStringLiteral("-c"), QString::fromLatin1(GroupGuard), program} + arguments);
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    FProcess->setStandardErrorFile(FProfile->filePath(QStringLiteral("office.log")));
    // A group of its own, so the office's child processes end with it, and a
    // guard that ends the group when this process dies, even by a kill. The
    // signal comes when the starting thread ends: offices start on the main one.
    const pid_t parent = ::getpid();
    FProcess->setChildProcessModifier([parent] {
        KeepNoFiles();
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1); // died before the signal was set
    });
    FProcess->start();
    if (!FProcess->waitForStarted())
        RaiseOfficeStartFailure(QStringLiteral("%1: %2").arg(FLaunch.Program, FProcess->errorString()));
    FGroup = FProcess->processId();
}

// The user's own profile and a session of its own: the documents stay with
// the user after this process ends.
void OfficeProcess::StartDetached(const QString &program, const QStringList &arguments)
{
    QProcess launcher;
    launcher.setProgram(QStringLiteral("/bin/sh"));
    launcher.setArguments(QStringList{QStringLiteral("-c"), QString::fromLatin1(DetachedStart), program} + arguments);
    launcher.setStandardInputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    launcher.setChildProcessModifier([] {
        KeepNoFiles();
        ::setsid();
    });
    launcher.start();
    bool started = launcher.waitForFinished(EndSeconds * 1000) && launcher.exitStatus() == QProcess::NormalExit &&
                   launcher.exitCode() == 0;
    if (started)
        FDetachedPid = launcher.readAllStandardOutput().trimmed().toLongLong(&started);
    if (!started)
        RaiseOfficeStartFailure(QStringLiteral("%1: %2").arg(FLaunch.Program, QStringLiteral("cannot be started")));
}

bool OfficeProcess::Connect(const uno::Reference<uno::XComponentContext> &local)
{
    const rtl::OUString url = ToOUString(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(FPipeName));
    uno::Reference<bridge::XUnoUrlResolver> resolver;
    try {
        resolver = bridge::UnoUrlResolver::create(local);
    } catch (const uno::Exception &failure) {
        RaiseOfficeStartFailure(ToQString(failure.Message));
    }
    QDeadlineTimer deadline(FLaunch.TimeoutSeconds * 1000);
    bool launcherGone = false;
    for (;;) {
        QString reason;
        try {
            FContext.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
            return true;
        } catch (const connection::NoConnectException &failure) {
            reason = ToQString(failure.Message);
        } catch (const uno::Exception &failure) {
            RaiseOfficeStartFailure(ToQString(failure.Message));
        }
        if (FProcess && FProcess->state() == QProcess::NotRunning)
            return false;
        if (!launcherGone && FDetachedPid > 0 && ::kill(pid_t(FDetachedPid), 0) != 0) {
            // The launcher ended: it failed, or handed the connection to an
            // office the user runs, which takes a moment to open it.
            launcherGone = true;
            deadline = QDeadlineTimer(qMin<qint64>(deadline.remainingTime(), HandOverSeconds * 1000));
        }
        if (deadline.hasExpired())
            RaiseOfficeStartFailure(reason);
        if (FProcess)
            FProcess->waitForFinished(100);
        else
            QThread::msleep(100);
    }
}

QString OfficeProcess::EndedDuringStart() const
{
    const QString log = LogTail(FProfile->filePath(QStringLiteral("office.log")));
    return QStringLiteral("%1: exit code %2%3")
        .arg(FLaunch.Program)
        .arg(FProcess->exitCode())
        .arg(log.isEmpty() ? QString() : QStringLiteral("\n") + log);
}

bool OfficeProcess::Alive() const
{
    if (!FContext.is() || (FProcess && FProcess->state() == QProcess::NotRunning))
        return false;
    try {
        return FContext->getServiceManager().is();
    } catch (const uno::Exception &) {
        return false;
    }
}

void OfficeProcess::Stop()
{
    if (FLaunch.Headless) {
        EndHeadless();
        return;
    }
    if (FContext.is()) {
        try {
            uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(FContext);
            if (desktop->getFrames()->getCount() == 0)
                desktop->terminate();
        } catch (const uno::Exception &) {
            // The office is gone or busy with the user: leave it as it is.
        }
    }
    FContext.clear();
}

void OfficeProcess::EndHeadless()
{
    if (FContext.is()) {
        try {
            uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(FContext);
            // Closed documents cannot veto the end.
            uno::Reference<container::XEnumeration> documents = desktop->getComponents()->createEnumeration();
            while (documents->hasMoreElements()) {
                uno::Reference<util::XCloseable> document(documents->nextElement(), uno::UNO_QUERY);
                if (document.is())
                    document->close(true);
            }
            desktop->terminate();
        } catch (const uno::Exception &) {
            // The connection drops while the office ends; a refusal ends in the kill below.
        }
        FContext.clear();
    }
    if (FProcess) {
        if (FProcess->state() != QProcess::NotRunning && !FProcess->waitForFinished(EndSeconds * 1000))
            KillGroup();
        KillGroup(); // whatever of the group outlived its launcher
        FProcess->waitForFinished(EndSeconds * 1000);
        FProcess.reset();
        FGroup = 0;
    }
    FProfileOwner.reset();
    FProfile.reset();
}

void OfficeProcess::KillGroup()
{
    if (FGroup > 0)
        ::kill(-pid_t(FGroup), SIGKILL);
}
