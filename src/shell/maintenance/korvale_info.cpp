/*
 * Posts the installation's description from a worker thread and loads the reply into a document
 * that belongs to the main thread. StartKorvaleInfo reads the module and the proxy settings first,
 * so the thread works only on finished values. Execute takes the session's marker, posts, and
 * hands a good answer to SIMThread, which crosses back to the main thread.
 */
#include "shell/maintenance/korvale_info.h"

#include "shell/maintenance/install_info.h"
#include "shell/session_marker.h"

#include "data/network/http_exchange.h"
#include "data/settings/maintenance_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QHttpMultiPart>

TKorvaleInfo::TKorvaleInfo(QByteArray Request, const ProxyParams &Proxy, QString Service, TECXMLParser *InfoReplyDoc)
    : FRequest(std::move(Request))
    , FProxy(Proxy)
    , FService(std::move(Service))
    , FInfoReplyDoc(InfoReplyDoc)
{
}

QByteArray TKorvaleInfo::BuildRequest(TBRSRV &Module)
{
    TECXMLParser request;
    request.Root()->SetName(QStringLiteral("BrelmoxRequest"));
    request.Root()->NamedItem(QStringLiteral("Action"))->SetText(QStringLiteral("GetInfo35"));
    FillInstallInfoXML(*request.Root()->NamedItem(QStringLiteral("BrelmoxData")), Module);
    return request.SaveToBytes();
}

QString TKorvaleInfo::SessionMarker()
{
    return SessionMarkerPath(QStringLiteral("Brelmox.KorvaleInfo"));
}

void TKorvaleInfo::Execute()
{
    // The marker is made before the post, so a request that fails still uses up this session's
    // single attempt.
    if (!CreateSessionMarker(QStringLiteral("Brelmox.KorvaleInfo")))
        return;
    try {
        const auto fill = [this](QHttpMultiPart &Form) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"request\""));
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
            part.setRawHeader("Content-Transfer-Encoding", "binary");
            part.setBody(FRequest);
            Form.append(part);
        };
        HttpExchange client;
        client.SetUserAgent(QStringLiteral("Brelmox"));
        client.SetProxy(FProxy);
        const HttpAnswer answer = client.Post(QUrl(WithHttpScheme(FService) + QStringLiteral("/xml-gi35/")), fill);
        if (answer.Ok())
            SIMThread(answer.Body);
    } catch (const Exception &) {
        // Nothing is shown and nothing retried in this session.
    }
}

void TKorvaleInfo::SIMThread(const QByteArray &Answer)
{
    // The blocking connection holds this thread until the main thread has run the functor, which
    // keeps the captured this alive. The main thread must go on handling events meanwhile: if it
    // waited for this thread instead, neither could continue.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, Answer] {
            // Tested right before use, since the QPointer turns null when the document is
            // destroyed while the request is under way.
            if (!FInfoReplyDoc)
                return;
            // An exception must not escape from the functor into Qt's event loop, so a reply that
            // cannot be loaded ends here.
            try {
                LoadReplyDocument(*FInfoReplyDoc, Answer);
            } catch (const Exception &) {
            }
        },
        Qt::BlockingQueuedConnection);
}

void StartKorvaleInfo(TBRSRV &Module, TECXMLParser *InfoReplyDoc)
{
    const QString service = InfoServiceAddress();
    if (SkipUnconfiguredService(service, MakerServiceSetting::InfoService))
        return;
    ProxyParams proxy;
    ApplyProxySettings(Module, proxy);
    auto *thread = new TKorvaleInfo(TKorvaleInfo::BuildRequest(Module), proxy, service, InfoReplyDoc);
    // Connected before start, so that even a thread ending at once on an existing marker is freed.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
