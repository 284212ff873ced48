/*
 * Builds SOAP requests for an outside SMS gateway, posts them through a shared HTTP client and
 * turns the answers into lists of strings. A call passes from the service's public methods to
 * Call, which wraps the parameters in an envelope, sends it and hands the reply to
 * SmsGatewayValues. That function lets ReadAnswer walk the XML and then decides between values and
 * an exception. The session lives in the client's cookies, not in the service object, so Auth and
 * the sends that depend on it must use the same client.
 */
#include "reports/network/sms_gateway.h"

#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "reports/network/script_http_client.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Used both to write the envelope and to recognise a Fault element in an answer.
const QString SoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Gives the UTF-8 bytes of one request: Envelope, Body, the operation, then one text child for
// each parameter in the order of the list. The writer escapes the values, so callers pass plain
// text.
QByteArray Envelope(const QString &Namespace, const QString &Operation,
                    const QList<std::pair<QString, QString>> &Parameters)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    // Declared ahead of the first element, so that Envelope and Body take the prefix soap.
    xml.writeNamespace(SoapNamespace, QStringLiteral("soap"));
    xml.writeStartElement(SoapNamespace, QStringLiteral("Envelope"));
    xml.writeStartElement(SoapNamespace, QStringLiteral("Body"));
    // Makes the operation and its parameters unprefixed elements of the gateway's namespace.
    xml.writeDefaultNamespace(Namespace);
    xml.writeStartElement(Namespace, Operation);
    for (const auto &[name, value] : Parameters)
        xml.writeTextElement(Namespace, name, value);
    // Closes the operation, Body and Envelope, which are still open here.
    xml.writeEndDocument();
    return body;
}

// What an answer holds: a fault's text, or the texts under the result element.
struct SoapAnswer {
    bool Fault = false;
    // Kept apart from Values, so that a result element with no items differs from an answer
    // without a result.
    bool HasResult = false;
    QString FaultText;
    QStringList Values;
};

// Walks the answer once, counting element depth. With Result at depth 4, only elements named Item
// at depth 5 are taken; deeper ones of the same name are passed over.
SoapAnswer ReadAnswer(const QByteArray &Body, const QString &Result, const QString &Item)
{
    SoapAnswer answer;
    QXmlStreamReader xml(Body);
    int resultDepth = -1;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Leaving the result element drops the depth below resultDepth and ends the
            // collecting: 4 becomes 3. The end of a child only brings 5 back to 4, so collecting
            // goes on.
            if (--depth < resultDepth)
                resultDepth = -1;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.name();
        if (name == QLatin1String("Fault") && xml.namespaceUri() == SoapNamespace)
            answer.Fault = true;
        else if (answer.Fault && name == QLatin1String("faultstring")) {
            answer.FaultText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // readElementText has consumed the end tag, which the EndElement branch will therefore
            // not see; the depth is taken back here, as after the other two such reads.
            --depth;
        } else if (resultDepth < 0 && name == Result) {
            answer.HasResult = true;
            if (Item.isEmpty()) {
                answer.Values << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else {
                resultDepth = depth;
            }
        } else if (resultDepth >= 0 && depth == resultDepth + 1 && name == Item) {
            answer.Values << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth;
        }
    }
    // A parse error counts only when neither a fault nor a result was met before it.
    if (xml.hasError() && !answer.Fault && !answer.HasResult)
        throw Exception(QStringLiteral("{Неверный ответ SMS-шлюза: %s}"), {xml.errorString()});
    return answer;
}

// The trimmed text of a named child, or an empty string when there is none, which the service's
// constructor then refuses.
QString GatewayItem(TXMLItem *Gateway, const char *Name)
{
    const int index = Gateway->IndexOfName(QLatin1String(Name));
    return index < 0 ? QString() : Gateway->SubItems(index)->Text().trimmed();
}

} // namespace

// Both strings come back empty without a data module or an SmsGateway item.
SmsGatewayAddress ConfiguredSmsGateway()
{
    if (!DM)
        return {};
    TXMLItem *root = DM->GlobalConfigDoc().Root();
    const int index = root->IndexOfName(QStringLiteral("SmsGateway"));
    if (index < 0)
        return {};
    TXMLItem *gateway = root->SubItems(index);
    return {GatewayItem(gateway, "Namespace"), GatewayItem(gateway, "Endpoint")};
}

// Keeps a reference to the client, which must outlive the service.
SmsGatewayService::SmsGatewayService(ScriptHttpClient &Client, SmsGatewayAddress Address)
    : FClient(Client)
    , FAddress(std::move(Address))
{
    if (FAddress.Namespace.isEmpty() || FAddress.Endpoint.isEmpty())
        throw Exception(QStringLiteral("{Не заданы адреса SMS-шлюза в настройках}"));
}

// Without an item name Call yields the result element's own text as a single value.
QString SmsGatewayService::Auth(const QString &Login, const QString &Password)
{
    return Call(QStringLiteral("Auth"), {{QStringLiteral("login"), Login}, {QStringLiteral("password"), Password}},
                QString())
        .value(0);
}

QStringList SmsGatewayService::SendSMS(const QString &Sender, const QString &Destination, const QString &Text,
                                       const QString &Wappush)
{
    return Call(QStringLiteral("SendSMS"),
                {{QStringLiteral("sender"), Sender},
                 {QStringLiteral("destination"), Destination},
                 {QStringLiteral("text"), Text},
                 {QStringLiteral("wappush"), Wappush}},
                QStringLiteral("ResultArray"));
}

QStringList SmsGatewayService::Call(const QString &Operation, const QList<std::pair<QString, QString>> &Parameters,
                                    const QString &Item)
{
    // The SOAPAction value carries its own double quotes: namespace N and operation Auth give
    // "N/Auth", quotes included.
    const QByteArray action = '"' + (FAddress.Namespace + u'/' + Operation).toUtf8() + '"';
    // Applied before each call, so a changed proxy setting takes effect on the next one.
    FClient.ApplyUserProxy();
    const ScriptHttpReply reply =
        FClient.Post(QUrl(FAddress.Endpoint), Envelope(FAddress.Namespace, Operation, Parameters),
                     {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", action}});
    return SmsGatewayValues(reply, Operation, Item);
}

QStringList SmsGatewayValues(const ScriptHttpReply &Reply, const QString &Operation, const QString &Item)
{
    const ScriptHttpReply &reply = Reply;
    const SoapAnswer answer = ReadAnswer(reply.Body, Operation + QStringLiteral("Result"), Item);
    // Tested before the status, because SOAP faults usually arrive with status 500 and the
    // gateway's own text says more than the number.
    if (answer.Fault)
        throw Exception(QStringLiteral("{SMS-шлюз отказал: %s}"), {answer.FaultText});
    // An answer of status 200 without the result element ends here too, reported as "HTTP 200".
    if (reply.Status >= 400 || !answer.HasResult)
        throw Exception(QStringLiteral("{Неверный ответ SMS-шлюза: %s}"),
                        {QStringLiteral("HTTP %1").arg(reply.Status)});
    return answer.Values;
}

QStringList TurboSMS_SendSMS(ScriptHttpClient &Client, const SmsGatewayAddress &Address, const QString &Login,
                             const QString &Password, const QString &Sender, const QString &Destination,
                             const QString &Text, const QString &Wappush)
{
    // The two service objects are separate, but the session cookie stays in Client. An exception
    // from Auth leaves before anything is sent.
    SmsGatewayService(Client, Address).Auth(Login, Password);
    return SmsGatewayService(Client, Address).SendSMS(Sender, Destination, Text, Wappush);
}
