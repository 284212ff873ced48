#include "server/order_server_worker.h"

#include "server/barcode_station.h"
#include "server/catalogue_exchange_marks.h"
#include "server/error_text.h"
#include "server/order_server_client.h"
#include "server/order_server_session.h"
#include "server/port_mapping.h"
#include "server/post_thread.h"

#include "data/settings/maintenance_settings.h"
#include "data/settings/proxy_settings.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSet>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTime>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int RoundInterval = 60000;
constexpr int CallbackInterval = 100;
// A round that a callback brings comes at least this long after the last
// one ended: a stream of datagrams cannot make the worker ask the servers
// without rest.
constexpr int CallbackPause = 1000;
constexpr int MappingAttempts = 10;

struct GatewayMapping {
    std::shared_ptr<PortMapping> Ports;
    // The external port mapped to the callback socket; 0 when none is.
    int External = 0;
};

// The gateway and the external port it maps to Local: Local itself when
// free, else a random one. Stop ends the attempts.
GatewayMapping MapOnGateway(const std::function<std::unique_ptr<PortMapping>()> &Discover, int Local,
                            const QString &Client, const std::atomic<bool> &Stop)
{
    GatewayMapping mapping{Discover()};
    for (int attempt = 0; mapping.Ports && attempt <= MappingAttempts && !Stop; ++attempt) {
        const int external = attempt == 0 ? Local : QRandomGenerator::global()->bounded(1, 65536);
        if (mapping.Ports->AddUdp(external, Local, Client, QStringLiteral("Brelmox Mobile Server CallBack"))) {
            mapping.External = external;
            break;
        }
    }
    return mapping;
}

// The keys a round has refused, each as a digest of a fixed size and at
// most Capacity of them: a server that lists new keys without end costs the
// worker no more memory than that.
class RefusedKeys {
public:
    explicit RefusedKeys(qsizetype Capacity)
        : FCapacity(Capacity)
    {
    }
    // Whether Key was not counted before: new, or past the capacity.
    bool Count(const QString &Key)
    {
        const size_t digest = qHash(Key, FSeed);
        if (FDigests.contains(digest))
            return false;
        if (FDigests.size() < FCapacity)
            FDigests.insert(digest);
        else
            FOverflowed = true;
        return true;
    }
    // A key found no room.
    bool Overflowed() const { return FOverflowed; }

private:
    qsizetype FCapacity;
    // Random, so that no server can make its keys collide.
    size_t FSeed = size_t(QRandomGenerator::global()->generate64());
    QSet<size_t> FDigests;
    bool FOverflowed = false;
};

// SIGTERM has told the program to end: every request from then on is cut
// at once, and the round stops at its next step, sending nothing more.
bool ProgramEnding()
{
    return Flags().EndingBySignal;
}

QString HostOnly(const QString &Host)
{
    const qsizetype colon = Host.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? Host : Host.left(colon);
}

QString Uptime(const QDateTime &Start)
{
    const qint64 seconds = Start.secsTo(QDateTime::currentDateTime());
    return QStringLiteral("%1:%2")
        .arg(seconds / 86400, 2, 10, QLatin1Char('0'))
        .arg(QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("hh:mm:ss")));
}

} // namespace

int &BMRequestType()
{
    static int requestType = 1;
    return requestType;
}

// What lives for one round.
struct OrderServerWorker::Round {
    explicit Round(qsizetype RememberedRefusals)
        : Refused(RememberedRefusals)
    {
    }
    OrderServerClient IDHttp;
    TECXMLParser Request;
    TECXMLParser Off;
    QStringList Guids;
    // Orders answered with their result or failure: a server listing one
    // again is not served it again before the next round.
    QSet<QString> Answered;
    // Keys refused as out of bounds, each counted in the log once a round
    // while there is room to remember it.
    RefusedKeys Refused;
    // The orders each server may still give this round, -1 until its first
    // list: a round takes no more than that list held, so that a server
    // listing a new order at every request cannot keep the worker from the
    // other one.
    std::array<qsizetype, 2> OrdersLeft{-1, -1};
    bool OrderHandled = false;
    // The UTF-8 option of the order served now: the default until its
    // request is read.
    bool OrderUtf8 = false;
};

OrderServerWorker::OrderServerWorker(OrderServerSession &Session, QTimer &TimerR, OrderServerWorkerSetup Setup,
                                     QObject *Parent)
    : QObject(Parent)
    , FSession(Session)
    , FTimerR(TimerR)
    , FSetup(std::move(Setup))
    , FDelivered(FSetup.ResultsFolder)
    , FImport(FSetup.ResultsFolder + QStringLiteral("import.pending"))
{
    FTimerR.stop();
    FTimerR.setInterval(1000);
    connect(&FTimerR, &QTimer::timeout, this, &OrderServerWorker::TimerRTimer);
}

OrderServerWorker::~OrderServerWorker() = default;

void OrderServerWorker::FormCreate()
{
    FStartDT = QDateTime::currentDateTime();
    FDeviceID = GetGUID();
    FIdUDPStat = std::make_unique<QUdpSocket>();
    FIdUDPStat->setObjectName(QStringLiteral("IdUDPStat"));
    // Its only asker is the local control panel.
    if (FIdUDPStat->bind(QHostAddress::LocalHost, FSetup.Ports.Status))
        connect(FIdUDPStat.get(), &QUdpSocket::readyRead, this, &OrderServerWorker::IdUDPStatUDPRead);
    FIdUDPServer1 = std::make_unique<QUdpSocket>();
    FIdUDPServer2 = std::make_unique<QUdpSocket>();
    FIdUDPServer3 = std::make_unique<QUdpSocket>();
    FIdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
    FIdUDPServer2->setObjectName(QStringLiteral("IdUDPServer2"));
    FIdUDPServer3->setObjectName(QStringLiteral("IdUDPServer3"));
    OpenCallbackSocket(*FIdUDPServer1, FSetup.Ports.Callback1);
    OpenCallbackSocket(*FIdUDPServer2, FSetup.Ports.Callback2);
    OpenCallbackSocket(*FIdUDPServer3, FSetup.Ports.Callback3);
    FRQ = 0;
    FSession.SwitchOffWarnings();
    FIdUDPServer = std::make_unique<QUdpSocket>();
    FIdUDPServer->setObjectName(QStringLiteral("IdUDPServer"));
    OpenCallbackSocket(*FIdUDPServer, 0);
    MapCallbackPort();
    Log(FUDPCA + QStringLiteral(":") + QString::number(FUDPCP));
}

void OrderServerWorker::OpenCallbackSocket(QUdpSocket &Socket, quint16 Port)
{
    // A busy port is skipped: another worker may hold it.
    if (Socket.bind(QHostAddress::AnyIPv4, Port))
        connect(&Socket, &QUdpSocket::readyRead, this, [this, &Socket] { IdUDPServerUDPRead(Socket); });
}

void OrderServerWorker::MapCallbackPort()
{
    FUDPCP = 0;
    FUDPCA = LocalIPAddress();
    if (!FSetup.DiscoverGateway)
        return;
    try {
        std::optional<GatewayMapping> mapping = FGatewayCalls.Run(
            [discover = FSetup.DiscoverGateway, local = FIdUDPServer->localPort(),
             client = FUDPCA](const std::atomic<bool> &Stop) { return MapOnGateway(discover, local, client, Stop); },
            FSetup.Limits.Gateway);
        if (!mapping) {
            // Cut short by the program's end, it was not late.
            if (!FGatewayCalls.Interrupted())
                LogGatewayLate();
            return;
        }
        FPorts = std::move(mapping->Ports);
        FUDPCP = mapping->External;
    } catch (const std::exception &) {
        // The worker runs without a mapping; the fixed ports still wake it.
    }
}

void OrderServerWorker::LogGatewayLate()
{
    Log(FillPlaceholders(TranslateText(QStringLiteral("{Шлюз сети не ответил за %s мс, порт обратного вызова не назначен}")),
                         {QString::number(FSetup.Limits.Gateway)}));
}

QList<quint16> OrderServerWorker::CallbackPorts() const
{
    QList<quint16> ports;
    for (const auto *socket : {FIdUDPServer.get(), FIdUDPServer1.get(), FIdUDPServer2.get(), FIdUDPServer3.get()}) {
        if (socket && socket->state() == QAbstractSocket::BoundState)
            ports << socket->localPort();
    }
    return ports;
}

OrderServerLogin OrderServerWorker::InitLoginData() const
{
    OrderServerLogin login;
    login.User = FSetup.SUser;
    login.Password = UnscrambleStoredPassword(FSetup.SPas);
    login.DeviceID = FDeviceID;
    login.RequestType = BMRequestType();
    login.CallbackPort = FUDPCP;
    login.ClientID = FSession.ClientID();
    return login;
}

void OrderServerWorker::CheckSlot(int Slot) const
{
    if (Slot != 0 && Slot != 1)
        throw ERangeError(QStringLiteral("{Неверный номер сервера заказов: %s}"), {QString::number(Slot)});
    RequireConfiguredService(FSetup.Hosts.value(Slot), OrderServerSetting(Slot));
}

void OrderServerWorker::SetAccount(const QString &SUser, const QString &SPas)
{
    FSetup.SUser = SUser;
    FSetup.SPas = SPas;
}

QString OrderServerWorker::GetServerUptTime(int Slot)
{
    CheckSlot(Slot);
    OrderServerClient client;
    client.SetProxy(FSession.Proxy());
    TECXMLParser answer;
    ParseAnswer(answer,
                client.Post(FSetup.Hosts.value(Slot), OrderServerRequest(InitLoginData()), FSetup.Limits.Request).Body);
    return answer.Root()->NamedItem(QStringLiteral("upd_time"))->Text();
}

OrderServerForm OrderServerWorker::Request(const QString &Action, const QString &Guid) const
{
    OrderServerForm form = OrderServerRequest(InitLoginData(), Action);
    if (!Guid.isNull())
        form.append({QStringLiteral("guid"), Guid});
    return form;
}

HttpAnswer OrderServerWorker::PostRequest(int Slot, const OrderServerForm &Form)
{
    return PostRequest(Slot, Form, FSetup.Limits.Request);
}

HttpAnswer OrderServerWorker::PostRequest(int Slot, const OrderServerForm &Form, const OrderServerLimit &Limit)
{
    return FRound->IDHttp.Post(FSetup.Hosts.value(Slot), Form, Limit);
}

void OrderServerWorker::Exchange(int Slot, const OrderServerForm &Form, TECXMLParser &Into)
{
    ParseAnswer(Into, PostRequest(Slot, Form).Body);
}

void OrderServerWorker::TimerRTimer()
{
    FTimerR.stop();
    FCalledBack = false;
    try {
        FRound = std::make_unique<Round>(FSetup.Limits.RememberedRefusals);
        TakeBackCutShortImport();
        FSession.ShowOrders();
        qsizetype taken = 0;
        do {
            taken = FRound->Guids.size();
            for (int slot = 0; slot < 2 && !ProgramEnding(); ++slot)
                ServeSlot(slot);
        } while (FRound->Guids.size() > taken && !ProgramEnding());
        if (FRound->OrderHandled && !ProgramEnding()) {
            Log(QStringLiteral("Очистка базы данных ..."));
            FSession.ClearDatabase();
            Log(QStringLiteral("ok"));
        }
        Log(QString::number(FRQ) + QStringLiteral(": ") + Uptime(FStartDT));
    } catch (const std::exception &error) {
        Log(QStringLiteral("Ошибка: ") + ErrorText(error));
    }
    FRound.reset();
    FRoundEnded.start();
    FTimerR.setInterval(RoundInterval);
    FTimerR.start();
}

void OrderServerWorker::ServeSlot(int Slot)
{
    // Nobody set this server: the account and the status go nowhere; the
    // callback port's mapping is the gateway's and is kept all the same.
    if (IsPlaceholderAddress(FSetup.Hosts.value(Slot))) {
        Log(UnconfiguredServiceText(OrderServerSetting(Slot)));
        RenewMapping();
        return;
    }
    FRound->IDHttp.SetProxy(FSession.Proxy());
    // A list that failed (refused at a bound, broken off, no XML, no answer)
    // ends the orders alone, as one of another status does: the barcodes
    // are asked all the same.
    try {
        ServeOrders(Slot);
    } catch (const std::exception &error) {
        Log(QStringLiteral("Ошибка: ") + ErrorText(error));
    }
    if (ProgramEnding())
        return;
    ServeBarcodes(Slot);
    SendDoneDatagram(Slot);
    RenewMapping();
}

void OrderServerWorker::ServeOrders(int Slot)
{
    const QString host = FSetup.Hosts.value(Slot);
    while (!ProgramEnding()) {
        Log(QStringLiteral("Получение списка заказов от  ") + host + QStringLiteral(" ..."));
        const HttpAnswer answer = PostRequest(Slot, Request(OrderServerAction::OfferGetList));
        FSlotActive[std::size_t(Slot)] = false;
        if (answer.Status != 200)
            return;
        TECXMLParser list;
        ParseAnswer(list, answer.Body);
        TXMLItem *root = list.Root();
        const QString result = root->NamedItem(QStringLiteral("result"))->Text();
        Log(result);
        FSlotActive[std::size_t(Slot)] = IsOkResult(result);
        const QString marker = ReadMainMarker(true);
        const QString serverMarker = root->NamedItem(QStringLiteral("upd_time"))->Text();
        const QString uploaded = QStringLiteral("BU");
        if (serverMarker != marker && SendBase
            && !CatalogueExchangeMarks().Root()->NamedItem(uploaded)->NamedItem(host)->NamedItem(marker)->AsBoolean())
            SendBase(Slot, marker);
        const QSet<QString> &answered = FRound->Answered;
        const QStringList orders = AcceptedKeys(ListTexts(*root->NamedItem(QStringLiteral("Offers"))));
        // A result owed to the other server stays until that one takes it.
        for (const DeliveredResults::Kept &kept : FDelivered.Forget(Slot, orders)) {
            if (PostResult(Slot, kept.Guid, kept.Fields, kept.Owed).size() == kept.Owed.size())
                FDelivered.Drop(Slot, kept.Guid);
        }
        qsizetype &left = FRound->OrdersLeft[std::size_t(Slot)];
        if (left < 0)
            left = orders.size();
        const auto next = std::find_if(orders.cbegin(), orders.cend(),
                                       [&answered](const QString &Guid) { return !answered.contains(Guid); });
        if (next == orders.cend() || left == 0)
            return;
        --left;
        FRound->Answered.insert(*next);
        HandleOrder(Slot, *next);
    }
}

// The keys of a list but those empty or far longer than a GUID: these are
// refused, each counted once a round in one log line for the list, so that
// a list costs its length however many keys it refuses. The round's memory
// of them is bounded, which one line says when a server passes it.
QStringList OrderServerWorker::AcceptedKeys(const QStringList &Keys)
{
    QStringList accepted;
    qsizetype refused = 0;
    QString first;
    const bool overflowed = FRound->Refused.Overflowed();
    for (const QString &key : Keys) {
        if (!key.isEmpty() && key.size() <= MaxRequestKeyLength) {
            accepted << key;
            continue;
        }
        if (FRound->Refused.Count(key) && refused++ == 0)
            first = key;
    }
    if (refused > 0)
        Log(QStringLiteral("Ошибка: ")
            + FillPlaceholders(TranslateText(QStringLiteral("{Ключей отклонено: %s, первый (%s символов): \"%s\"}")),
                               {QString::number(refused), QString::number(first.size()), OneLineText(first, 40)}));
    if (!overflowed && FRound->Refused.Overflowed()) {
        const QString text = QStringLiteral("{Отклонённых ключей в обходе больше %s, дальше каждый список считает свои заново}");
        Log(QStringLiteral("Ошибка: ")
            + FillPlaceholders(TranslateText(text), {QString::number(FSetup.Limits.RememberedRefusals)}));
    }
    return accepted;
}

QString OrderServerWorker::ReadMainMarker(bool LogError)
{
    try {
        FCurrentUpdateMarker = FSession.CatalogueMarker(FSession.MainCatalogueFile());
    } catch (const std::exception &error) {
        if (LogError)
            Log(ErrorText(error));
    }
    return FCurrentUpdateMarker;
}

void OrderServerWorker::HandleOrder(int Slot, const QString &Guid)
{
    try {
        ProcessOrder(Slot, Guid);
    } catch (const std::exception &error) {
        const QString message = ErrorText(error);
        Log(QStringLiteral("Ошибка: ") + message);
        // An order cut short by the program's end has not failed.
        if (!ProgramEnding())
            ReportFailure(Guid, message);
    }
}

void OrderServerWorker::ProcessOrder(int Slot, const QString &Guid)
{
    Log(QStringLiteral("Обработка заказа ") + Guid + QStringLiteral(" ..."));
    FRound->OrderUtf8 = OrderRequestOptions().Utf8;
    if (DeliveredResults::Kept kept; FDelivered.Find(Slot, Guid, kept)) {
        // The server listing it again gets it again; the other one only
        // when it has not taken it.
        QList<int> servers = kept.Owed;
        if (!servers.contains(Slot))
            servers << Slot;
        std::sort(servers.begin(), servers.end());
        ReportDelivery(Slot, PostResult(Slot, Guid, kept.Fields, servers).contains(Slot));
        return;
    }
    ReadMainMarker(false);
    FRound->OrderHandled = true;
    if (!FRound->Guids.contains(Guid))
        FRound->Guids << Guid;
    TECXMLParser &off = FRound->Off;
    Exchange(Slot, Request(OrderServerAction::OfferGetInfoIn, Guid), off);
    TXMLItem *answer = off.Root();
    const QString usersID = answer->NamedItem(QStringLiteral("users_id"))->Text();
    SelectCatalogue(Slot, answer->NamedItem(QStringLiteral("base_upd_time"))->Text(), usersID);

    Log(QStringLiteral("Загрузка заказа ") + usersID + QStringLiteral(".") + Guid + QStringLiteral(" ..."));
    const QByteArray document = InflateXMLText(DecodePayload(answer->NamedItem(QStringLiteral("data_in"))->Text()));
    TECXMLParser &request = FRound->Request;
    request.LoadFromBytes(document);
    const OrderRequestOptions options = ReadOrderRequestOptions(*request.Root());
    FRound->OrderUtf8 = options.Utf8;
    FSession.LoadLanguage(LanguageOfOrder(options.Lang));

    // Until its result is kept, the order the import makes is taken back:
    // here when a later step fails the order, by the next round when the
    // worker is stopped in between. Either way it is made again.
    const auto takeBack = qScopeGuard([this] { TakeBackImport(); });
    const int orderID = LoadOrder(Slot, Guid, document, answer->NamedItem(QStringLiteral("Region_Name"))->Text());

    OrderServerForm fields{PayloadField(QStringLiteral("data_out_pdf"), OfferPdfPayload(orderID, options))};
    request.Clear();
    BuildResultDocument(orderID, *request.Root());
    fields.append(PayloadField(QStringLiteral("data_out"), EncodeDocumentPayload(request, options.Utf8)));
    // Kept before the first post: a worker stopped between the posts gives
    // the second server this result, not one of another local order. A
    // result that cannot be kept is still delivered.
    try {
        FDelivered.Keep(Slot, Guid, fields);
    } catch (const std::exception &error) {
        Log(ErrorText(error));
    }
    FImport.End();
    if (ReportDelivery(Slot, PostResult(Slot, Guid, fields, {0, 1}).contains(Slot)))
        ++FRQ;
}

QList<int> OrderServerWorker::PostResult(int Slot, const QString &Guid, const OrderServerForm &Fields,
                                         const QList<int> &Servers)
{
    auto posts = ResultPosts(Guid);
    Log(QStringLiteral("Отправка результата"));
    QList<int> taken;
    for (const int server : Servers) {
        // A server nobody configured is owed nothing.
        if (TPostThread *post = posts[std::size_t(server)].get()) {
            post->DT().append(Fields);
            if (!post->Execute([this](const QString &Line) { Log(Line); }))
                continue;
        }
        taken << server;
        try {
            FDelivered.Taken(Slot, Guid, server);
        } catch (const std::exception &error) {
            Log(ErrorText(error));
        }
    }
    return taken;
}

// The order is answered once the server it came from has taken its result.
bool OrderServerWorker::ReportDelivery(int Slot, bool Taken)
{
    if (Taken)
        Log(QStringLiteral("Ok"));
    else if (!ProgramEnding()) // a post cut by the end has said so itself
        Log(QStringLiteral("Ошибка: ")
            + FillPlaceholders(TranslateText(QStringLiteral("{Сервер заказов %s не принял результат}")),
                               {FSetup.Hosts.value(Slot)}));
    return Taken;
}

// The answer is built only from the order this load made: a load that fails
// fails the order, whatever order the session stood on before.
int OrderServerWorker::LoadOrder(int Slot, const QString &Guid, const QByteArray &Document, const QString &RegionName)
{
    // It holds the client's data: in the worker's own folder, which every
    // round empties, not in the system's temporary one.
    QDir().mkpath(OrderDocumentsFolder());
    QTemporaryFile file(OrderDocumentsFolder() + QStringLiteral("orderXXXXXX.xml"));
    if (file.open() && file.write(Document) == Document.size() && file.flush())
        Log(file.fileName());
    else
        Log(FillPlaceholders(TranslateText(QStringLiteral("{Не удалось записать файл %s: %s}")),
                             {file.fileName(), file.errorString()}));
    const auto restore = qScopeGuard([this] { FSession.SetRegionOverride(0); });
    FSession.SetRegionOverride(FSession.RegionOfName(RegionName));
    return FSession.LoadOrder(Document, [this, Slot, &Guid](int OrderID) {
        try {
            FImport.Begin({OrderID, Slot, Guid});
        } catch (const std::exception &error) {
            Log(ErrorText(error));
        }
    });
}

QString OrderServerWorker::OrderDocumentsFolder() const
{
    return FSetup.ResultsFolder + QStringLiteral("orders/");
}

// What a worker stopped in the middle of an order left: the order
// documents and the order its import stored.
void OrderServerWorker::TakeBackCutShortImport()
{
    QDir documents(OrderDocumentsFolder());
    for (const QString &name : documents.entryList(QDir::Files))
        documents.remove(name);
    TakeBackImport();
}

// The order of an import that did not end, unless its result was kept just
// before a stop; never raises.
void OrderServerWorker::TakeBackImport()
{
    ImportJournal::Import cutShort;
    if (!FImport.Left(cutShort))
        return;
    try {
        if (DeliveredResults::Kept kept; !FDelivered.Find(cutShort.Slot, cutShort.Guid, kept))
            FSession.DiscardOrder(cutShort.OrderID);
        FImport.End();
    } catch (const std::exception &error) {
        Log(QStringLiteral("Ошибка: ") + ErrorText(error));
    }
}

void OrderServerWorker::SelectCatalogue(int Slot, const QString &BaseMarker, const QString &UsersID)
{
    // Checked first: the number names a file.
    const QString copyName = CatalogueCopyFileName(FSession.DatabaseFolder(), Slot, UsersID);
    if (BaseMarker != FCurrentUpdateMarker) {
        FCurrentUpdateMarker.clear();
        try {
            FCurrentUpdateMarker = FSession.CatalogueMarker(copyName);
        } catch (const std::exception &) {
            // No copy yet: it is downloaded below.
        }
        const bool downloaded =
            CatalogueExchangeMarks().Root()->NamedItem(QStringLiteral("BGet"))->NamedItem(BaseMarker)->AsBoolean();
        if (FCurrentUpdateMarker != BaseMarker || !downloaded)
            DownloadCatalogue(Slot, BaseMarker, copyName);
    }
    Log(QStringLiteral("Переключение на базу ..."));
    FSession.RefreshCalcBase(FCurrentUpdateMarker);
}

void OrderServerWorker::DownloadCatalogue(int Slot, const QString &BaseMarker, const QString &CopyName)
{
    const QString usersPart = CopyName.section(QLatin1Char('.'), -2, -2);
    Log(QStringLiteral("Получение базы %1.%2 ...").arg(Slot).arg(usersPart));
    // The answer and the database go through files beside the copy: a
    // catalogue may take more than the memory has to spare.
    const QString folder = QFileInfo(CopyName).path() + QLatin1Char('/');
    QTemporaryFile answer(folder + QStringLiteral("answerXXXXXX"));
    if (!answer.open())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s: %s}"), {answer.fileTemplate(), answer.errorString()});
    FRound->IDHttp.Post(FSetup.Hosts.value(Slot), Request(OrderServerAction::GetBaseFull, BaseMarker),
                        FSetup.Limits.Download, &answer);
    Log(QStringLiteral("Распаковка базы ..."));
    answer.seek(0);
    const QString written = CopyName + QStringLiteral(".part");
    SaveWholeFile(written,
                  [&](QIODevice &Database) { InflatePayload(answer, "data", Database, MaxCatalogueBytes, folder); });
    Log(QStringLiteral("Сохренение базы ..."));
    FSession.StoreCatalogueCopy(written, CopyName);
    Log(QStringLiteral("Обновление базы 1 ..."));
    FSession.UpdateCatalogueCopy(CopyName);
    Log(QStringLiteral("Обновление базы 2 ..."));
    try {
        FCurrentUpdateMarker = FSession.CatalogueMarker(CopyName);
    } catch (const std::exception &) {
        // The marker stays empty; the next order downloads again.
    }
    CatalogueExchangeMarks().Root()->NamedItem(QStringLiteral("BGet"))->NamedItem(BaseMarker)->SetAsBoolean(true);
}

std::array<std::unique_ptr<TPostThread>, 2> OrderServerWorker::ResultPosts(const QString &Guid)
{
    const ProxyParams proxy = FSession.Proxy();
    std::array<std::unique_ptr<TPostThread>, 2> posts;
    for (int slot = 0; slot < 2; ++slot) {
        if (!IsPlaceholderAddress(FSetup.Hosts.value(slot)))
            posts[std::size_t(slot)] = std::make_unique<TPostThread>(
                FSetup.Hosts.value(slot), Request(OrderServerAction::OfferSetInfo, Guid), proxy, FSetup.Limits.Request);
    }
    return posts;
}

void OrderServerWorker::RunPosts(std::array<std::unique_ptr<TPostThread>, 2> &Posts)
{
    for (auto &post : Posts) {
        if (post)
            post->Execute([this](const QString &Line) { Log(Line); });
    }
}

// An offer asked for and not made fails the order: an empty PDF would pass
// for one.
QString OrderServerWorker::OfferPdfPayload(int OrderID, const OrderRequestOptions &Options)
{
    if (!Options.Pdf)
        return QString();
    Log(QStringLiteral("Сохранение PDF ..."));
    FSession.SelectOrder(OrderID);
    const QByteArray pdf = FSession.OfferPdf(Options.PdfFonts);
    if (pdf.isEmpty())
        throw Exception(QStringLiteral("{Отчёт не содержит страниц}"));
    return EncodeBytesPayload(pdf);
}

void OrderServerWorker::BuildResultDocument(int OrderID, TXMLItem &Root)
{
    FSession.SelectOrder(OrderID);
    TXMLItem *constructions = Root.NamedItem(QStringLiteral("Constructions"));
    FSession.ForEachConstruction([this, constructions] {
        TXMLItem offer;
        TXMLItem model;
        try {
            FSession.LoadCurrOffer(offer);
        } catch (const std::exception &error) {
            WriteOfferError(offer, ErrorText(error));
            Log(ErrorText(error));
        }
        try {
            FSession.LoadCurrModel(model);
        } catch (const std::exception &error) {
            WriteModelError(model, ErrorText(error));
            Log(ErrorText(error));
        }
        AddConstructionResult(*constructions, offer, model, FSession.ConstructionRPOS());
    });
    FSession.AddOrderFields(Root);
}

void OrderServerWorker::ReportFailure(const QString &Guid, const QString &Message)
{
    try {
        TECXMLParser &request = FRound->Request;
        request.Clear();
        auto posts = ResultPosts(Guid);
        BuildOrderFailureDocument(*request.Root(), Message);
        const QString failure = EncodeDocumentPayload(request, FRound->OrderUtf8);
        for (auto &post : posts) {
            if (post)
                post->DT().append(PayloadField(QStringLiteral("data_out"), failure));
        }
        Log(QStringLiteral("Отправка ошибки"));
        RunPosts(posts);
    } catch (const std::exception &error) {
        Log(QStringLiteral("Ошибка отправки ошибки: ") + ErrorText(error));
    }
}

void OrderServerWorker::ServeBarcodes(int Slot)
{
    try {
        Log(QStringLiteral("Получение списка штрихкодов от  ") + FSetup.Hosts.value(Slot) + QStringLiteral(" ..."));
        FRound->IDHttp.SetProxy(FSession.Proxy());
        const HttpAnswer answer = PostRequest(Slot, Request(OrderServerAction::BarcodeGetList));
        if (answer.Status != 200)
            return;
        TECXMLParser list;
        ParseAnswer(list, answer.Body);
        Log(list.Root()->NamedItem(QStringLiteral("result"))->Text());
        for (const QString &guid : AcceptedKeys(ListTexts(*list.Root()->NamedItem(QStringLiteral("Barcodes"))))) {
            if (ProgramEnding())
                return;
            try {
                HandleBarcode(Slot, guid);
            } catch (const std::exception &error) {
                Log(QStringLiteral("Ошибка: ") + ErrorText(error));
            }
        }
    } catch (const std::exception &error) {
        Log(QStringLiteral("Ошибка: ") + ErrorText(error));
    }
}

void OrderServerWorker::HandleBarcode(int Slot, const QString &Guid)
{
    Log(QStringLiteral("Обработка штрихкода ") + Guid + QStringLiteral(" ..."));
    ++FRQ;
    TECXMLParser &off = FRound->Off;
    Exchange(Slot, Request(OrderServerAction::BarcodeGetInfoIn, Guid), off);
    TECXMLParser &request = FRound->Request;
    DecodeDocumentPayload(off.Root()->NamedItem(QStringLiteral("data_in"))->Text(), request);
    if (!AnswerUnwritableBarcodeRequest(request))
        AnswerBarcode(*request.Root());
    OrderServerForm form = Request(OrderServerAction::BarcodeSetInfo, Guid);
    form.append(PayloadField(QStringLiteral("data_out"), EncodeDocumentPayload(request)));
    TECXMLParser answer;
    Exchange(Slot, form, answer);
    Log(answer.Root()->NamedItem(QStringLiteral("result"))->Text());
}

void OrderServerWorker::AnswerBarcode(TXMLItem &Request)
{
    const BarcodeRequest scan = ReadBarcodeRequest(Request);
    int status = 2;
    QString info = QStringLiteral("Login fail");
    QString rowName;
    if (FSession.FindUser(scan.User, rowName)) {
        const QString sessionUser = FSession.SessionUserName();
        FSession.SetSessionUserName(rowName);
        try {
            const BarcodeStationMaker &make = BarcodeStationFactory();
            if (!make)
                throw Exception(QStringLiteral("{Станция штрихкодов недоступна}"));
            const std::unique_ptr<BarcodeStation> station = make();
            station->Scan(scan.Barcode);
            info = QStringLiteral("Unknown code");
            if (station->ItemType() != 0) {
                status = 1;
                info = station->OrderCaption();
            }
        } catch (...) {
            FSession.SetSessionUserName(sessionUser);
            throw;
        }
        FSession.SetSessionUserName(sessionUser);
    }
    Log(QString::number(status));
    Log(info);
    SetBarcodeAnswer(Request, status, info);
}

void OrderServerWorker::SendDoneDatagram(int Slot)
{
    if (!FIdUDPServer || FIdUDPServer->state() != QAbstractSocket::BoundState)
        return;
    const QHostInfo host = QHostInfo::fromName(HostOnly(FSetup.Hosts.value(Slot)));
    for (const QHostAddress &address : host.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            FIdUDPServer->writeDatagram("1", address, 80);
            return;
        }
    }
}

void OrderServerWorker::RenewMapping()
{
    if (!FPorts || FUDPCP <= 0 || FGatewayCalls.Busy())
        return;
    try {
        const std::optional<bool> renewed = FGatewayCalls.Run(
            [ports = FPorts, external = FUDPCP, local = FIdUDPServer->localPort(),
             client = FUDPCA](const std::atomic<bool> &) {
                return ports->AddUdp(external, local, client, QStringLiteral("UDP Server Brelmox"));
            },
            FSetup.Limits.Gateway);
        // A gateway that keeps a call past the bound is not asked again: each
        // such call holds a thread.
        if (!renewed && !FGatewayCalls.Interrupted()) {
            FPorts.reset();
            FUDPCP = 0;
            LogGatewayLate();
        }
    } catch (const std::exception &) {
        // A lost mapping is made again after the next pass.
    }
}

void OrderServerWorker::IdUDPServerUDPRead(QUdpSocket &Socket)
{
    while (Socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = Socket.receiveDatagram();
        // While a round runs the timer is stopped and the callback ignored;
        // once one has brought the round near, the others leave it there, so
        // that no stream of datagrams can put it off.
        if (!FTimerR.isActive() || FCalledBack)
            continue;
        FCalledBack = true;
        const qint64 rested = FRoundEnded.isValid() ? FRoundEnded.elapsed() : qint64(CallbackPause);
        FTimerR.start(int(std::max<qint64>(CallbackInterval, CallbackPause - rested)));
        // A stream of them is one line a round interval, not one a round.
        if (FCallbackLogged.isValid() && !FCallbackLogged.hasExpired(RoundInterval))
            continue;
        FCallbackLogged.start();
        Log(QStringLiteral("CallBack from %1:%2 to %3:%4")
                .arg(datagram.senderAddress().toString())
                .arg(datagram.senderPort())
                .arg(Socket.localAddress().toString())
                .arg(Socket.localPort()));
    }
}

void OrderServerWorker::IdUDPStatUDPRead()
{
    while (FIdUDPStat->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FIdUDPStat->receiveDatagram();
        const StatusClient client{datagram.senderAddress(), quint16(datagram.senderPort())};
        if (client.Port == FSetup.Ports.Panel) {
            FPanelClient = client;
        } else {
            // A client that asks again moves to the end, so that one that
            // polls is not the first to make room for a passing sender.
            FStatClients.removeIf([&client](const StatusClient &Known) {
                return Known.Address == client.Address && Known.Port == client.Port;
            });
            if (FStatClients.size() >= MaxStatusClients)
                FStatClients.removeFirst();
            FStatClients.append(client);
        }
        if (IsStatusRequest(datagram.data())) {
            const OrderServerStatus status{FSlotActive[0], FSlotActive[1], FRQ, QCoreApplication::applicationPid()};
            FIdUDPStat->writeDatagram(StatusAnswer(status).toUtf8(), client.Address, client.Port);
        }
    }
}

void OrderServerWorker::Log(const QString &Text)
{
    while (FLogLines.size() > MaxLogLines)
        FLogLines.removeLast();
    // Keys, answers and file names from outside come into it: none may make
    // it large or write a line of its own.
    const QString line = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + QStringLiteral(": ")
                         + OneLineText(Text, MaxLogTextLength);
    FLogLines.prepend(line);
    Q_EMIT LogWritten(line);
    QCoreApplication::processEvents();
    SendToStatusClients(QStringLiteral("Log: ").append(line).toUtf8());
    QCoreApplication::processEvents();
    if (Flags().ServiceMode) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        AppendToLogFile(line);
    }
}

void OrderServerWorker::SendToStatusClients(const QByteArray &Datagram)
{
    if (!FIdUDPStat)
        return;
    if (FPanelClient)
        FIdUDPStat->writeDatagram(Datagram, FPanelClient->Address, FPanelClient->Port);
    for (const StatusClient &client : std::as_const(FStatClients))
        FIdUDPStat->writeDatagram(Datagram, client.Address, client.Port);
}

QString OrderServerWorker::LogFileName() const
{
    return Connection().DataFolder + QStringLiteral("brelmox_mobile/bmlog") + FDeviceID + QStringLiteral(".txt");
}

// Each line is appended, oldest first; once the file holds twice the lines
// the log keeps, it is written anew with those alone.
void OrderServerWorker::AppendToLogFile(const QString &Line)
{
    // Errors are ignored: the log must never stop the worker.
    const QString name = LogFileName();
    if (FLogFileLines == 0)
        QDir().mkpath(QFileInfo(name).path());
    if (FLogFileLines >= 2 * MaxLogLines) {
        QStringList kept = FLogLines;
        std::reverse(kept.begin(), kept.end());
        try {
            SaveWholeFile(name, kept.join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8());
            FLogFileLines = int(kept.size());
        } catch (const EFileError &) {
            // The log stays as it was; the next line tries again.
        }
        return;
    }
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(Line.toUtf8().append("\r\n")) > 0)
        ++FLogFileLines;
}
