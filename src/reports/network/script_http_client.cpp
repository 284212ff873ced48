/*
 * Posts forms or raw bodies over HTTP and waits for the answer, so that callers can use Qt's
 * asynchronous network classes like a plain function call. PostForm and Post both go through Send,
 * which returns status, body and content type as a ScriptHttpReply; its Text decodes the body when
 * asked. The proxy and the cookies belong to the client's network manager and carry over from one
 * request to the next.
 */
#include "reports/network/script_http_client.h"

#include "data/brsrv.h"
#include "data/network/network_proxy.h"
#include "data/settings/proxy_settings.h"
#include "platform/errors.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// In milliseconds.
constexpr int TransferTimeout = 60000;

} // namespace

ScriptHttpClient::ScriptHttpClient()
{
    // Connects directly until SetProxy or ApplyUserProxy is called.
    FManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    FManager.setCookieJar(new QNetworkCookieJar(&FManager));
}

void ScriptHttpClient::SetProxy(const ProxyParams &Proxy)
{
    FManager.setProxy(NetworkProxy(Proxy));
}

// Replaces a proxy set earlier through SetProxy. Without BRSRV the parameters stay at their
// defaults.
void ScriptHttpClient::ApplyUserProxy()
{
    ProxyParams proxy;
    if (BRSRV)
        ApplyProxySettings(*BRSRV, proxy);
    SetProxy(proxy);
}

// Raises for a status of 400 or above, whereas Post hands such an answer back for its caller to
// judge.
ScriptHttpReply ScriptHttpClient::PostForm(const QUrl &Url, QHttpMultiPart &Form)
{
    const ScriptHttpReply reply = Send(Url, &Form, QByteArray(), {});
    if (reply.Status >= 400)
        throw Exception(QStringLiteral("{Сервер ответил ошибкой %s: %s}"),
                        {QString::number(reply.Status), ScriptUrlForMessages(Url)});
    return reply;
}

ScriptHttpReply ScriptHttpClient::Post(const QUrl &Url, const QByteArray &Body,
                                       const QList<std::pair<QByteArray, QByteArray>> &Headers)
{
    return Send(Url, nullptr, Body, Headers);
}

// A non-null Form is posted and Body ignored. The form must live until the reply has finished,
// which the wait below ensures even for one on the caller's stack.
ScriptHttpReply ScriptHttpClient::Send(const QUrl &Url, QHttpMultiPart *Form, const QByteArray &Body,
                                       const QList<std::pair<QByteArray, QByteArray>> &Headers)
{
    QNetworkRequest request(Url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brelmox"));
    request.setRawHeader("Accept", "text/html, */*");
    // A server that stops answering ends the wait instead of the session.
    request.setTransferTimeout(TransferTimeout);
    // Set after the defaults, so a caller's "Accept" replaces the one above.
    for (const auto &[name, value] : Headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = Form ? FManager.post(request, Form) : FManager.post(request, Body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never quit the loop. Clicks and keys are held back
    // during the wait, but timers and other events still run, so other code may be entered
    // meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    ScriptHttpReply answer;
    // Without an HTTP answer the attribute is invalid and toInt gives 0, which the test below
    // relies on.
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.Body = reply->readAll();
    answer.ContentType = reply->rawHeader("Content-Type");
    const QNetworkReply::NetworkError error = reply->error();
    QString message = reply->errorString();
    reply->deleteLater();
    // An error status still is an answer; no answer at all is a failure.
    if (error != QNetworkReply::NoError && answer.Status == 0) {
        // Qt's message may quote the whole address, encoded or decoded; both spellings are
        // replaced by the shortened one.
        for (const QUrl::FormattingOptions form :
             {QUrl::FormattingOptions(QUrl::FullyEncoded), QUrl::FormattingOptions(QUrl::PrettyDecoded)})
            message.replace(Url.toString(form), ScriptUrlForMessages(Url));
        throw Exception(QStringLiteral("{Ошибка обмена с сервером %s: %s}"), {ScriptUrlForMessages(Url), message});
    }
    return answer;
}

// Leaves out the account and the query, since an address may carry a password in either, as "PSW="
// does in PostData.
QString ScriptUrlForMessages(const QUrl &Url)
{
    return Url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

QString ScriptHttpReply::Text() const
{
    // Finds the name with or without quotes: charset="utf-8"; gives utf-8. A missing charset, or
    // one Qt has no decoder for, falls back to UTF-8.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(ContentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(Body);
    }
    return QString::fromUtf8(Body);
}
