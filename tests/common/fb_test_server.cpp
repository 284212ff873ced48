#include "common/fb_test_server.h"

#include "common/event_wait.h"
#include "common/shared_template.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

const QString ServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString IsqlBinary = QStringLiteral("/usr/bin/isql-fb");

// The installation's root folder (Debian: /usr/lib/<multiarch>/firebird/3.0).
QString InstalledRoot()
{
    const QDir libraries(QStringLiteral("/usr/lib"));
    for (const QString &arch : libraries.entryList({QStringLiteral("*-linux-*")}, QDir::Dirs)) {
        const QString root = libraries.filePath(arch + QStringLiteral("/firebird/3.0"));
        if (QFileInfo::exists(root + QStringLiteral("/intl")))
            return root;
    }
    return {};
}

// A root folder of our own: the installation's files beside a configuration
// of our own. The character-set module must lie in the root itself (the
// server finds it through the root and ignores it when its real path is
// elsewhere), so it is hard-linked, or copied where no link can be made.
void LinkInstallation(const QString &folder)
{
    const QDir installed(InstalledRoot());
    for (const QString &entry : installed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("databases.conf"))
            continue;
        const QString target = folder + QLatin1Char('/') + entry;
        if (entry != QLatin1String("intl")) {
            QFile::link(installed.filePath(entry), target);
            continue;
        }
        const QDir intl(installed.filePath(entry));
        QDir().mkpath(target);
        for (const QString &file : intl.entryList(QDir::Files)) {
            const QString source = QFileInfo(intl.filePath(file)).canonicalFilePath();
            const QString copy = target + QLatin1Char('/') + file;
            if (link(QFile::encodeName(source).constData(), QFile::encodeName(copy).constData()) != 0)
                QFile::copy(source, copy);
        }
    }
}

// Everything the server reads of its own: the port, loopback only, and the
// security database.
void WriteConfig(const QString &folder, int port, const QString &securityDatabase)
{
    QFile config(folder + QStringLiteral("/firebird.conf"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << config.fileName().toStdString();
        return;
    }
    config.write(QStringLiteral("RemoteServicePort = %1\n"
                                "RemoteBindAddress = 127.0.0.1\n"
                                "ServerMode = Super\n"
                                "SecurityDatabase = %2\n")
                     .arg(port)
                     .arg(securityDatabase)
                     .toUtf8());
}

// The environment of a Firebird program that reads the configuration in folder.
QStringList FirebirdEnvironment(const QString &folder)
{
    QStringList environment;
    for (const QString &entry : QProcessEnvironment::systemEnvironment().toStringList()) {
        if (!entry.startsWith(QLatin1String("FIREBIRD")) && !entry.startsWith(QLatin1String("ISC_")))
            environment << entry;
    }
    QDir(folder).mkpath(QStringLiteral("lock"));
    environment << QStringLiteral("FIREBIRD=") + folder << QStringLiteral("FIREBIRD_LOCK=") + folder + QStringLiteral("/lock")
                << QStringLiteral("FIREBIRD_TMP=") + folder;
    return environment;
}

// A security database holding SYSDBA with the test password: isql's embedded
// engine creates it under a configuration that names it the security
// database, so the new user goes into it.
void BuildSecurityDatabase(const QString &path)
{
    QTemporaryDir folder;
    LinkInstallation(folder.path());
    WriteConfig(folder.path(), 0, path);
    QProcess isql;
    QProcessEnvironment environment;
    for (const QString &entry : FirebirdEnvironment(folder.path()))
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    isql.setProcessEnvironment(environment);
    isql.start(IsqlBinary, {QStringLiteral("-q"), QStringLiteral("-user"), FbTestServer::User()});
    isql.write(QStringLiteral("create database '%1';\ncreate user %2 password '%3';\ncommit;\nexit;\n")
                   .arg(path, FbTestServer::User(), FbTestServer::Password())
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0 || !isql.readAllStandardError().isEmpty() ||
        !QFileInfo::exists(path))
        ADD_FAILURE() << "cannot create the test server's security database: "
                      << isql.readAllStandardOutput().toStdString() << isql.errorString().toStdString();
}

// A loopback port that nobody listens on now.
int FreePort()
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(socketFd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socketFd);
    return port;
}

bool Listens(int port)
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool accepted = connect(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(socketFd);
    return accepted;
}

// Starts program with the environment, its output going to logFile; the
// kernel kills it when this process dies, so no server outlives its test.
pid_t Spawn(const QString &program, const QStringList &environment, const QString &logFile)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray log = QFile::encodeName(logFile);
    std::vector<QByteArray> entries;
    for (const QString &entry : environment)
        entries.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: only calls that are safe between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    const int output = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int input = open("/dev/null", O_RDONLY);
    if (output >= 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
    }
    if (input >= 0)
        dup2(input, STDIN_FILENO);
    execve(path.constData(), argv, envp.data());
    _exit(127);
}

} // namespace

FbTestServer *FbTestServer::Instance()
{
    if (!QFileInfo(ServerBinary).isExecutable())
        return nullptr;
    static const std::unique_ptr<FbTestServer> server(new FbTestServer);
    return server.get();
}

QString FbTestServer::SkipReason()
{
    return QStringLiteral("no Firebird server binary at %1: install firebird3.0-server (scripts/setup.sh does)")
        .arg(ServerBinary);
}

FbTestServer::FbTestServer()
{
    const QString security = SharedTemplate(QStringLiteral("fb_security"), TextKey(Password()), BuildSecurityDatabase);
    LinkInstallation(FRoot.path());
    CopyTemplateFile(security, FRoot.filePath(QStringLiteral("security3.fdb")));
    // Another test process may take the port between our look and the server's bind.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FPort = FreePort();
        if (Launch())
            return;
        Stop();
    }
    QFile log(FRoot.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    ADD_FAILURE() << "the test's Firebird server did not start: " << log.readAll().toStdString();
}

FbTestServer::~FbTestServer()
{
    Stop();
}

QString FbTestServer::Prefix() const
{
    return QStringLiteral("localhost/%1:").arg(FPort);
}

bool FbTestServer::Launch()
{
    WriteConfig(FRoot.path(), FPort, FRoot.filePath(QStringLiteral("security3.fdb")));
    FPid = Spawn(ServerBinary, FirebirdEnvironment(FRoot.path()), FRoot.filePath(QStringLiteral("server.log")));
    if (FPid < 0)
        return false;
    const QDeadlineTimer deadline(PatientWait);
    while (!deadline.hasExpired()) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = 0;
            return false;
        }
        if (Listens(FPort))
            return true;
        QThread::msleep(10);
    }
    return false;
}

void FbTestServer::Stop()
{
    if (FPid <= 0)
        return;
    kill(FPid, SIGKILL);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = 0;
}

void FbTestServer::Start()
{
    if (FPid <= 0 && !Launch())
        ADD_FAILURE() << "the test's Firebird server did not start again on port " << FPort;
}

void FbTestServer::Restart()
{
    Stop();
    Start();
}
