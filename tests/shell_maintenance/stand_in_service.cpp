/*
 * Runs a small HTTP or HTTPS server on loopback inside the test's event loop. Bytes are gathered
 * per socket until a whole request is there; it is then recorded, passed to Handler and answered,
 * and the connection closed.
 */
#include "stand_in_service.h"

#include <QSslServer>
#include <QTcpSocket>

namespace {

std::unique_ptr<QTcpServer> NewServer(const std::optional<QSslConfiguration> &Tls)
{
    if (!Tls)
        return std::make_unique<QTcpServer>();
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(*Tls);
    return server;
}

} // namespace

StandInService::StandInService(const std::optional<QSslConfiguration> &Tls)
    : FServer(NewServer(Tls))
    , FSecure(Tls.has_value())
{
    // No port is given, so the system picks a free one and Host() reads it back; services can run
    // side by side.
    FServer->listen(QHostAddress::LocalHost);
    // A TLS connection is pending once its handshake is done.
    QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = FServer->nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
    });
}

QString StandInService::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FServer->serverPort());
}

void StandInService::Serve(QTcpSocket *Socket)
{
    // A request may arrive in several pieces. The reference keeps what came so far in FPending,
    // and an early return waits for the next readyRead.
    QByteArray &data = FPending[Socket];
    data += Socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    ReceivedRequest request;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.Method = first.value(0);
    request.Target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
    // With headers ending at 100 and a length of 20, 124 bytes are needed. A missing
    // Content-Length counts as 0.
    if (data.size() < end + 4 + length)
        return;
    request.Body = data.mid(end + 4, length);
    data.remove(0, end + 4 + length);
    // Recorded before the handler runs, so a request whose connection is then dropped still
    // counts.
    Requests.append(request);
    const StandInAnswer answer = Handler ? Handler(request) : StandInAnswer{};
    if (answer.Close) {
        Socket->abort();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.Status) + " Answer\r\n";
    for (const auto &[name, value] : answer.Headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n";
    if (request.Method != "HEAD")
        reply += answer.Body;
    Socket->write(reply);
    // Closes after the written bytes have gone out, whereas abort() above drops the connection at
    // once.
    Socket->disconnectFromHost();
}
