/*
 * Sends readiness data to web endpoints as multipart forms, and text to a fiscal-printer server
 * over a plain socket. The posting functions build their fields with the small helpers at the top
 * and pass the form to Send, which sets the user's proxy, posts through the ScriptHttpClient and
 * returns the decoded answer. Host and account come from a ReadyEndpoint, which UserReadyEndpoint
 * reads from the user configuration. The socket function shares nothing with the posts but the
 * text encoding; it uses neither the client nor the proxy.
 */
#include "reports/network/ready_posts.h"

#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/ansi_code_page.h"
#include "platform/errors.h"
#include "reports/network/script_http_client.h"

#include <QHttpMultiPart>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace {

// In milliseconds, applied to each single wait on the socket and not to the whole exchange.
constexpr int SocketTimeout = 60000;

QHttpPart FormField(const QString &Name, const QByteArray &Value, const QByteArray &ContentType,
                    bool Binary = false, const QString &FileName = QString())
{
    QHttpPart part;
    QByteArray disposition = "form-data; name=\"" + Name.toUtf8() + '"';
    if (!FileName.isEmpty())
        disposition += "; filename=\"" + FileName.toUtf8() + '"';
    part.setRawHeader("Content-Disposition", disposition);
    part.setRawHeader("Content-Type", ContentType);
    if (Binary)
        part.setRawHeader("Content-Transfer-Encoding", "binary");
    part.setBody(Value);
    return part;
}

QHttpPart TextField(const QString &Name, const QString &Value)
{
    return FormField(Name, Value.toUtf8(), "text/plain; charset=utf-8");
}

QHttpPart AnsiField(const QString &Name, const QString &Value)
{
    return FormField(Name, TextToAnsi(Value), "text/plain; charset=windows-1251", true);
}

// Compression comes before Base64, so a receiver has to decode first and then inflate.
QHttpPart PackedField(const QString &Name, const QByteArray &Value)
{
    return FormField(Name, CompressBytes(Value).toBase64(), "text/plain", true);
}

// The proxy is set again before each post, so a setting changed in between counts for the next
// one.
QString Send(ScriptHttpClient &Client, const QUrl &Url, QHttpMultiPart &Form)
{
    Client.ApplyUserProxy();
    return Client.PostForm(Url, Form).Text();
}

// A post without a host would go to "http://" and fail with a riddle; the
// user is told where the host is set instead.
QUrl HttpAddress(const QString &Host, const QString &Path = QString())
{
    if (Host.trimmed().isEmpty())
        throw Exception(QStringLiteral("{Не задан сайт для выгрузки готовности (поле «Сайт» в настройках пользователя)}"));
    return QUrl(QStringLiteral("http://") + Host + Path, QUrl::TolerantMode);
}

QString PostReadyText(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, const QUrl &Url, const QString &S)
{
    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    form.append(TextField(QStringLiteral("usr"), Endpoint.User));
    form.append(TextField(QStringLiteral("psw"), Endpoint.Password));
    form.append(AnsiField(QStringLiteral("s"), S));
    form.append(TextField(QStringLiteral("a"), QStringLiteral("put")));
    return Send(Client, Url, form);
}

// A missing item reads as an empty string, the same as an item with empty text.
QString ItemText(TXMLItem *Parent, const char *Name)
{
    const int index = Parent->IndexOfName(QLatin1String(Name));
    return index < 0 ? QString() : Parent->SubItems(index)->Text();
}

} // namespace

ReadyEndpoint UserReadyEndpoint()
{
    if (!DM)
        return {};
    TXMLItem *root = DM->UserConfigDoc().Root();
    const int index = root->IndexOfName(QStringLiteral("Ready"));
    // A configuration without "Ready" gives three empty strings instead of an error; the missing
    // host is reported only when HttpAddress is asked for an address.
    if (index < 0)
        return {};
    TXMLItem *ready = root->SubItems(index);
    return {ItemText(ready, "Host"), ItemText(ready, "User"), ItemText(ready, "Password")};
}

QString HttpPut(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, QString Host, QString User, QString Password,
                const QString &Action, const QByteArray &Data)
{
    if (Host.isEmpty())
        Host = Endpoint.Host;
    // User and password are replaced as a pair: a password given without a user is dropped, while
    // a given user keeps its password even if that is empty.
    if (User.isEmpty()) {
        User = Endpoint.User;
        Password = Endpoint.Password;
    }
    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    form.append(TextField(QStringLiteral("usr"), User));
    form.append(TextField(QStringLiteral("psw"), Password));
    form.append(FormField(QStringLiteral("s"), Data, "application/octet-stream", true, QStringLiteral("s")));
    form.append(FormField(QStringLiteral("a"), Action.toUtf8(), "application/octet-stream", true));
    return Send(Client, HttpAddress(Host), form);
}

QString StoreReadyDataToSite(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, const QString &S)
{
    return PostReadyText(Client, Endpoint, HttpAddress(Endpoint.Host), S);
}

QString StoreReadyList(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, QStringList &List)
{
    // Each line gets a line break, the last one too: "a" and "b" are sent as "a\r\nb\r\n", and an
    // empty list as an empty field.
    QString text;
    for (const QString &line : List)
        text += line + QStringLiteral("\r\n");
    const QString answer =
        PostReadyText(Client, Endpoint, HttpAddress(Endpoint.Host, QStringLiteral("/ready.php")), text);
    // "\r\n" has to stand first, or a Windows line break would count as two breaks and put an
    // empty line between the others.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // Reached only after a successful post, so List keeps its old lines when the post raises. An
    // answer "x\r\ny\r\n" splits into "x", "y" and an empty end, which is removed; an empty answer
    // leaves an empty list.
    List = answer.split(lineBreak);
    if (!List.isEmpty() && List.last().isEmpty())
        List.removeLast();
    return answer;
}

QString PostData(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, const QString &Url, const QString &Data,
                 const QByteArray *Stream)
{
    // The upper-case copy serves only the search; the address is posted in its own spelling. It
    // must be complete with its scheme, since HttpAddress is not used here.
    const QString upper = Url.toUpper();
    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    if (!upper.contains(QLatin1String("USER=")))
        form.append(TextField(QStringLiteral("user"), Endpoint.User));
    if (!upper.contains(QLatin1String("PSW=")))
        form.append(TextField(QStringLiteral("psw"), Endpoint.Password));
    form.append(PackedField(QStringLiteral("data"), Data.toUtf8()));
    // Only a null Stream omits the field; an empty one still sends "data_pdf".
    if (Stream)
        form.append(PackedField(QStringLiteral("data_pdf"), *Stream));
    return Send(Client, QUrl(Url, QUrl::TolerantMode), form);
}

void SendBufferToFPServer(const QString &Address, quint16 Port, const QString &Buffer)
{
    QTcpSocket socket;
    socket.connectToHost(Address, Port);
    if (!socket.waitForConnected(SocketTimeout))
        throw Exception(QStringLiteral("{Нет связи с сервером фискального принтера %s: %s}"),
                        {Address + u':' + QString::number(Port), socket.errorString()});
    const QByteArray bytes = TextToAnsi(Buffer) + '\0';
    // write only fills the socket's buffer. The loop waits until the buffer is empty, and a wait
    // that times out or fails ends it with sent false, which raises below.
    bool sent = socket.write(bytes) == bytes.size();
    while (sent && socket.bytesToWrite() > 0)
        sent = socket.waitForBytesWritten(SocketTimeout);
    if (!sent)
        throw Exception(QStringLiteral("{Ошибка передачи на сервер фискального принтера %s: %s}"),
                        {Address + u':' + QString::number(Port), socket.errorString()});
    socket.disconnectFromHost();
    // The socket may already be closed here, and waiting is only valid while it is not. The result
    // is not checked, as the data has been handed over by then.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(SocketTimeout);
}
