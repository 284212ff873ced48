#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// One request as a stand-in service received it.
struct ReceivedRequest {
    QByteArray Method;
    QByteArray Target; // path and query as sent
    QHash<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
};

// What a stand-in answers; Close drops the connection without an answer.
struct StandInAnswer {
    int Status = 200;
    QByteArray Body;
    QList<std::pair<QByteArray, QByteArray>> Headers;
    bool Close = false;
};

// An HTTP service on loopback, answering each whole request through Handler
// and keeping what it received; with Tls it speaks HTTPS under that
// configuration's certificate.
class StandInService : public QObject {
public:
    explicit StandInService(const std::optional<QSslConfiguration> &Tls = {});
    // "127.0.0.1:<port>"
    QString Host() const;
    QString Url() const { return (FSecure ? QStringLiteral("https://") : QStringLiteral("http://")) + Host(); }

    std::function<StandInAnswer(const ReceivedRequest &)> Handler;
    QList<ReceivedRequest> Requests;

private:
    void Serve(QTcpSocket *Socket);

    std::unique_ptr<QTcpServer> FServer;
    bool FSecure;
    QHash<QTcpSocket *, QByteArray> FPending;
};
