#pragma once

#include "data/network/http_exchange.h"
#include "server/delivered_results.h"
#include "server/import_journal.h"
#include "server/order_server_protocol.h"
#include "server/port_mapping.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class OrderServerClient;
class OrderServerSession;
class QTimer;
class QUdpSocket;
class TECXMLParser;
class TPostThread;

// The UDP ports of the worker; tests replace them with free ones.
struct OrderServerPorts {
    quint16 Status = 5220;
    quint16 Callback1 = 5221;
    quint16 Callback2 = 5223;
    quint16 Callback3 = 5222;
    // The port the control panel asks the status from: the worker keeps
    // the panel apart from the other status clients, which a flood of
    // senders may push out.
    quint16 Panel = 5224;
};

struct OrderServerWorkerSetup {
    // The hosts of slot 0 and slot 1.
    QStringList Hosts;
    OrderServerPorts Ports;
    // The gateway for the callback port's mapping; nullptr when none.
    std::function<std::unique_ptr<PortMapping>()> DiscoverGateway;
    // The order-server account as stored: user and scrambled password.
    QString SUser;
    QString SPas;
    OrderServerLimits Limits;
    // The worker's folder, with a trailing separator: the results of answered
    // orders (DeliveredResults), the note of an import under way
    // (ImportJournal) and, in "orders/", the order documents of the round.
    QString ResultsFolder;
};

// What an order server answered to an upload.
struct CatalogueUploadAnswer {
    QString Result;
    QString ErrorDsc;
};

// The request type of this process's requests: 1 for the polling worker, 0
// once the process has made a manual catalogue upload.
int &BMRequestType();

// The order server worker without its window: the polling round, the UDP
// channels and the log. Everything runs on the main thread but the calls to
// the network gateway, which are waited for (in the event loop) only within
// their bound.
class OrderServerWorker : public QObject {
    Q_OBJECT
public:
    // At most this many log lines are kept, newest first.
    static constexpr int MaxLogLines = 1000;
    // At most this many characters of a log line's text are kept.
    static constexpr int MaxLogTextLength = 1000;
    // At most this many characters of a whole line (its time, ": " and the
    // text), as the status clients get it.
    static constexpr int MaxLogLineLength = MaxLogTextLength + 100;
    // At most this many status clients besides the panel get the log lines;
    // the one heard from longest ago makes room for a new one.
    static constexpr int MaxStatusClients = 64;

    OrderServerWorker(OrderServerSession &Session, QTimer &TimerR, OrderServerWorkerSetup Setup,
                      QObject *Parent = nullptr);
    ~OrderServerWorker() override;

    // Opens the sockets, maps the callback port and logs the address.
    void FormCreate();
    // One polling round; TimerR stays stopped while it runs.
    void TimerRTimer();
    void Log(const QString &Text);
    // The six login fields of every request.
    OrderServerLogin InitLoginData() const;
    // The catalogue marker the server of slot 0 or 1 holds, asked with the
    // login fields alone; another slot raises.
    QString GetServerUptTime(int Slot);
    // The catalogue upload to the server of slot 0 or 1 (another slot raises):
    // the catalogue document, built in VX1, and the database copy. The
    // answer "ok" sets the upload mark of the host and marker, any other
    // clears it; errors propagate.
    CatalogueUploadAnswer UploadCatalogue(int Slot, const QString &Marker);
    // The account of the requests: user and scrambled password.
    void SetAccount(const QString &SUser, const QString &SPas);

    int RQ() const { return FRQ; }
    bool SlotActive(int Slot) const { return FSlotActive.at(std::size_t(Slot)); }
    const QString &DeviceID() const { return FDeviceID; }
    int UDPCP() const { return FUDPCP; }
    const QStringList &LogLines() const { return FLogLines; }
    // The callback sockets' ports: the mapped one first, then the fixed ones.
    QList<quint16> CallbackPorts() const;
    // "bmlog" + DeviceID + ".txt" in the data folder's "brelmox_mobile".
    QString LogFileName() const;

    // The catalogue upload to a slot (the next step of the worker); empty,
    // no upload is made.
    std::function<void(int Slot, const QString &Marker)> SendBase;

Q_SIGNALS:
    void LogWritten(const QString &Line);

private:
    struct Round;
    struct StatusClient {
        QHostAddress Address;
        quint16 Port = 0;
    };

    // Raises unless Slot is 0 or 1 and its host is configured.
    void CheckSlot(int Slot) const;
    void AddCatalogueDatabase(OrderServerForm &Form, const QString &Folder);
    void OpenCallbackSocket(QUdpSocket &Socket, quint16 Port);
    void MapCallbackPort();
    void ServeSlot(int Slot);
    void ServeOrders(int Slot);
    void ServeBarcodes(int Slot);
    QStringList AcceptedKeys(const QStringList &Keys);
    void HandleOrder(int Slot, const QString &Guid);
    void ProcessOrder(int Slot, const QString &Guid);
    // Posts the result of the order Slot listed to Servers, slot 0 first,
    // noting each that takes it; returns those that did.
    QList<int> PostResult(int Slot, const QString &Guid, const OrderServerForm &Fields, const QList<int> &Servers);
    bool ReportDelivery(int Slot, bool Taken);
    int LoadOrder(int Slot, const QString &Guid, const QByteArray &Document, const QString &RegionName);
    QString OrderDocumentsFolder() const;
    void TakeBackCutShortImport();
    void TakeBackImport();
    void SelectCatalogue(int Slot, const QString &BaseMarker, const QString &UsersID);
    void DownloadCatalogue(int Slot, const QString &BaseMarker, const QString &CopyName);
    QString ReadMainMarker(bool LogError);
    QString OfferPdfPayload(int OrderID, const OrderRequestOptions &Options);
    void BuildResultDocument(int OrderID, TXMLItem &Root);
    void ReportFailure(const QString &Guid, const QString &Message);
    // The result posts to the two servers; none to a server nobody configured.
    std::array<std::unique_ptr<TPostThread>, 2> ResultPosts(const QString &Guid);
    void RunPosts(std::array<std::unique_ptr<TPostThread>, 2> &Posts);
    void HandleBarcode(int Slot, const QString &Guid);
    void AnswerBarcode(TXMLItem &Request);
    HttpAnswer PostRequest(int Slot, const OrderServerForm &Form);
    HttpAnswer PostRequest(int Slot, const OrderServerForm &Form, const OrderServerLimit &Limit);
    // Posts and parses the answer into Into.
    void Exchange(int Slot, const OrderServerForm &Form, TECXMLParser &Into);
    OrderServerForm Request(const QString &Action, const QString &Guid = QString()) const;
    void SendDoneDatagram(int Slot);
    void RenewMapping();
    void LogGatewayLate();
    void IdUDPServerUDPRead(QUdpSocket &Socket);
    void IdUDPStatUDPRead();
    void SendToStatusClients(const QByteArray &Datagram);
    void AppendToLogFile(const QString &Line);

    OrderServerSession &FSession;
    QTimer &FTimerR;
    OrderServerWorkerSetup FSetup;
    QString FDeviceID;
    QDateTime FStartDT;
    int FRQ = 0;
    int FUDPCP = 0;
    QString FUDPCA;
    std::array<bool, 2> FSlotActive{};
    // Shared with a gateway call that may outlive its wait.
    std::shared_ptr<PortMapping> FPorts;
    std::unique_ptr<QUdpSocket> FIdUDPServer;
    std::unique_ptr<QUdpSocket> FIdUDPServer1;
    std::unique_ptr<QUdpSocket> FIdUDPServer2;
    std::unique_ptr<QUdpSocket> FIdUDPServer3;
    std::unique_ptr<QUdpSocket> FIdUDPStat;
    // The one heard from most recently last.
    QList<StatusClient> FStatClients;
    // The one that asked last from the panel's port.
    std::optional<StatusClient> FPanelClient;
    QStringList FLogLines;
    // Lines in the log file since it was last written whole.
    int FLogFileLines = 0;
    // A callback has shortened the wait for the next round.
    bool FCalledBack = false;
    // Since the last round ended: a callback's round keeps a rest after it.
    QElapsedTimer FRoundEnded;
    // Since a callback was last logged.
    QElapsedTimer FCallbackLogged;
    QString FCurrentUpdateMarker;
    DeliveredResults FDelivered;
    ImportJournal FImport;
    std::unique_ptr<Round> FRound;
    // A call still running when the worker ends is left to finish alone.
    GatewayCalls FGatewayCalls;
};
