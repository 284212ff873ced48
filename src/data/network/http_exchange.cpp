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
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 ReadAhead = qint64(1) << 20;
// Enough for a service that moved and then went over to https; a loop of
// redirects ends here.
constexpr int MaxRedirects = 5;

// A redirect keeps its request's verb and form, so a post that is told to
// fetch another page (303) is not sent on; none leaves https. A form, which
// carries the account, goes to no other server: only to its own host and
// port, or to that host's https.
bool MayFollow(int Status, bool Posted, const QUrl &From, const QUrl &To)
{
    const bool kept = Status == 301 || Status == 302 || Status == 307 || Status == 308;
    if (!kept && !(Status == 303 && !Posted))
        return false;
    const QString from = From.scheme().toLower();
    const QString to = To.scheme().toLower();
    const bool upgrade = from == QLatin1String("http") && to == QLatin1String("https");
    if (from != to && !upgrade)
        return false;
    if (!Posted)
        return true;
    constexpr int httpsPort = 443;
    const int defaultPort = from == QLatin1String("https") ? httpsPort : 80;
    return From.host().compare(To.host(), Qt::CaseInsensitive) == 0
           && (upgrade ? To.port(httpsPort) == httpsPort : To.port(defaultPort) == From.port(defaultPort));
}

} // namespace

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

HttpAnswer HttpExchange::Post(const QUrl &Url, const FormFiller &Fill, QIODevice *Sink)
{
    return Send(Verb::Post, Url, &Fill, Sink);
}

HttpAnswer HttpExchange::Send(Verb Kind, const QUrl &Url, const FormFiller *Fill, QIODevice *Sink)
{
    const QDeadlineTimer deadline(FTotalTimeout > 0 ? qint64(FTotalTimeout) : qint64(-1));
    QUrl url = Url;
    for (int redirects = 0;; ++redirects) {
        QUrl target;
        HttpAnswer answer = Transfer(Kind, url, Fill, Sink, deadline, target);
        if (target.isEmpty())
            return answer;
        QString refusal;
        if (redirects == MaxRedirects)
            refusal = QStringLiteral("{Слишком много перенаправлений (%s): %s}");
        else if (!MayFollow(answer.Status, Kind == Verb::Post, url, target))
            refusal = QStringLiteral("{Перенаправление не выполнено (%s): %s}");
        if (!refusal.isEmpty()) {
            answer.Cut = true;
            answer.Body = QByteArray();
            answer.Error = FillPlaceholders(Exception::Translate(refusal),
                                            {QString::number(answer.Status), UrlForMessages(target)});
            return answer;
        }
        url = target;
    }
}

HttpAnswer HttpExchange::Transfer(Verb Kind, const QUrl &Url, const FormFiller *Fill, QIODevice *Sink,
                                  const QDeadlineTimer &Deadline, QUrl &Redirect)
{
    QNetworkRequest request(Url);
    if (!FUserAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    if (FTimeout > 0)
        request.setTransferTimeout(FTimeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nullptr;
    if (Kind == Verb::Post) {
        // The form goes with its reply, which reads it as the request is sent.
        auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        (*Fill)(*form);
        reply = FManager.post(request, form.get());
        form.release()->setParent(reply);
    } else {
        reply = Kind == Verb::Head ? FManager.head(request) : FManager.get(request);
    }
    // Nothing of the reply is left after this call to read its form or
    // deliver its events.
    const std::unique_ptr<QNetworkReply> owner(reply);
    // The reply reads no further ahead than this, so that what it holds for
    // the handlers below stays small however fast the answer comes.
    if (FMaxBytes > 0)
        reply->setReadBufferSize(std::min(FMaxBytes, ReadAhead));
    HttpAnswer answer;
    // The handlers hold this call's locals: they go with it.
    QObject handlers;
    const auto cut = [&answer, reply](const QString &Message) {
        if (answer.Cut)
            return;
        answer.Cut = true;
        answer.Error = Message;
        reply->abort();
    };
    const qint64 maxBytes = FMaxBytes;
    const auto tooLarge = [] { return Exception::Translate(QStringLiteral("{Ответ сервера слишком велик}")); };
    // A redirect's own body is counted against the bound but kept nowhere.
    bool redirecting = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &handlers, [this](qint64 received, qint64 total) {
        if (Progress)
            Progress(received, total);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &handlers,
                     [&answer, &redirecting, reply, Sink, maxBytes, &cut, &tooLarge] {
        redirecting = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes <= 0 || !length.isValid())
            return;
        // Past the bound it is refused before a byte of it is read; within
        // it, its room is taken at once.
        if (length.toLongLong() > maxBytes)
            cut(tooLarge());
        else if (!Sink && !redirecting)
            answer.Body.reserve(qsizetype(length.toLongLong()));
    });
    // Read as it arrives, so that neither the body nor the reply's own buffer
    // grows past the bound before it is checked.
    qint64 received = 0;
    const auto take = [&answer, &received, &redirecting, reply, Sink, maxBytes, &cut, &tooLarge] {
        if (answer.Cut)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (maxBytes > 0 && received > maxBytes)
            cut(tooLarge());
        else if (redirecting)
            return;
        else if (!Sink)
            answer.Body += chunk;
        else if (answer.Error.isEmpty() && Sink->write(chunk) != chunk.size())
            answer.Error = Sink->errorString();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &handlers, take);
    QTimer total;
    if (!Deadline.isForever()) {
        total.setSingleShot(true);
        QObject::connect(&total, &QTimer::timeout, &handlers, [&cut, this] {
            cut(FillPlaceholders(Exception::Translate(QStringLiteral("{Сервер не ответил за %s с}")),
                                 {QString::number(double(FTotalTimeout) / 1000.0)}));
        });
        total.start(int(std::max<qint64>(Deadline.remainingTime(), 0)));
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ended before the reply: the program is told to end (SIGTERM,
    // its window closed), which ends every loop and each one after at once.
    if (!reply->isFinished())
        cut(Exception::Translate(QStringLiteral("{Запрос прерван: программа завершается}")));
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader); length.isValid())
        answer.Length = length.toLongLong();
    const QString disposition = QString::fromUtf8(reply->rawHeader("Content-Disposition"));
    const qsizetype equals = disposition.indexOf(QLatin1Char('='));
    if (equals >= 0)
        answer.Disposition = disposition.mid(equals + 1);
    if (answer.Cut) {
        answer.Body = QByteArray();
    } else if (reply->error() != QNetworkReply::NoError) {
        // Qt's messages quote the whole address, account included.
        QString text = reply->errorString();
        for (const QUrl::FormattingOptions form : {QUrl::FormattingOptions(QUrl::FullyEncoded),
                                                   QUrl::FormattingOptions(QUrl::PrettyDecoded)})
            text.replace(Url.toString(form), UrlForMessages(Url));
        answer.Error = text;
        answer.Body = QByteArray();
        // An answer broken off before its end has no status to go by.
        if (answer.Status < 400)
            answer.Status = 0;
    } else {
        take();
        if (redirecting)
            Redirect = Url.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    }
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
