#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTcpSocket;

// Servers on 127.0.0.1 at a free port that the tests start themselves.

// One part of a multipart form: its headers (names lower-case) and body.
struct FormPart {
    QMap<QByteArray, QByteArray> Headers;
    QByteArray Body;
    QByteArray Name() const;
};

// One HTTP request as the server read it.
struct HttpRequest {
    QByteArray Method;
    QByteArray Target;
    QMap<QByteArray, QByteArray> Headers; // names lower-case
    QByteArray Body;
    QList<FormPart> Parts() const;
};

// Answers each request on the caller's thread (the clients under test wait
// in an event loop) with what Answer gives: status, content type and body.
class LoopbackHttpServer : public QTcpServer {
public:
    struct Reply {
        int Status = 200;
        QByteArray ContentType = "text/plain; charset=utf-8";
        QByteArray Body;
        // When set, writes the whole answer in place of the three above: an
        // answer that trickles or never ends.
        std::function<void(QTcpSocket &Socket)> Write = {};
    };
    explicit LoopbackHttpServer(std::function<Reply(const HttpRequest &)> Answer);
    QString Address() const;
    QList<HttpRequest> Requests;

private:
    std::function<Reply(const HttpRequest &)> FAnswer;
};

// Answers that misbehave, for LoopbackHttpServer::Reply::Write.
// Status line and headers at once, then Body one byte every Interval ms.
std::function<void(QTcpSocket &)> TrickledAnswer(QByteArray Body, int Interval);
// An answer without end, announcing Length unless it is negative, written as
// fast as the client takes it until the client leaves (or 1 GB went);
// Sent counts the bytes the socket handed on.
std::function<void(QTcpSocket &)> EndlessAnswer(qint64 Length, std::shared_ptr<qint64> Sent);
// The same in chunks of the chunked transfer coding, a chunk for every
// piece the client takes.
std::function<void(QTcpSocket &)> EndlessChunkedAnswer(std::shared_ptr<qint64> Sent);
// A status line and then header lines without end.
std::function<void(QTcpSocket &)> EndlessHeaderAnswer(std::shared_ptr<qint64> Sent);
// A chunked answer whose first chunk-size line never ends.
std::function<void(QTcpSocket &)> EndlessChunkSizeAnswer(std::shared_ptr<qint64> Sent);

// A plain-socket server on a thread of its own, for clients that block their
// thread: it handles one connection after another until it is destroyed.
class ThreadedServer {
public:
    ThreadedServer();
    virtual ~ThreadedServer();
    quint16 Port() const { return FPort; }

protected:
    void Start();
    // Each derived server stops the thread before its own members go.
    void Stop();
    // Stop was called: a Serve that takes long ends.
    bool Stopping() const { return FStop; }
    virtual void Serve(int Socket) = 0;

private:
    int FListener = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Reads everything a client sends until it closes.
class LoopbackSink : public ThreadedServer {
public:
    LoopbackSink() { Start(); }
    ~LoopbackSink() override;
    QByteArray Received();

protected:
    void Serve(int Socket) override;

private:
    QMutex FMutex;
    QByteArray FReceived;
};

// A small FTP server with one account: files in memory, passive mode, the
// commands a store needs (USER, PASS, TYPE, EPSV, PASV, SIZE, DELE, STOR ...).
// A file in Protected cannot be deleted.
class LoopbackFtpServer : public ThreadedServer {
public:
    LoopbackFtpServer(QString User, QString Password);
    ~LoopbackFtpServer() override;
    QMap<QString, QByteArray> Files();
    void PutFile(const QString &Name, const QByteArray &Content, bool Protected = false);
    // The commands received, in order, without USER and PASS.
    QStringList Commands();

protected:
    void Serve(int Socket) override;

private:
    QString FUser;
    QString FPassword;
    QMutex FMutex;
    QMap<QString, QByteArray> FFiles;
    QStringList FProtected;
    QStringList FCommands;
};

// A network gateway whose description never ends, for the port mapping's
// discovery: the SSDP daemon socket (minissdpd's protocol) at SocketPath
// names one gateway on 127.0.0.1, which sends the head of its description
// and then one byte a second until it is destroyed.
class DrippingGateway : public ThreadedServer {
public:
    explicit DrippingGateway(QString SocketPath);
    ~DrippingGateway() override;
    const QString &SocketPath() const { return FSocketPath; }
    // The requests for the description that came.
    int Requests() const { return FRequests; }

protected:
    void Serve(int Socket) override;

private:
    void AnswerDiscoveries();

    QString FSocketPath;
    int FDaemon = -1;
    std::atomic<int> FRequests{0};
    std::atomic<bool> FDaemonStop{false};
    std::thread FDaemonThread;
};
