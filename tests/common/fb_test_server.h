#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A Firebird server of the test process's own: the server binary of Debian's
// firebird3.0-server run directly on a free loopback port, with its own
// configuration, security database (user SYSDBA, password Password()) and
// lock folder, so no system server is used or changed; the tests keep their
// databases in folders of their own, which the server reaches by path.
// Started on the first Instance() and killed when the process ends (and by
// the kernel should the process die first).
class FbTestServer {
public:
    // nullptr when the server binary is not installed; tests skip with SkipReason().
    static FbTestServer *Instance();
    static QString SkipReason();

    static QString User() { return QStringLiteral("SYSDBA"); }
    static QString Password() { return QStringLiteral("brelmox"); }

    int Port() const { return FPort; }
    // What goes before a folder in a database name on this server: "localhost/<port>:".
    QString Prefix() const;

    // Ends the server at once, as a crash or a power cut would.
    void Stop();
    // Starts it again on the same port with the same files.
    void Start();
    void Restart();

    ~FbTestServer();
    FbTestServer(const FbTestServer &) = delete;
    FbTestServer &operator=(const FbTestServer &) = delete;

private:
    FbTestServer();
    bool Launch();

    QTemporaryDir FRoot;
    int FPort = 0;
    pid_t FPid = 0;
};
