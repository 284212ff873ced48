/*
 * Posts forms to an order server as multipart requests over one reused HTTP exchange, and decides
 * which outcomes are returned and which are raised.
 */
#include "server/order_server_client.h"

#include "data/network/form_parts.h"
#include "platform/errors.h"

#include <QHttpMultiPart>

OrderServerClient::OrderServerClient()
{
    FHttp.SetUserAgent(QStringLiteral("Brelmox"));
}

HttpAnswer OrderServerClient::Post(const QString &Host, const OrderServerForm &Form, const OrderServerLimit &Limit,
                                   QIODevice *Sink)
{
    const auto fill = [&Form](QHttpMultiPart &Parts) {
        for (const OrderServerField &field : Form) {
            // A file field takes this path whatever its Binary flag says.
            if (field.File) {
                AddFormFilePart(Parts, field.Name, field.Value);
                continue;
            }
            QHttpPart part = FormTextPart(field.Name, field.Value);
            if (field.Binary)
                part.setRawHeader("Content-Transfer-Encoding", "binary");
            Parts.append(part);
        }
    };
    // The exchange outlives the call, so the limits are set for each request and none carries over
    // from the one before.
    FHttp.SetTimeout(Limit.Timeout);
    FHttp.SetTotalTimeout(Limit.Timeout);
    FHttp.SetMaxBytes(Limit.MaxAnswerBytes);
    const HttpAnswer answer = FHttp.Post(QUrl(OrderServerUrl(Host)), fill, Sink);
    // An answer broken off at its bound was refused as one past the bounds
    // of XML is: the server itself is there.
    if (answer.Cut)
        throw EConvertError(QStringLiteral("%s"), {answer.Error});
    // Status 0 means no HTTP answer came. Without a sink an error status such as 404 is returned
    // for the caller to judge; with one it raises.
    if (!answer.Ok() && (answer.Status == 0 || Sink))
        throw Exception(QStringLiteral("%s"), {answer.Error});
    return answer;
}
