#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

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
// and keeping what it received.
class StandInService : public QObject {
public:
    StandInService();
    // "127.0.0.1:<port>"
    QString Host() const;
    QString Url() const { return QStringLiteral("http://") + Host(); }

    std::function<StandInAnswer(const ReceivedRequest &)> Handler;
    QList<ReceivedRequest> Requests;

private:
    void Serve(QTcpSocket *Socket);

    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FPending;
};
