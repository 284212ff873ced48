#pragma once

#include "common/loopback_servers.h"

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

class TECXMLParser;
struct OrderServerPorts;

// The text fields of a recorded form by name.
QMap<QString, QString> FormFields(const HttpRequest &Request);

// An order server on loopback that keeps listing its orders until their
// results come, and answers the other actions from what the test set.
// Every request is noted in the shared journal as slot + ":" + action.
class FakeOrderServer {
public:
    FakeOrderServer(int Slot, QStringList &Journal);
    QString Host() const { return FServer->Address(); }
    QList<HttpRequest> Requests(const QString &Action) const;

    QStringList Orders;
    QStringList Barcodes;
    int ListStatus = 200;
    QString UpdTime;
    QMap<QString, QByteArray> OrderInfo;   // offer_get_info_in answers by GUID
    QMap<QString, QByteArray> BarcodeInfo; // barcode_get_info_in answers by GUID
    QByteArray BaseAnswer;                 // get_base_full
    QString UploadResult = QStringLiteral("ok"); // update_base
    QString UploadErrorDsc;
    // When set, an order is listed again after its result came.
    bool KeepListing = false;
    // Called before each order list is answered.
    std::function<void()> OnList;
    // The result of offer_set_info; any but "ok" leaves the order listed.
    QString SetInfoResult = QStringLiteral("ok");
    // Results that get no answer: a post of offer_set_info for one of these
    // GUIDs calls its function (the test stops the worker there) and leaves
    // the order listed.
    QMap<QString, std::function<void()>> Unanswered;
    // Answers the test writes itself (trickling, endless), by action.
    QMap<QString, std::function<void(QTcpSocket &)>> Writers;
    // Requests of an action sent on through that many redirects (307) before
    // their answer, each to "index.php?hop=" and its number; -1 sends them
    // back where they came from without end.
    QMap<QString, int> Redirects;

private:
    LoopbackHttpServer::Reply Answer(const HttpRequest &Request);

    int FSlot;
    QStringList &FJournal;
    std::unique_ptr<LoopbackHttpServer> FServer;
};

// An answer of offer_get_info_in carrying the order document.
QByteArray OrderInfoAnswer(const QString &BaseMarker, const QString &UsersID, TECXMLParser &Order,
                           const QString &Region = QString());
// An answer with the payload item Name.
QByteArray PayloadAnswer(const QString &Name, const QString &Encoded);

// Loopback ports free at the moment of the call, for one worker's sockets and
// the panel's.
OrderServerPorts FreePorts();

// A server that sends the datagram "1" to a callback port on loopback every
// 5 ms while it lives.
class CallbackFlood {
public:
    explicit CallbackFlood(quint16 Port);

private:
    QUdpSocket FSocket;
    QTimer FTimer;
};

// The moments (ms of the test's clock) at which a server's order lists came,
// one a round when no list holds an order.
class ListMoments {
public:
    explicit ListMoments(FakeOrderServer &Server);
    ~ListMoments();
    qsizetype Size() const { return FMoments.size(); }
    // The shortest time between two lists in a row.
    qint64 ShortestGap() const;

private:
    FakeOrderServer &FServer;
    QElapsedTimer FClock;
    QList<qint64> FMoments;
};
