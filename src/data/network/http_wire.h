#pragma once

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

class QAbstractSocket;

// An HTTP/1.1 answer read off a connection of its own in the caller's
// thread, every part before the body within a bound: the status line, the
// header lines and their count, and each line of the chunked framing. The
// connection is closed once the answer is whole or broken off, so nothing of
// it is read or held after the reply finishes. No compression is asked for.
class HttpWireReply : public QNetworkReply {
public:
    // The status line and the header lines together.
    static constexpr qint64 MaxHeadBytes = 64 * 1024;
    static constexpr int MaxHeaderLines = 100;
    // A chunk-size line, a chunk's line end or a trailer line.
    static constexpr qint64 MaxFramingLine = 1024;

    HttpWireReply(QNetworkAccessManager::Operation Operation, const QNetworkRequest &Request, QIODevice *Body,
                  const QNetworkProxy &Proxy, QObject *Parent);
    ~HttpWireReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 Size) override;

protected:
    qint64 readData(char *Data, qint64 MaxSize) override;

private:
    enum class Stage { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    void Connect(const QNetworkProxy &Proxy);
    // Starts the silence time-out again.
    void Listen();
    void SendHead();
    void SendBody();
    void Receive();
    // Takes one line without its line end when it is whole and gives the
    // bytes it took, else 0; fails the reply when none ends within Bound
    // bytes.
    qint64 TakeLine(QByteArray &Line, qint64 Bound);
    void TakeStatus(const QByteArray &Line);
    void TakeHeader(const QByteArray &Line);
    void HeadDone();
    void TakeChunkSize(const QByteArray &Line);
    void TakeBody();
    void SocketFailed();
    // The server closed the connection: the answer ends with what it sent,
    // or fails when that breaks off before its end.
    void Closed();
    // The caller's bound is full: the body waits in the socket until it reads.
    bool Held() const;
    void Fail(NetworkError Code, const QString &Message);
    void Finish();

    QNetworkAccessManager::Operation FOperation;
    QIODevice *FBody;
    QByteArray FTarget;
    bool FViaProxy = false;
    QByteArray FProxyAuthorization;
    std::unique_ptr<QAbstractSocket> FSocket;
    QTimer FSilence;
    Stage FStage = Stage::Status;
    qint64 FHeadBytes = 0;
    int FHeaderLines = 0;
    int FStatus = 0;
    QString FReason;
    bool FChunked = false;
    // The body's length, -1 when it runs to the connection's end.
    qint64 FLength = -1;
    qint64 FLeft = 0;
    qint64 FReceived = 0;
    qint64 FReadLimit = 0;
    QByteArray FBuffer;
    bool FReceiving = false;
    bool FClosed = false;
    // What the TLS socket had yet to decrypt on the last turn after the close.
    qint64 FUndecrypted = 0;
};

// A manager whose HTTP and HTTPS requests go through HttpWireReply.
class HttpWireManager : public QNetworkAccessManager {
protected:
    QNetworkReply *createRequest(Operation Op, const QNetworkRequest &Request, QIODevice *Body) override;
};
