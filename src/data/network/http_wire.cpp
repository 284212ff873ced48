/*
 * Carries each HTTP or HTTPS request over a socket of its own and presents the answer as a
 * QNetworkReply. Connect opens the socket, SendHead and SendBody write the request, and Receive
 * runs a state machine over FStage that takes the answer from its status line to Done. Body bytes
 * pass through FBuffer, from which readData serves the caller; when that buffer is full, the rest
 * waits in the socket until the next read. A reply ends through Finish or Fail, and once it is
 * finished later calls of either do nothing. HttpWireManager chooses which requests go this way.
 */
#include "data/network/http_wire.h"

#include "platform/errors.h"

#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace {

// What the socket writes ahead of the wire from a request's body.
constexpr qint64 BodyPiece = 64 * 1024;

// Finish asks only for a status of 400 or more, so the default has two cases to tell apart: 418
// gives UnknownContentError, 502 gives UnknownServerError.
QNetworkReply::NetworkError StatusError(int Status)
{
    switch (Status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return Status < 500 ? QNetworkReply::UnknownContentError : QNetworkReply::UnknownServerError;
    }
}

QNetworkReply::NetworkError SocketError(QAbstractSocket::SocketError Error)
{
    switch (Error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

QString PastBound()
{
    return Exception::Translate(QStringLiteral("{Служебная часть ответа сервера слишком велика}"));
}

QString Damaged()
{
    return Exception::Translate(QStringLiteral("{Ответ сервера повреждён}"));
}

QString ClosedEarly()
{
    return Exception::Translate(QStringLiteral("{Сервер закрыл соединение, не закончив ответ}"));
}

} // namespace

HttpWireReply::HttpWireReply(QNetworkAccessManager::Operation Operation, const QNetworkRequest &Request,
                             QIODevice *Body, const QNetworkProxy &Proxy, QObject *Parent)
    : QNetworkReply(Parent)
    , FOperation(Operation)
    , FBody(Body)
{
    setRequest(Request);
    setUrl(Request.url());
    setOperation(Operation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // One shot, started again by Listen whenever bytes move either way, so it fires only after a
    // whole time-out without traffic.
    FSilence.setSingleShot(true);
    connect(&FSilence, &QTimer::timeout, this,
            [this] { Fail(OperationCanceledError, QStringLiteral("Operation canceled")); });
    // Started on the next turn of the event loop, as the manager's own
    // replies are, so that the caller's handlers are in place first.
    QMetaObject::invokeMethod(this, [this, Proxy] { Connect(Proxy); }, Qt::QueuedConnection);
}

HttpWireReply::~HttpWireReply()
{
    // There is no socket yet when the reply is destroyed before its queued Connect has run.
    if (FSocket)
        FSocket->abort();
}

void HttpWireReply::Connect(const QNetworkProxy &Proxy)
{
    // The caller may have aborted the reply before this queued call came; no connection is opened
    // then.
    if (isFinished())
        return;
    const QUrl address = url();
    const bool secure = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = quint16(address.port(secure ? 443 : 80));
    // A plain request goes to an HTTP proxy whole, with its full address; a
    // secure one goes through the proxy's tunnel.
    FViaProxy = !secure && Proxy.type() == QNetworkProxy::HttpProxy;
    if (FViaProxy) {
        FTarget = address.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    } else {
        FTarget = address.path(QUrl::FullyEncoded).toLatin1();
        if (FTarget.isEmpty())
            FTarget = "/";
        if (address.hasQuery())
            FTarget += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    }
    // A plain request talks to the proxy as if it were the server, so the proxy's account has to
    // travel in the request's own head. For a tunnel the socket gets the account with its proxy
    // object.
    if (FViaProxy && !Proxy.user().isEmpty())
        FProxyAuthorization = "Basic " + (Proxy.user() + QLatin1Char(':') + Proxy.password()).toUtf8().toBase64();
    if (secure)
        FSocket = std::make_unique<QSslSocket>();
    else
        FSocket = std::make_unique<QTcpSocket>();
    // With FViaProxy the socket connects to the proxy's own address, so it must not be given the
    // proxy a second time: it would ask the proxy for a tunnel to itself.
    FSocket->setProxy(FViaProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : Proxy);
    // A plain socket holds no more than the longest head; a TLS socket that
    // holds less than what the server sent before it closed loses the rest,
    // so it is read as fast as it comes instead.
    if (!secure)
        FSocket->setReadBufferSize(MaxHeadBytes);
    // Read on a turn of its own: the caller's handlers may turn the event
    // loop, which a socket must not be asked to do from inside its signals.
    connect(FSocket.get(), &QAbstractSocket::readyRead, this, &HttpWireReply::Receive, Qt::QueuedConnection);
    connect(FSocket.get(), &QAbstractSocket::bytesWritten, this, &HttpWireReply::SendBody);
    connect(FSocket.get(), &QAbstractSocket::errorOccurred, this, &HttpWireReply::SocketFailed);
    Listen();
    if (secure) {
        auto *socket = static_cast<QSslSocket *>(FSocket.get());
        // The head waits for encrypted rather than connected, because the TLS handshake has to be
        // over before the request is written.
        connect(socket, &QSslSocket::encrypted, this, &HttpWireReply::SendHead);
        socket->connectToHostEncrypted(address.host(), port);
    } else {
        connect(FSocket.get(), &QAbstractSocket::connected, this, &HttpWireReply::SendHead);
        FSocket->connectToHost(FViaProxy ? Proxy.hostName() : address.host(), FViaProxy ? Proxy.port() : port);
    }
}

void HttpWireReply::Listen()
{
    // Starting a running timer begins its interval anew. A transfer time-out of 0 leaves the timer
    // stopped, and silence then never ends the reply.
    if (const int silence = request().transferTimeout(); silence > 0)
        FSilence.start(silence);
}

void HttpWireReply::SendHead()
{
    const QNetworkRequest &asked = request();
    const QByteArray verb = FOperation == QNetworkAccessManager::HeadOperation   ? "HEAD"
                            : FOperation == QNetworkAccessManager::PostOperation ? "POST"
                                                                                 : "GET";
    QByteArray head = verb + ' ' + FTarget + " HTTP/1.1\r\nHost: "
                      + url().authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const QByteArray &name : asked.rawHeaderList())
        head += name + ": " + asked.rawHeader(name) + "\r\n";
    // The length goes out ahead of the body, so the device must know its full size before anything
    // is read from it.
    if (FBody)
        head += "Content-Length: " + QByteArray::number(FBody->size()) + "\r\n";
    if (!FProxyAuthorization.isEmpty())
        head += "Proxy-Authorization: " + FProxyAuthorization + "\r\n";
    // Asks the server to close the connection after its answer, which is also what marks the end
    // of a body without a length (Closed).
    head += "Connection: close\r\n\r\n";
    FSocket->write(head);
    SendBody();
}

// Runs after the head and again on each bytesWritten, topping up the socket's queue until it holds
// at least BodyPiece bytes. A 200 KB form thus goes out in four pieces (64, 64, 64 and 8 KB) and
// is never copied into the socket whole.
void HttpWireReply::SendBody()
{
    Listen();
    while (FBody && !isFinished() && FSocket->bytesToWrite() < BodyPiece) {
        const QByteArray piece = FBody->read(BodyPiece);
        if (piece.isEmpty())
            return;
        FSocket->write(piece);
    }
}

// Each turn of the loop handles one line or one piece of body. A stage that lacks bytes returns,
// and FStage with the counters keeps the place until the next readyRead, the caller's next read or
// the close calls again.
void HttpWireReply::Receive()
{
    // A handler that turns the event loop comes back here: the loop below
    // takes what arrived meanwhile.
    if (FReceiving)
        return;
    // Resets the flag on every way out; if it stayed set, nothing more would ever be read.
    const QScopedValueRollback receiving(FReceiving, true);
    Listen();
    while (!isFinished()) {
        QByteArray line;
        qint64 taken = 0;
        switch (FStage) {
        case Stage::Status:
        case Stage::Headers:
            // The bound is what the head has left: after 60000 bytes the next line may take 5536
            // at most.
            taken = TakeLine(line, MaxHeadBytes - FHeadBytes);
            if (taken == 0)
                return;
            FHeadBytes += taken;
            if (FStage == Stage::Status)
                TakeStatus(line);
            else if (line.isEmpty())
                HeadDone();
            else
                TakeHeader(line);
            break;
        case Stage::Body:
        case Stage::ChunkData:
            if (FSocket->bytesAvailable() == 0 || Held())
                return;
            TakeBody();
            break;
        case Stage::ChunkSize:
            if (TakeLine(line, MaxFramingLine) == 0)
                return;
            TakeChunkSize(line);
            break;
        // The data of a chunk must be followed by an empty line; anything else means that the
        // announced size did not match.
        case Stage::ChunkEnd:
            if (TakeLine(line, MaxFramingLine) == 0)
                return;
            if (line.isEmpty())
                FStage = Stage::ChunkSize;
            else
                Fail(ProtocolFailure, Damaged());
            break;
        // Trailer lines are dropped but share the count with the header lines: after 40 headers,
        // 60 of them may follow.
        case Stage::Trailer:
            if (TakeLine(line, MaxFramingLine) == 0)
                return;
            if (line.isEmpty())
                Finish();
            else if (++FHeaderLines > MaxHeaderLines)
                Fail(ProtocolFailure, PastBound());
            break;
        case Stage::Done:
            return;
        }
    }
}

// Peeks before it reads, so a line without its end stays in the socket and is looked at again when
// more has come. With a Bound of 1024, 1023 bytes without a line end wait and 1024 fail. The
// result counts the line end, so "1a\r\n" gives "1a" and 4, and an empty line still gives more
// than 0. A 0 can also mean that the reply has just failed; callers return in both cases.
qint64 HttpWireReply::TakeLine(QByteArray &Line, qint64 Bound)
{
    const QByteArray seen = FSocket->peek(std::max<qint64>(Bound, 0));
    const qsizetype end = seen.indexOf('\n');
    if (end < 0) {
        if (seen.size() >= Bound)
            Fail(ProtocolFailure, PastBound());
        return 0;
    }
    Line = FSocket->read(end + 1);
    Line.chop(Line.endsWith("\r\n") ? 2 : 1);
    return end + 1;
}

void HttpWireReply::TakeStatus(const QByteArray &Line)
{
    // "HTTP/1.1 404 Not Found" gives the status 404 and the reason "Not Found". A line of one word
    // yields an empty second word, which is no number and fails below.
    const QList<QByteArray> words = Line.split(' ');
    bool number = false;
    const int status = words.value(1).toInt(&number);
    if (!Line.startsWith("HTTP/1.") || !number || status < 100 || status > 999) {
        Fail(ProtocolFailure, Exception::Translate(QStringLiteral("{Сервер ответил не по протоколу HTTP}")));
        return;
    }
    FStatus = status;
    FReason = QString::fromLatin1(words.mid(2).join(' '));
    FStage = Stage::Headers;
}

void HttpWireReply::TakeHeader(const QByteArray &Line)
{
    if (++FHeaderLines > MaxHeaderLines) {
        Fail(ProtocolFailure, PastBound());
        return;
    }
    // A line without a colon, or with nothing before it, is skipped, though it has counted towards
    // the bound.
    const qsizetype colon = Line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArray name = Line.left(colon).trimmed();
    QByteArray value = Line.mid(colon + 1).trimmed();
    // setRawHeader replaces an earlier value, so a repeated header is joined to it first: "a" and
    // then "b" become "a, b".
    if (hasRawHeader(name))
        value = rawHeader(name) + ", " + value;
    setRawHeader(name, value);
}

void HttpWireReply::HeadDone()
{
    // An interim answer: the real one follows.
    if (FStatus < 200) {
        // FHeadBytes and FHeaderLines are not reset, so a long row of interim answers runs into
        // the same bounds as one long head.
        FStage = Stage::Status;
        return;
    }
    // An answer whose head never ended has no status.
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, FStatus);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, FReason);
    FChunked = rawHeader("Transfer-Encoding").toLower().contains("chunked");
    const QVariant length = header(QNetworkRequest::ContentLengthHeader);
    // Chunked framing overrides an announced length; -1 also stands for an answer that gives
    // neither.
    FLength = !FChunked && length.isValid() ? length.toLongLong() : -1;
    if (hasRawHeader("Location") && (FStatus == 301 || FStatus == 302 || FStatus == 303 || FStatus == 307 || FStatus == 308))
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(rawHeader("Location")));
    Q_EMIT metaDataChanged();
    // A handler of metaDataChanged may have aborted the reply; going on would move FStage away
    // from Done.
    if (isFinished())
        return;
    // These answers carry no body whatever their headers announce, as a HEAD answer may give the
    // length of the body it leaves out. Waiting for one would last until the server closes or the
    // time-out strikes.
    if (FOperation == QNetworkAccessManager::HeadOperation || FStatus == 204 || FStatus == 304 || FLength == 0) {
        Finish();
    } else if (FChunked) {
        FStage = Stage::ChunkSize;
    } else {
        // Without a length FLeft starts at -1 and only falls, and the end of the body is left to
        // Closed.
        FLeft = FLength;
        FStage = Stage::Body;
    }
}

// The size is hexadecimal and may have an extension after a semicolon: "1A;x=y" means 26 bytes. A
// number too large for qint64 fails like one that cannot be read. Size 0 is the last chunk, with
// the trailer after it.
void HttpWireReply::TakeChunkSize(const QByteArray &Line)
{
    const qsizetype extension = Line.indexOf(';');
    const QByteArray digits = (extension < 0 ? Line : Line.left(extension)).trimmed();
    bool number = false;
    const qint64 size = digits.toLongLong(&number, 16);
    if (!number || size < 0) {
        Fail(ProtocolFailure, Damaged());
        return;
    }
    FLeft = size;
    FStage = size == 0 ? Stage::Trailer : Stage::ChunkData;
}

// Reads the least of what has arrived, what the chunk or body still lacks and what room FBuffer
// has. With 5000 bytes waiting, 3000 left and 2000 buffered under a limit of 4096, it takes 2096.
// Receive calls it only when bytes are there and the buffer is not full, so each call gets on.
void HttpWireReply::TakeBody()
{
    qint64 most = FSocket->bytesAvailable();
    if (FStage == Stage::ChunkData || FLength >= 0)
        most = std::min(most, FLeft);
    if (FReadLimit > 0)
        most = std::min(most, FReadLimit - qint64(FBuffer.size()));
    const QByteArray piece = FSocket->read(most);
    FBuffer += piece;
    FReceived += piece.size();
    FLeft -= piece.size();
    Q_EMIT downloadProgress(FReceived, FLength);
    Q_EMIT readyRead();
    // The handlers of both signals may have aborted the reply, so its state is looked at again
    // before the stage moves on.
    if (isFinished() || FLeft > 0)
        return;
    if (FStage == Stage::ChunkData)
        FStage = Stage::ChunkEnd;
    else if (FLength >= 0)
        Finish();
}

void HttpWireReply::SocketFailed()
{
    if (isFinished())
        return;
    // The server's close is the normal end of some answers, so it is no failure yet; other socket
    // errors end the reply at once.
    if (FSocket->error() == QAbstractSocket::RemoteHostClosedError) {
        // What came before the close is read first, on a later turn: a TLS
        // socket decrypts the rest only as it is read.
        QMetaObject::invokeMethod(this, [this] { Closed(); }, Qt::QueuedConnection);
        return;
    }
    Fail(SocketError(FSocket->error()), FSocket->errorString());
}

// May run several times for one reply: after the close, again while TLS data is being decrypted,
// and after a caller's read that makes room. FClosed tells readData to come here rather than to
// Receive, since only this method can judge whether the answer is whole.
void HttpWireReply::Closed()
{
    FClosed = true;
    Receive();
    if (isFinished())
        return;
    // The caller's next read takes the rest on (readData).
    if (FSocket->bytesAvailable() > 0 && (FStage == Stage::Body || FStage == Stage::ChunkData) && Held())
        return;
    // A TLS socket decrypts what is left only as it is read: wait a turn
    // while each turn gets on with it.
    const auto *tls = qobject_cast<const QSslSocket *>(FSocket.get());
    const qint64 undecrypted = tls ? tls->encryptedBytesAvailable() : 0;
    // If 9000 encrypted bytes were left last turn and 9000 are left now, nothing more can be
    // decrypted, and the answer is judged as it stands instead of waiting for ever.
    if (undecrypted > 0 && undecrypted != FUndecrypted) {
        FUndecrypted = undecrypted;
        QMetaObject::invokeMethod(this, [this] { Closed(); }, Qt::QueuedConnection);
        return;
    }
    // An answer without a length ends with its connection; any other stage,
    // a line begun included, is one the server broke off.
    if (FStage == Stage::Body && (FLength < 0 || FLeft == 0))
        Finish();
    else
        Fail(RemoteHostClosedError, ClosedEarly());
}

bool HttpWireReply::Held() const
{
    return FReadLimit > 0 && FBuffer.size() >= FReadLimit;
}

// The stage is Done and the socket dropped before the signals go out, so a handler that turns the
// event loop brings in no more of the answer. The error is set before finished, whose handlers
// look for it. Bytes already in FBuffer stay readable.
void HttpWireReply::Fail(NetworkError Code, const QString &Message)
{
    if (isFinished())
        return;
    FStage = Stage::Done;
    FSilence.stop();
    if (FSocket)
        FSocket->abort();
    setError(Code, Message);
    Q_EMIT errorOccurred(Code);
    setFinished(true);
    Q_EMIT finished();
}

void HttpWireReply::Finish()
{
    if (isFinished())
        return;
    // A status of 400 or more becomes an error only here, once the answer is complete, so its body
    // has still reached the caller.
    if (FStatus >= 400) {
        Fail(StatusError(FStatus), QStringLiteral("Error transferring %1 - server replied: %2")
                                       .arg(url().toString(), FReason));
        return;
    }
    FStage = Stage::Done;
    FSilence.stop();
    FSocket->abort();
    setFinished(true);
    Q_EMIT finished();
}

void HttpWireReply::abort()
{
    Fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 HttpWireReply::bytesAvailable() const
{
    // QIODevice may hold bytes of its own, and an override has to add them to its count.
    return FBuffer.size() + QNetworkReply::bytesAvailable();
}

void HttpWireReply::setReadBufferSize(qint64 Size)
{
    QNetworkReply::setReadBufferSize(Size);
    FReadLimit = Size;
}

// Gives -1 at the end of a finished reply but 0 while more may come, which QIODevice takes as no
// data yet. Under a read limit it also resumes reading, through a queued call, so that readyRead
// is not emitted from inside the caller's own read.
qint64 HttpWireReply::readData(char *Data, qint64 MaxSize)
{
    const qint64 count = std::min<qint64>(MaxSize, FBuffer.size());
    if (count == 0)
        return isFinished() ? -1 : 0;
    std::memcpy(Data, FBuffer.constData(), size_t(count));
    FBuffer.remove(0, count);
    // Reading stopped at the caller's bound goes on once there is room.
    if (FReadLimit > 0 && !isFinished())
        QMetaObject::invokeMethod(this, [this] { FClosed ? Closed() : Receive(); }, Qt::QueuedConnection);
    return count;
}

QNetworkReply *HttpWireManager::createRequest(Operation Op, const QNetworkRequest &Request, QIODevice *Body)
{
    const QString scheme = Request.url().scheme().toLower();
    const bool wire = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                      && (Op == HeadOperation || Op == GetOperation || Op == PostOperation);
    // Other schemes and verbs keep Qt's own handling.
    if (!wire)
        return QNetworkAccessManager::createRequest(Op, Request, Body);
    // The manager is the parent, so a reply that nobody deletes goes with it.
    return new HttpWireReply(Op, Request, Body, proxy(), this);
}
