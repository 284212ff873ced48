/*
 * Runs small local servers for tests: HTTP, FTP, a sink and a gateway. The HTTP server works in
 * the Qt event loop: it gathers a request in a buffer per socket, records it, then writes the
 * reply or lets a function send a slow or endless one. The others block on plain sockets in a
 * thread that hands one connection at a time to the virtual Serve. What that thread shares with
 * the test sits behind a mutex or in an atomic. Derived constructors call Start last, their
 * destructors Stop before members go.
 */
#include "common/loopback_servers.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

QMap<QByteArray, QByteArray> ReadHeaders(const QByteArray &Block)
{
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray &line : Block.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

// The zeroed address asks for port 0, so the system picks a free one, which getsockname reads
// back. The caller closes the descriptor.
int ListenOnLoopback(quint16 &Port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(listener, 4);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    Port = ntohs(address.sin_port);
    return listener;
}

// Waits at most Milliseconds for a connection.
int AcceptWithin(int Listener, int Milliseconds)
{
    pollfd wait{Listener, POLLIN, 0};
    return ::poll(&wait, 1, Milliseconds) > 0 ? ::accept(Listener, nullptr, nullptr) : -1;
}

// Returns at end of stream or on an error, so the client has to close or shut down its sending
// side first.
QByteArray ReadAll(int Socket)
{
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(Socket, buffer, sizeof(buffer), 0)) > 0;)
        data.append(buffer, n);
    return data;
}

// Takes single bytes so that nothing after the line feed is consumed. Empty means a blank line or
// a lost connection; the FTP session ends at either.
QByteArray ReadLine(int Socket)
{
    QByteArray line;
    char c;
    while (::recv(Socket, &c, 1, 0) == 1) {
        if (c == '\n')
            return line.trimmed();
        line.append(c);
    }
    return QByteArray();
}

void Say(int Socket, const QByteArray &Line)
{
    // Without MSG_NOSIGNAL, writing to a client that has left would raise SIGPIPE and end the test
    // process.
    const QByteArray text = Line + "\r\n";
    ::send(Socket, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
}

} // namespace

QByteArray FormPart::Name() const
{
    const QByteArray disposition = Headers.value("content-disposition");
    // In form-data; name="file"; filename="a" the match is at 11 and the closing quote at 21, so
    // 21 - 11 - 6 = 4 characters remain. The name has to come before filename, whose tail matches
    // too.
    const qsizetype at = disposition.indexOf("name=\"");
    return at < 0 ? QByteArray() : disposition.mid(at + 6, disposition.indexOf('"', at + 6) - at - 6);
}

QList<FormPart> HttpRequest::Parts() const
{
    QList<FormPart> parts;
    const QByteArray type = Headers.value("content-type");
    QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray separator = "--" + boundary;
    qsizetype at = Body.indexOf(separator);
    // With boundary b, the body --b CRLF A: 1 CRLF CRLF hi CRLF --b-- gives start 5, next 15 and
    // split 4, so the part's body is hi. Nothing follows the closing separator, which ends the
    // loop.
    while (at >= 0) {
        const qsizetype start = at + separator.size() + 2;
        const qsizetype next = Body.indexOf(QByteArray("\r\n" + separator), start);
        if (next < 0)
            break;
        const QByteArray block = Body.mid(start, next - start);
        const qsizetype split = block.indexOf("\r\n\r\n");
        parts.append({ReadHeaders(block.left(split)), block.mid(split + 4)});
        at = next + 2;
    }
    return parts;
}

LoopbackHttpServer::LoopbackHttpServer(std::function<Reply(const HttpRequest &)> Answer)
    : FAnswer(std::move(Answer))
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                HttpRequest request;
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                request.Method = first.value(0);
                request.Target = first.value(1);
                request.Headers = ReadHeaders(buffer->left(end));
                // A missing header gives 0, so a request without a body is complete at the blank
                // line.
                const qsizetype length = request.Headers.value("content-length").toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                request.Body = buffer->mid(end + 4, length);
                // Readies the connection for another request. Bytes after the body go too, so a
                // client has to await the answer before sending more.
                buffer->clear();
                Requests.append(request);
                const Reply reply = FAnswer(request);
                if (reply.Write) {
                    reply.Write(*socket);
                    return;
                }
                socket->write("HTTP/1.1 " + QByteArray::number(reply.Status) + " Answer\r\nContent-Type: "
                              + reply.ContentType + "\r\nContent-Length: " + QByteArray::number(reply.Body.size())
                              + "\r\n\r\n" + reply.Body);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackHttpServer::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

std::function<void(QTcpSocket &)> TrickledAnswer(QByteArray Body, int Interval)
{
    return [Body = std::move(Body), Interval](QTcpSocket &Socket) {
        Socket.write("HTTP/1.1 200 Answer\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n");
        auto *timer = new QTimer(&Socket);
        // Shared because a const lambda cannot advance a plain captured number. With a body of 3
        // bytes, the fourth timeout stops the timer.
        auto next = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, &Socket, [&Socket, timer, next, Body] {
            if (*next < Body.size())
                Socket.write(Body.mid((*next)++, 1));
            else
                timer->stop();
        });
        timer->start(Interval);
    };
}

namespace {

// Writes Piece again each time the socket has handed on the last one, until
// the client leaves or 1 GB went.
void KeepWriting(QTcpSocket &Socket, std::shared_ptr<qint64> Sent, const QByteArray &Piece)
{
    // Runs once a first write is reported, so the callers write their opening beforehand, and it
    // counts in Sent. Sent is not reset: answers sharing a counter share the limit.
    QObject::connect(&Socket, &QTcpSocket::bytesWritten, &Socket, [&Socket, Sent, Piece](qint64 Bytes) {
        *Sent += Bytes;
        // Waiting for an empty buffer keeps a slow client from piling up pieces in memory.
        if (*Sent < (qint64(1) << 30) && Socket.state() == QAbstractSocket::ConnectedState && Socket.bytesToWrite() == 0)
            Socket.write(Piece);
    });
}

} // namespace

std::function<void(QTcpSocket &)> EndlessAnswer(qint64 Length, std::shared_ptr<qint64> Sent)
{
    return [Length, Sent](QTcpSocket &Socket) {
        QByteArray head = "HTTP/1.1 200 Answer\r\nContent-Type: text/xml\r\n";
        // Length is announced but does not stop the writing; without it, the body runs until the
        // connection closes.
        head += Length >= 0 ? "Content-Length: " + QByteArray::number(Length) + "\r\n\r\n"
                            : QByteArray("Connection: close\r\n\r\n");
        Socket.write(head + "<r><result>");
        KeepWriting(Socket, Sent, QByteArray(64 * 1024, 'x'));
    };
}

std::function<void(QTcpSocket &)> EndlessChunkedAnswer(std::shared_ptr<qint64> Sent)
{
    return [Sent](QTcpSocket &Socket) {
        // The chunk size b is hexadecimal for 11, the length of the two opening tags.
        Socket.write("HTTP/1.1 200 Answer\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "b\r\n<r><result>\r\n");
        const QByteArray chunk(64 * 1024, 'x');
        KeepWriting(Socket, Sent, QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    };
}

std::function<void(QTcpSocket &)> EndlessHeaderAnswer(std::shared_ptr<qint64> Sent)
{
    return [Sent](QTcpSocket &Socket) {
        Socket.write("HTTP/1.1 200 Answer\r\n");
        // Each piece holds whole lines and no blank line, so the head stays open.
        KeepWriting(Socket, Sent, QByteArray("X-Filler: " + QByteArray(1000, 'x') + "\r\n").repeated(64));
    };
}

std::function<void(QTcpSocket &)> EndlessChunkSizeAnswer(std::shared_ptr<qint64> Sent)
{
    return [Sent](QTcpSocket &Socket) {
        Socket.write("HTTP/1.1 200 Answer\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Zeros are hexadecimal digits that keep the size at 0, so the line grows while its number
        // does not.
        KeepWriting(Socket, Sent, QByteArray(64 * 1024, '0'));
    };
}

// The thread is left to the derived constructor, as Serve is still pure virtual here. Clients that
// connect earlier wait in the listen queue.
ThreadedServer::ThreadedServer()
{
    FListener = ListenOnLoopback(FPort);
}

ThreadedServer::~ThreadedServer()
{
    Stop();
    ::close(FListener);
}

// Waits for a running Serve to return, so a long one has to watch Stopping. A second call does
// nothing, and FStop stays set, so the server cannot be started again.
void ThreadedServer::Stop()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

void ThreadedServer::Start()
{
    FThread = std::thread([this] {
        while (!FStop) {
            const int socket = AcceptWithin(FListener, 50);
            if (socket < 0)
                continue;
            Serve(socket);
            ::close(socket);
        }
    });
}

LoopbackSink::~LoopbackSink()
{
    // The base destructor would be too late: FMutex and FReceived are gone by then, and Serve may
    // still use them.
    Stop();
}

QByteArray LoopbackSink::Received()
{
    QMutexLocker lock(&FMutex);
    return FReceived;
}

void LoopbackSink::Serve(int Socket)
{
    // Read without the lock, so Received does not wait for a slow client; the data shows after the
    // connection ends.
    const QByteArray data = ReadAll(Socket);
    QMutexLocker lock(&FMutex);
    FReceived += data;
}

LoopbackFtpServer::LoopbackFtpServer(QString User, QString Password)
    : FUser(std::move(User))
    , FPassword(std::move(Password))
{
    Start();
}

LoopbackFtpServer::~LoopbackFtpServer()
{
    Stop();
}

QMap<QString, QByteArray> LoopbackFtpServer::Files()
{
    QMutexLocker lock(&FMutex);
    return FFiles;
}

void LoopbackFtpServer::PutFile(const QString &Name, const QByteArray &Content, bool Protected)
{
    QMutexLocker lock(&FMutex);
    FFiles.insert(Name, Content);
    // Protection stays with the name: putting the file again without Protected does not lift it.
    if (Protected)
        FProtected << Name;
}

QStringList LoopbackFtpServer::Commands()
{
    QMutexLocker lock(&FMutex);
    return FCommands;
}

void LoopbackFtpServer::Serve(int Socket)
{
    Say(Socket, "220 ready");
    QByteArray user;
    int data = -1;
    for (;;) {
        const QByteArray line = ReadLine(Socket);
        if (line.isEmpty())
            break;
        const qsizetype blank = line.indexOf(' ');
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        const QString argument = blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1));
        if (verb == "USER") {
            user = argument.toUtf8();
            Say(Socket, "331 password");
            continue;
        }
        if (verb == "PASS") {
            const bool ok = user == FUser.toUtf8() && argument == FPassword;
            Say(Socket, ok ? "230 logged in" : "530 login incorrect");
            continue;
        }
        // Taken after the line is read, so the test can look at files and commands while the
        // session is idle. USER and PASS have been dealt with above, which keeps them out of
        // FCommands.
        QMutexLocker lock(&FMutex);
        FCommands << QString::fromUtf8(line);
        if (verb == "PWD") {
            Say(Socket, "257 \"/\"");
        } else if (verb == "TYPE" || verb == "MODE" || verb == "STRU") {
            Say(Socket, "200 ok");
        } else if (verb == "CWD") {
            Say(Socket, "250 ok");
        } else if (verb == "EPSV" || verb == "PASV") {
            quint16 port = 0;
            data = ListenOnLoopback(port);
            // EPSV gives just the port; PASV splits it into two bytes, so 50000 becomes 195,80
            // (195 * 256 + 80).
            if (verb == "EPSV")
                Say(Socket, "229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)");
            else
                Say(Socket, "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(port / 256) + ','
                                + QByteArray::number(port % 256) + ')');
        } else if (verb == "SIZE") {
            Say(Socket, FFiles.contains(argument) ? "213 " + QByteArray::number(FFiles.value(argument).size())
                                                  : QByteArray("550 not found"));
        } else if (verb == "DELE") {
            const bool refused = !FFiles.contains(argument) || FProtected.contains(argument);
            if (!refused)
                FFiles.remove(argument);
            Say(Socket, refused ? "550 not deleted" : "250 deleted");
        } else if (verb == "STOR") {
            Say(Socket, "150 go");
            // The transfer may take seconds, and Files or Commands must not block the test for
            // that long.
            lock.unlock();
            const int connection = AcceptWithin(data, 5000);
            const QByteArray content = connection < 0 ? QByteArray() : ReadAll(connection);
            ::close(connection);
            ::close(data);
            // Keeps the end of the session from closing a number that may by then belong to
            // another descriptor.
            data = -1;
            lock.relock();
            // Stored before the reply, so a client that has seen 226 finds the file.
            FFiles.insert(argument, content);
            Say(Socket, "226 stored");
        } else if (verb == "QUIT") {
            Say(Socket, "221 bye");
            break;
        } else {
            Say(Socket, "502 not implemented");
        }
    }
    if (data >= 0)
        ::close(data);
}

DrippingGateway::DrippingGateway(QString SocketPath)
    : FSocketPath(std::move(SocketPath))
{
    FDaemon = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(FSocketPath);
    // Copying at most size - 1 bytes leaves the zeroed last byte as terminator. A socket file left
    // at the path would make bind fail, hence the unlink.
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ::unlink(address.sun_path);
    ::bind(FDaemon, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    ::listen(FDaemon, 4);
    FDaemonThread = std::thread([this] { AnswerDiscoveries(); });
    Start();
}

DrippingGateway::~DrippingGateway()
{
    // The daemon thread polls FDaemon and counts on it staying open, so it is joined before the
    // close.
    FDaemonStop = true;
    FDaemonThread.join();
    ::close(FDaemon);
    ::unlink(QFile::encodeName(FSocketPath).constData());
    Stop();
}

// Each query of the daemon, whatever device type it asks for, gets the one
// gateway: a count, then the description's address, the type and the
// unique name, each after its length.
void DrippingGateway::AnswerDiscoveries()
{
    const QByteArray fields[] = {"http://127.0.0.1:" + QByteArray::number(Port()) + "/rootDesc.xml",
                                 "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                 "uuid:0d5b4b8e-9e51-2d9a-6c7b-1e42dripping"};
    QByteArray answer(1, char(1));
    // A length below 128 takes a single byte in this protocol, and the fields stay under that: 35
    // with a five-digit port, 51 and 41.
    for (const QByteArray &field : fields)
        answer += char(field.size()) + field;
    while (!FDaemonStop) {
        const int client = AcceptWithin(FDaemon, 50);
        if (client < 0)
            continue;
        pollfd wait{client, POLLIN, 0};
        char query[1024];
        // The query's content is not looked at. A silent client is dropped after a second, which
        // bounds the destructor's wait.
        if (::poll(&wait, 1, 1000) > 0 && ::recv(client, query, sizeof(query), 0) > 0)
            ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        ::close(client);
    }
}

void DrippingGateway::Serve(int Socket)
{
    QByteArray request;
    char buffer[1024];
    while (!request.contains("\r\n\r\n")) {
        pollfd wait{Socket, POLLIN, 0};
        const ssize_t n = ::poll(&wait, 1, 1000) > 0 ? ::recv(Socket, buffer, sizeof(buffer), 0) : 0;
        if (n <= 0)
            return;
        request.append(buffer, n);
    }
    ++FRequests;
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n<?xml";
    ::send(Socket, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
    // Short sleeps let Stop through quickly. A blank goes out when waited is 950, 1950 and so on,
    // once a second; a failed send means the client has left.
    for (int waited = 0; !Stopping(); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waited % 1000 == 950 && ::send(Socket, " ", 1, MSG_NOSIGNAL) != 1)
            return;
    }
}
