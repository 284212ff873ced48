/*
 * Answers the worker's HTTP requests on the loopback from fields that a test sets. Answer journals
 * the slot and action, lets a configured redirect go first, and otherwise picks the reply by
 * action. Some requests change the state behind later replies: a confirmed order leaves the list,
 * and barcodes are handed out once. The Journal belongs to the caller and may be shared by several
 * servers, which shows the order of requests across them; it must outlive them.
 */
#include "fake_order_servers.h"

#include "foundation/xml/xml_escape.h"
#include "server/order_server_protocol.h"
#include "server/order_server_worker.h"

#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

// Insert replaces, so of two parts with the same name the later one counts.
QMap<QString, QString> FormFields(const HttpRequest &Request)
{
    QMap<QString, QString> fields;
    for (const FormPart &part : Request.Parts())
        fields.insert(QString::fromUtf8(part.Name()), QString::fromUtf8(part.Body));
    return fields;
}

FakeOrderServer::FakeOrderServer(int Slot, QStringList &Journal)
    : FSlot(Slot)
    , FJournal(Journal)
    , FServer(std::make_unique<LoopbackHttpServer>([this](const HttpRequest &Request) { return Answer(Request); }))
{
}

// An empty Action finds the requests without an action field, since a missing key yields an empty
// string too.
QList<HttpRequest> FakeOrderServer::Requests(const QString &Action) const
{
    QList<HttpRequest> found;
    for (const HttpRequest &request : FServer->Requests) {
        if (FormFields(request).value(QStringLiteral("action")) == Action)
            found << request;
    }
    return found;
}

LoopbackHttpServer::Reply FakeOrderServer::Answer(const HttpRequest &Request)
{
    const QMap<QString, QString> fields = FormFields(Request);
    const QString action = fields.value(QStringLiteral("action"));
    const QString guid = fields.value(QStringLiteral("guid"));
    // Journaled before any redirect is decided, so each hop that reaches this server adds an entry
    // of its own.
    FJournal << QString::number(FSlot) + QLatin1Char(':') + action;
    const auto items = [](const QString &Name, const QStringList &Texts) -> QByteArray {
        QByteArray xml = "<" + Name.toUtf8() + ">";
        for (const QString &text : Texts)
            xml += "<i>" + XMLEscape(text).toUtf8() + "</i>";
        return xml + "</" + Name.toUtf8() + ">";
    };
    LoopbackHttpServer::Reply reply;
    reply.Write = Writers.value(action);
    // A negative count redirects to the same target without end. With 2, the requests without a
    // hop and with hop=1 are redirected and hop=2 gets the real answer. Status 307 makes the
    // client repeat the method and body, so the action field arrives again.
    if (const int hops = Redirects.value(action, 0); hops != 0) {
        const int hop = QUrlQuery(QUrl(QString::fromUtf8(Request.Target))).queryItemValue(QStringLiteral("hop")).toInt();
        const QByteArray next = hops < 0 ? Request.Target : "/index.php?hop=" + QByteArray::number(hop + 1);
        if (hops < 0 || hop < hops) {
            reply.Write = [next](QTcpSocket &Socket) {
                Socket.write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n");
            };
            return reply;
        }
    }
    if (action.isEmpty()) {
        reply.Body = "<r><upd_time>" + UpdTime.toUtf8() + "</upd_time></r>";
    } else if (action == QLatin1String("offer_get_list")) {
        // Runs before the body is built, so a change it makes to Orders or UpdTime shows in this
        // very answer.
        if (OnList)
            OnList();
        reply.Status = ListStatus;
        reply.Body = "<r><result>ok</result><upd_time>" + UpdTime.toUtf8() + "</upd_time>"
                     + items(QStringLiteral("Offers"), Orders) + "</r>";
    } else if (action == QLatin1String("offer_get_info_in")) {
        reply.Body = OrderInfo.value(guid);
    } else if (action == QLatin1String("offer_set_info") && Unanswered.contains(guid)) {
        // This branch has to precede the plain offer_set_info one. The callback runs when the
        // request has arrived, and the writer then sends nothing back.
        Unanswered.value(guid)();
        reply.Write = [](QTcpSocket &) {};
    } else if (action == QLatin1String("offer_set_info")) {
        // With KeepListing set, or a result other than "ok", the order stays and is offered again
        // in the next list.
        if (!KeepListing && SetInfoResult == QLatin1String("ok"))
            Orders.removeAll(guid);
        reply.Body = "<r><result>" + XMLEscape(SetInfoResult).toUtf8() + "</result></r>";
    } else if (action == QLatin1String("barcode_get_list")) {
        reply.Body = "<r><result>ok</result>" + items(QStringLiteral("Barcodes"), Barcodes) + "</r>";
        Barcodes.clear();
    } else if (action == QLatin1String("barcode_get_info_in")) {
        reply.Body = BarcodeInfo.value(guid);
    } else if (action == QLatin1String("barcode_set_info")) {
        reply.Body = "<r><result>ok</result></r>";
    } else if (action == QLatin1String("get_base_full")) {
        reply.Body = BaseAnswer;
    } else if (action == QLatin1String("update_base")) {
        reply.Body = "<r><result>" + XMLEscape(UploadResult).toUtf8() + "</result><error_dsc>"
                     + XMLEscape(UploadErrorDsc).toUtf8() + "</error_dsc></r>";
    }
    return reply;
}

// Only Region is escaped; BaseMarker and UsersID go in as they are, so they must hold no markup.
QByteArray OrderInfoAnswer(const QString &BaseMarker, const QString &UsersID, TECXMLParser &Order,
                           const QString &Region)
{
    return "<r><base_upd_time>" + BaseMarker.toUtf8() + "</base_upd_time><users_id>" + UsersID.toUtf8()
           + "</users_id><Region_Name>" + XMLEscape(Region).toUtf8() + "</Region_Name><data_in>"
           + EncodeDocumentPayload(Order).toUtf8() + "</data_in></r>";
}

QByteArray PayloadAnswer(const QString &Name, const QString &Encoded)
{
    return "<r><" + Name.toUtf8() + ">" + Encoded.toUtf8() + "</" + Name.toUtf8() + "></r>";
}

OrderServerPorts FreePorts()
{
    // All five sockets stay bound until the ports are read, so the system cannot give one port
    // twice; returning releases them for the caller to bind.
    QUdpSocket sockets[5];
    for (QUdpSocket &socket : sockets)
        socket.bind(QHostAddress::LocalHost, 0);
    return {sockets[0].localPort(), sockets[1].localPort(), sockets[2].localPort(), sockets[3].localPort(),
            sockets[4].localPort()};
}

CallbackFlood::CallbackFlood(quint16 Port)
{
    // Sends only while an event loop runs, one datagram about every 5 ms. The lambda keeps this,
    // so the object has to stay where it was built.
    QObject::connect(&FTimer, &QTimer::timeout, &FSocket,
                     [this, Port] { FSocket.writeDatagram("1", QHostAddress::LocalHost, Port); });
    FTimer.start(5);
}

ListMoments::ListMoments(FakeOrderServer &Server)
    : FServer(Server)
{
    FClock.start();
    // OnList holds a single callback, so this replaces one set earlier, and the destructor clears
    // it instead of restoring that one.
    FServer.OnList = [this] { FMoments << FClock.elapsed(); };
}

ListMoments::~ListMoments()
{
    // The callback refers to this object, so it must go before the object does; the server has to
    // live longer.
    FServer.OnList = nullptr;
}

qint64 ListMoments::ShortestGap() const
{
    // Moments 0, 40 and 65 give gaps of 40 and 25, hence 25. With fewer than two moments the
    // maximum is returned, which passes any lower bound, so a caller should also know that lists
    // were asked.
    qint64 shortest = std::numeric_limits<qint64>::max();
    for (qsizetype i = 1; i < FMoments.size(); ++i)
        shortest = std::min(shortest, FMoments.at(i) - FMoments.at(i - 1));
    return shortest;
}
