#include "data/network/http_exchange.h"

#include "data/network/network_proxy.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/errors.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

HttpExchange::HttpExchange()
{
    FManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void HttpExchange::SetProxy(const ProxyParams &Proxy)
{
    FManager.setProxy(NetworkProxy(Proxy));
}

HttpAnswer HttpExchange::Head(const QUrl &Url)
{
    return Send(Verb::Head, Url, nullptr, nullptr);
}

HttpAnswer HttpExchange::Get(const QUrl &Url, QIODevice *Sink)
{
    return Send(Verb::Get, Url, nullptr, Sink);
}

HttpAnswer HttpExchange::Post(const QUrl &Url, QHttpMultiPart &Form)
{
    return Send(Verb::Post, Url, &Form, nullptr);
}

HttpAnswer HttpExchange::Send(Verb Kind, const QUrl &Url, QHttpMultiPart *Form, QIODevice *Sink)
{
    QNetworkRequest request(Url);
    if (!FUserAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    if (FTimeout > 0)
        request.setTransferTimeout(FTimeout);
    QNetworkReply *reply = Kind == Verb::Head  ? FManager.head(request)
                           : Kind == Verb::Get ? FManager.get(request)
                                               : FManager.post(request, Form);
    HttpAnswer answer;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this](qint64 received, qint64 total) {
        if (Progress)
            Progress(received, total);
    });
    if (Sink) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&answer, reply, Sink] {
            const QByteArray chunk = reply->readAll();
            if (answer.Error.isEmpty() && Sink->write(chunk) != chunk.size())
                answer.Error = Sink->errorString();
        });
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader); length.isValid())
        answer.Length = length.toLongLong();
    const QString disposition = QString::fromUtf8(reply->rawHeader("Content-Disposition"));
    const qsizetype equals = disposition.indexOf(QLatin1Char('='));
    if (equals >= 0)
        answer.Disposition = disposition.mid(equals + 1);
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's messages quote the whole address, account included.
        QString text = reply->errorString();
        for (const QUrl::FormattingOptions form : {QUrl::FormattingOptions(QUrl::FullyEncoded),
                                                   QUrl::FormattingOptions(QUrl::PrettyDecoded)})
            text.replace(Url.toString(form), UrlForMessages(Url));
        answer.Error = text;
    } else if (Sink) {
        const QByteArray rest = reply->readAll();
        if (answer.Error.isEmpty() && Sink->write(rest) != rest.size())
            answer.Error = Sink->errorString();
    } else if (Kind != Verb::Head) {
        answer.Body = reply->readAll();
    }
    reply->deleteLater();
    return answer;
}

QString UrlForMessages(const QUrl &Url)
{
    return Url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

QString WithHttpScheme(const QString &Address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(Address).hasMatch() ? Address : QStringLiteral("http://") + Address;
}

void LoadReplyDocument(TECXMLParser &Document, const QByteArray &Body, const XMLTextBounds &Bounds)
{
    // The reader takes text without a byte order mark as the ANSI code page;
    // the services answer UTF-8 unless their declaration says otherwise.
    static const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray declaration = Body.left(Body.indexOf("?>") + 1).toLower();
    const bool ansi = declaration.startsWith("<?xml") && declaration.contains("1251");
    if (!XMLTextWithin(Body, Bounds))
        throw EConvertError(QStringLiteral("{Ответ сервера слишком велик}"));
    Document.LoadFromBytes(Body.startsWith(bom) || ansi ? Body : bom + Body);
}

QString ReplyElement(const QByteArray &Body, const QString &Name)
{
    TECXMLParser document;
    LoadReplyDocument(document, Body);
    TXMLItem *root = document.Root();
    if (TXMLItem::SameTextUpper(root->Name(), Name))
        return root->Text();
    const int index = root->IndexOfName(Name);
    return index >= 0 ? root->SubItems(index)->Text() : QString();
}
