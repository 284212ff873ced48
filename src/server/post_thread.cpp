/*
 * Posts one form to one server over HTTP, parses the XML reply and turns its result text into
 * taken or not taken; what raises on the way becomes the logged text.
 */
#include "server/post_thread.h"

#include "server/error_text.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <exception>

TPostThread::TPostThread(QString Server, OrderServerForm Form, const ProxyParams &Proxy, const OrderServerLimit &Limit)
    : FServer(std::move(Server))
    , FDT(std::move(Form))
    , FLimit(Limit)
{
    FIDHttp.SetProxy(Proxy);
}

bool TPostThread::Execute(const std::function<void(const QString &)> &Log)
{
    QString message;
    bool taken = false;
    try {
        const HttpAnswer answer = FIDHttp.Post(FServer, FDT, FLimit);
        TECXMLParser document;
        ParseAnswer(document, answer.Body);
        message = document.Root()->NamedItem(QStringLiteral("result"))->Text();
        // Comes last in the try block, so taken stays false whenever the post, the parsing or the
        // lookup raises.
        taken = IsOkResult(message);
    } catch (const std::exception &error) {
        message = ErrorText(error);
    }
    Log(FServer + QStringLiteral(": ") + message);
    return taken;
}
