#include "common/peak_memory.h"
#include "common/event_wait.h"
#include "common/test_support.h"
#include "fake_order_server_session.h"
#include "fake_order_servers.h"
#include "term_during.h"

#include "server/barcode_station.h"
#include "server/import_journal.h"
#include "server/order_server_worker.h"
#include "server/port_mapping.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "server/order_server_protocol.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &Name, const QByteArray &Content)
{
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Content);
}

class StationStub final : public BarcodeStation {
public:
    explicit StationStub(QStringList &Scans)
        : FScans(Scans)
    {
    }
    void Scan(const QString &Barcode) override { FScans << Barcode; }
    int ItemType() const override { return FScans.last() == QLatin1String("0042") ? 3 : 0; }
    QString OrderCaption() const override { return QStringLiteral("Заказ 15, изделие 2"); }

private:
    QStringList &FScans;
};

// An answer of get_base_full whose database is "marker:" Marker, a line
// break and zeros, Size bytes in all, as a zlib stream of stored blocks: an
// answer larger than its database, written piece by piece as the worker
// takes it, never whole in the server's memory.
std::function<void(QTcpSocket &)> StoredCatalogueAnswer(const QByteArray &Marker, qint64 Size)
{
    return [Marker, Size](QTcpSocket &Socket) {
        struct Stream {
            QByteArray Head;
            qint64 Left = 0;
            quint32 A = 1;
            quint32 B = 0;
            QByteArray Raw = QByteArray("\x78\x01", 2);
        };
        auto stream = std::make_shared<Stream>();
        stream->Head = "marker:" + Marker + '\n';
        stream->Left = Size;
        const auto next = [stream, &Socket] {
            if (stream->Left == 0)
                return;
            QByteArray block = stream->Head.left(int(std::min<qint64>(stream->Left, 65535)));
            stream->Head.remove(0, block.size());
            block.append(QByteArray(int(std::min<qint64>(stream->Left, 65535)) - block.size(), '\0'));
            stream->Left -= block.size();
            for (const char c : std::as_const(block)) {
                stream->A = (stream->A + quint8(c)) % 65521;
                stream->B = (stream->B + stream->A) % 65521;
            }
            const quint16 length = quint16(block.size());
            stream->Raw += char(stream->Left == 0 ? 1 : 0);
            stream->Raw += char(length & 0xFF);
            stream->Raw += char(length >> 8);
            stream->Raw += char(~length & 0xFF);
            stream->Raw += char((~length >> 8) & 0xFF);
            stream->Raw += block;
            QByteArray text;
            if (stream->Left == 0) {
                const quint32 adler = (stream->B << 16) | stream->A;
                for (const int shift : {24, 16, 8, 0})
                    stream->Raw += char((adler >> shift) & 0xFF);
                text = stream->Raw.toBase64() + "</data></r>";
                stream->Raw.clear();
            } else {
                const qsizetype whole = stream->Raw.size() - stream->Raw.size() % 3;
                text = stream->Raw.left(whole).toBase64();
                stream->Raw.remove(0, whole);
            }
            Socket.write(text);
            if (stream->Left == 0)
                Socket.disconnectFromHost();
        };
        Socket.write("HTTP/1.1 200 Answer\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<r><result>ok</result><data>");
        QObject::connect(&Socket, &QTcpSocket::bytesWritten, &Socket, [&Socket, next] {
            if (Socket.bytesToWrite() == 0)
                next();
        });
    };
}

// The answer to a barcode request of a user the session does not know.
QByteArray UnknownUsersBarcode()
{
    TECXMLParser document;
    document.Root()->NamedItem(QStringLiteral("User"))->SetText(QStringLiteral("Никто"));
    return PayloadAnswer(QStringLiteral("data_in"), EncodeDocumentPayload(document));
}

class OrderServerRound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        WriteFile(Session.MainCatalogueFile(), "marker:" + MainMarker.toUtf8());
        Servers[0]->UpdTime = Servers[1]->UpdTime = MainMarker;
        Setup.Hosts = {Servers[0]->Host(), Servers[1]->Host()};
        Setup.Ports = FreePorts();
        Setup.SUser = QStringLiteral("dealer7");
        Setup.SPas = ScrambleStoredPassword(QStringLiteral("secret"));
        Setup.ResultsFolder = Folder.path() + QStringLiteral("/results/");
        StartWorker();
        FRealStation = BarcodeStationFactory();
        BarcodeStationFactory() = [this] {
            ++StationsMade;
            return std::make_unique<StationStub>(Scans);
        };
    }
    void TearDown() override { BarcodeStationFactory() = FRealStation; }

    // A new worker, as after a restart of its process.
    void StartWorker()
    {
        Worker.reset();
        Worker = std::make_unique<OrderServerWorker>(Session, TimerR, Setup);
        Worker->FormCreate();
    }

    // An order request document as an order server sends it.
    void AddOrder(int Slot, const QString &Guid, const QString &BaseMarker, const QString &UsersID = QStringLiteral("5"),
                  bool Pdf = false, const QString &Region = QString(), const QString &Lang = QString())
    {
        TECXMLParser order;
        order.Root()->SetName(QStringLiteral("Offer"));
        order.Root()->NamedItem(QStringLiteral("PDF"))->SetAsBoolean(Pdf);
        order.Root()->NamedItem(QStringLiteral("UTF8"))->SetAsBoolean(true);
        order.Root()->NamedItem(QStringLiteral("Num"))->SetText(Guid);
        if (!Lang.isEmpty())
            order.Root()->NamedItem(QStringLiteral("LANG"))->SetText(Lang);
        Servers[Slot]->Orders << Guid;
        Servers[Slot]->OrderInfo.insert(Guid, OrderInfoAnswer(BaseMarker, UsersID, order, Region));
    }

    static TECXMLParser &Decoded(const QString &Payload, TECXMLParser &Into)
    {
        DecodeDocumentPayload(Payload, Into);
        return Into;
    }

    // The results posted to the server of Slot for the order Guid.
    int ResultPosts(int Slot, const QString &Guid) const
    {
        int count = 0;
        for (const HttpRequest &request : Servers[Slot]->Requests(QStringLiteral("offer_set_info")))
            count += FormFields(request).value(QStringLiteral("guid")) == Guid ? 1 : 0;
        return count;
    }

    bool Logged(const QString &Text) const
    {
        for (const QString &line : Worker->LogLines()) {
            if (line.endsWith(QStringLiteral(": ") + Text))
                return true;
        }
        return false;
    }

    QTemporaryDir Folder;
    OrderServerWorkerSetup Setup;
    FakeOrderServerSession Session{Folder.path() + QLatin1Char('/')};
    QStringList Journal;
    std::unique_ptr<FakeOrderServer> Servers[2]{std::make_unique<FakeOrderServer>(0, Journal),
                                                std::make_unique<FakeOrderServer>(1, Journal)};
    const QString MainMarker = QStringLiteral("2026-12-01 10:00");
    QTimer TimerR;
    std::unique_ptr<OrderServerWorker> Worker;
    QStringList Scans;
    int StationsMade = 0;
    BarcodeStationMaker FRealStation;
};

TEST_F(OrderServerRound, OneOrderIsLoadedAndItsResultPostedToBothServers)
{
    AddOrder(0, QStringLiteral("{G1}"), MainMarker);
    Worker->TimerRTimer();

    ASSERT_EQ(Session.LoadedOrders.size(), 1);
    TECXMLParser loaded;
    loaded.LoadFromBytes(Session.LoadedOrders.first());
    EXPECT_EQ(loaded.Root()->NamedItem(QStringLiteral("Num"))->Text(), QStringLiteral("{G1}"));
    EXPECT_EQ(Session.Languages, QStringList{QStringLiteral("ru")});
    EXPECT_TRUE(Session.UpdatedCopies.isEmpty()) << "the main catalogue serves an order of its marker";

    // Slot 0 first, whichever server the order came from.
    const QStringList posts = Journal.filter(QStringLiteral("offer_set_info"));
    EXPECT_EQ(posts, (QStringList{QStringLiteral("0:offer_set_info"), QStringLiteral("1:offer_set_info")}));
    for (const auto &server : Servers) {
        const QList<HttpRequest> results = server->Requests(QStringLiteral("offer_set_info"));
        ASSERT_EQ(results.size(), 1);
        const QList<FormPart> parts = results.first().Parts();
        QStringList names;
        for (const FormPart &part : parts)
            names << QString::fromUtf8(part.Name());
        EXPECT_EQ(names, (QStringList{"user", "psw", "device_id", "request_type", "callback_port", "client_id",
                                      "action", "guid", "data_out_pdf", "data_out"}));
        EXPECT_EQ(parts.at(8).Body, QByteArray()) << "no PDF was asked";
        EXPECT_EQ(parts.at(8).Headers.value("content-transfer-encoding"), "binary");
        const QMap<QString, QString> fields = FormFields(results.first());
        EXPECT_EQ(fields.value("psw"), QStringLiteral("secret"));
        EXPECT_EQ(fields.value("callback_port"), QStringLiteral("0"));
        EXPECT_EQ(fields.value("request_type"), QStringLiteral("1"));
        EXPECT_EQ(fields.value("client_id"), QStringLiteral("12"));
        EXPECT_EQ(results.first().Headers.value("user-agent"), "Brelmox");
        TECXMLParser result;
        TXMLItem *constructions = Decoded(fields.value("data_out"), result).Root()->NamedItem("Constructions");
        ASSERT_EQ(constructions->SubItemCount(), 2);
        EXPECT_EQ(constructions->SubItems(1)->NamedItem("OFFERXML")->NamedItem("PT")->Text(), QStringLiteral("2000"));
        EXPECT_EQ(constructions->SubItems(1)->NamedItem("RPOS")->Text(), QStringLiteral("2"));
        EXPECT_EQ(result.Root()->NamedItem("OfferFields")->NamedItem("NUM")->Text(), QStringLiteral("42"));
    }
    EXPECT_EQ(Worker->RQ(), 1);
    EXPECT_EQ(Session.ClearRuns, 1);
    EXPECT_TRUE(Worker->SlotActive(0));
    // The list is asked again after the order, then the barcodes come; an
    // order taken up makes a second pass over both servers.
    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("offer_get_list")).size(), 3);
    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_get_list")).size(), 2);
    EXPECT_EQ(Servers[1]->Requests(QStringLiteral("offer_get_list")).size(), 2);
    EXPECT_EQ(TimerR.interval(), 60000);
    EXPECT_TRUE(TimerR.isActive());
}

TEST_F(OrderServerRound, PdfAndFailingConstructionDocuments)
{
    Session.Pdf = "%PDF-1.4 offer";
    Session.FailingModel = QStringLiteral("Нет профиля");
    AddOrder(1, QStringLiteral("{G2}"), MainMarker, QStringLiteral("5"), true);
    Worker->TimerRTimer();

    const QMap<QString, QString> fields = FormFields(Servers[0]->Requests(QStringLiteral("offer_set_info")).value(0));
    EXPECT_EQ(DecodeBytesPayload(fields.value("data_out_pdf"), 1 << 20), Session.Pdf);
    TECXMLParser result;
    TXMLItem *second = Decoded(fields.value("data_out"), result).Root()->NamedItem("Constructions")->SubItems(1);
    EXPECT_EQ(second->NamedItem("MODELXML")->NamedItem("Error")->Text(), QStringLiteral("Нет профиля"));
    EXPECT_EQ(second->NamedItem("OFFERXML")->NamedItem("PT")->Text(), QStringLiteral("2000"));

    EXPECT_EQ(Session.SelectedOrders, (QList<int>{1, 1})) << "the PDF and the result of the order loaded";
    EXPECT_TRUE(Session.DiscardedOrders.isEmpty()) << "an order answered stays";

    // A PDF asked of a report without pages fails the order: no empty PDF
    // passes for an offer.
    Session.Pdf.clear();
    AddOrder(1, QStringLiteral("{G3}"), MainMarker, QStringLiteral("5"), true);
    Worker->TimerRTimer();
    EXPECT_EQ(Worker->LogLines().filter(QStringLiteral(": Ошибка: ")).filter(QStringLiteral("Отчёт не содержит страниц")).size(), 1);
    const QMap<QString, QString> failure = FormFields(Servers[1]->Requests(QStringLiteral("offer_set_info")).value(1));
    EXPECT_EQ(failure.value("guid"), QStringLiteral("{G3}"));
    EXPECT_FALSE(failure.contains("data_out_pdf"));
    EXPECT_EQ(Session.DiscardedOrders, QList<int>{2}) << "the order that failed is taken back, to be made again";
    TECXMLParser document;
    EXPECT_EQ(Decoded(failure.value("data_out"), document).Root()->NamedItem("Constructions")->SubItems(0)
                  ->NamedItem("OFFERXML")->NamedItem("PT")->Text(),
              QStringLiteral("-1"));
    EXPECT_EQ(Worker->RQ(), 1);
}

// Orders that never loaded: their failure documents are in the code page
// an order asks for when it asks for none, whatever the order before asked.
TEST_F(OrderServerRound, FailingOrdersPostTheFailureDocument)
{
    AddOrder(0, QStringLiteral("{UTF8}"), MainMarker);
    // users_id names a file: anything but a number fails the order.
    AddOrder(0, QStringLiteral("{BAD}"), QStringLiteral("other marker"), QStringLiteral("../../x"));
    Servers[0]->OrderInfo.insert(QStringLiteral("{NOXML}"), "Fatal error in index.php");
    Servers[0]->Orders << QStringLiteral("{NOXML}");
    Worker->TimerRTimer();

    QList<HttpRequest> failures = Servers[1]->Requests(QStringLiteral("offer_set_info"));
    ASSERT_EQ(failures.size(), 3);
    failures.removeFirst();
    for (const HttpRequest &failure : failures) {
        const QMap<QString, QString> fields = FormFields(failure);
        EXPECT_TRUE(DecompressBytes(DecodePayload(fields.value("data_out"))).contains("encoding=\"windows-1251\""));
        EXPECT_FALSE(fields.contains("data_out_pdf"));
        TECXMLParser document;
        TXMLItem *only = Decoded(fields.value("data_out"), document).Root()->NamedItem("Constructions");
        ASSERT_EQ(only->SubItemCount(), 1);
        EXPECT_EQ(only->SubItems(0)->NamedItem("OFFERXML")->NamedItem("PT")->Text(), QStringLiteral("-1"));
        EXPECT_FALSE(only->SubItems(0)->NamedItem("MODELXML")->NamedItem("Error")->Text().isEmpty());
    }
    EXPECT_EQ(FormFields(failures.at(0)).value("guid"), QStringLiteral("{BAD}"));
    EXPECT_EQ(FormFields(failures.at(1)).value("guid"), QStringLiteral("{NOXML}"));
    EXPECT_EQ(Session.LoadedOrders.size(), 1);
    EXPECT_EQ(Worker->RQ(), 1);
    EXPECT_TRUE(QDir(Folder.path()).entryList({QStringLiteral("*.fdb*")}, QDir::Files)
                == QStringList{QStringLiteral("BRGLOBAL.FDB")})
        << "nothing was written outside or beside";
    EXPECT_TRUE(Logged(QStringLiteral("Отправка ошибки")));
}

TEST_F(OrderServerRound, AListThatIsNot200EndsTheOrdersButNotTheBarcodes)
{
    AddOrder(0, QStringLiteral("{G1}"), MainMarker);
    Servers[0]->ListStatus = 500;
    Worker->TimerRTimer();
    EXPECT_TRUE(Session.LoadedOrders.isEmpty());
    EXPECT_FALSE(Worker->SlotActive(0));
    EXPECT_TRUE(Worker->SlotActive(1));
    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_get_list")).size(), 1);
    EXPECT_EQ(Session.ClearRuns, 0) << "a round without orders cleans nothing";
}

TEST_F(OrderServerRound, AnUnreachableServerIsLoggedAndTheOtherServed)
{
    const QString gone = Servers[1]->Host();
    Servers[1].reset();
    AddOrder(0, QStringLiteral("{U1}"), MainMarker);
    Worker->TimerRTimer();
    EXPECT_EQ(Session.LoadedOrders.size(), 1);
    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("offer_set_info")).size(), 1);
    EXPECT_EQ(Worker->RQ(), 1);
    int errors = 0;
    bool resultError = false;
    for (const QString &line : Worker->LogLines()) {
        errors += line.contains(QStringLiteral(": Ошибка: ")) ? 1 : 0;
        resultError = resultError || (line.contains(gone + QStringLiteral(": ")) && !line.endsWith(QStringLiteral(": ok")));
    }
    EXPECT_EQ(errors, 4) << "the list and the barcodes of each pass over the unreachable server";
    EXPECT_TRUE(resultError) << "the result post names the server and its error";
    EXPECT_TRUE(TimerR.isActive());
}

TEST_F(OrderServerRound, ACatalogueCopyIsDownloadedOncePerProcess)
{
    const QString remote = QStringLiteral("remote-") + QString::number(QCoreApplication::applicationPid());
    Servers[0]->BaseAnswer = PayloadAnswer(QStringLiteral("data"), EncodeBytesPayload("marker:" + remote.toUtf8()));
    AddOrder(0, QStringLiteral("{C1}"), remote, QStringLiteral("77"));
    Worker->TimerRTimer();
    AddOrder(0, QStringLiteral("{C2}"), remote, QStringLiteral("77"));
    Worker->TimerRTimer();

    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("get_base_full")).size(), 1);
    EXPECT_EQ(FormFields(Servers[0]->Requests(QStringLiteral("get_base_full")).value(0)).value("guid"), remote);
    const QString copy = Session.DatabaseFolder() + QStringLiteral("BRGlobal.0.77.fdb");
    EXPECT_EQ(Session.UpdatedCopies, QStringList{copy});
    EXPECT_EQ(Session.CatalogueMarker(copy), remote);
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
    EXPECT_EQ(Session.LoadedOrders.size(), 2);
}

// A catalogue answer larger than the memory should hold goes to a file as it
// comes and is inflated from there into the copy.
TEST_F(OrderServerRound, ALargeCatalogueGoesThroughFiles)
{
    const QString remote = QStringLiteral("large-") + QString::number(QCoreApplication::applicationPid());
    constexpr qint64 size = qint64(96) << 20;
    Servers[0]->Writers.insert(QStringLiteral("get_base_full"), StoredCatalogueAnswer(remote.toUtf8(), size));
    AddOrder(0, QStringLiteral("{L}"), remote, QStringLiteral("78"));
    ResetPeakMemory();
    const double idle = PeakMemoryMB();
    Worker->TimerRTimer();

    EXPECT_LT(PeakMemoryMB() - idle, 32) << "the answer and the database are " << (size >> 20) << " MB and more";
    const QString copy = Session.DatabaseFolder() + QStringLiteral("BRGlobal.0.78.fdb");
    EXPECT_EQ(QFileInfo(copy).size(), size);
    EXPECT_EQ(Session.CatalogueMarker(copy), remote);
    EXPECT_EQ(Session.LoadedOrders.size(), 1) << Worker->LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(Session.DatabaseFolder())
                  .entryList({QStringLiteral("BRGlobal.0.78*"), QStringLiteral("answer*"), QStringLiteral("payload*")},
                             QDir::Files),
              QStringList{QFileInfo(copy).fileName()})
        << "nothing left beside the copy";
}

TEST_F(OrderServerRound, ABrokenDownloadKeepsTheOldCopy)
{
    const QString copy = Session.DatabaseFolder() + QStringLiteral("BRGlobal.1.9.fdb");
    WriteFile(copy, "marker:old");
    struct Case {
        const char *What;
        QByteArray Answer;
    };
    const QString marker = QStringLiteral("broken-") + QString::number(QCoreApplication::applicationPid());
    for (const Case &c : {Case{"no XML", "Service Unavailable"},
                          Case{"no Base64", PayloadAnswer(QStringLiteral("data"), QStringLiteral("%%%"))},
                          Case{"no zlib", PayloadAnswer(QStringLiteral("data"), QString::fromLatin1(QByteArray("plain").toBase64()))},
                          Case{"no database", PayloadAnswer(QStringLiteral("data"), EncodeBytesPayload("garbage"))}}) {
        Servers[1]->BaseAnswer = c.Answer;
        AddOrder(1, QStringLiteral("{D}"), marker, QStringLiteral("9"));
        Worker->TimerRTimer();
        EXPECT_EQ(Session.CatalogueMarker(copy), QStringLiteral("old")) << c.What;
        EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part"))) << c.What;
        EXPECT_TRUE(Session.LoadedOrders.isEmpty()) << c.What;
        const QMap<QString, QString> failure = FormFields(Servers[0]->Requests(QStringLiteral("offer_set_info")).last());
        EXPECT_EQ(failure.value("guid"), "{D}");
        TECXMLParser document;
        const QString message =
            Decoded(failure.value("data_out"), document).Root()->NamedItem("Constructions")->SubItems(0)
                ->NamedItem("MODELXML")->NamedItem("Error")->Text();
        EXPECT_FALSE(message.contains(Folder.path())) << c.What << ": " << message.toStdString();
    }
    EXPECT_TRUE(Logged(QStringLiteral("Ошибка: not a database ") + copy + QStringLiteral(".part")))
        << "the log keeps the whole path";
}

// A disk too full for the inflated copy keeps the old copy, never the part
// of the new one that fitted; the order waits for a copy.
TEST_F(OrderServerRound, ADiskTooFullForTheCopyKeepsTheOldCopy)
{
    const QString copy = Session.DatabaseFolder() + QStringLiteral("BRGlobal.1.10.fdb");
    WriteFile(copy, "marker:old");
    const QString marker = QStringLiteral("full-") + QString::number(QCoreApplication::applicationPid());
    Servers[1]->BaseAnswer = PayloadAnswer(QStringLiteral("data"), EncodeBytesPayload("marker:" + marker.toUtf8() + '\n' +
                                                                                       QByteArray(200000, '0')));
    AddOrder(1, QStringLiteral("{F}"), marker, QStringLiteral("10"));
    {
        FullDiskAt full(65536);
        Worker->TimerRTimer();
    }
    EXPECT_EQ(Session.CatalogueMarker(copy), QStringLiteral("old"));
    EXPECT_EQ(QFileInfo(copy).size(), 10);
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
    EXPECT_TRUE(Session.LoadedOrders.isEmpty());
}

TEST_F(OrderServerRound, AnUnknownRegionCalculatesWithOverrideMinusOne)
{
    Session.Regions.insert(QStringLiteral("МОСКВА"), 3);
    AddOrder(0, QStringLiteral("{R1}"), MainMarker, QStringLiteral("5"), false, QStringLiteral("москва"));
    AddOrder(0, QStringLiteral("{R2}"), MainMarker, QStringLiteral("5"), false, QStringLiteral("Атлантида"));
    AddOrder(0, QStringLiteral("{R3}"), MainMarker, QStringLiteral("5"), false, QString());
    Worker->TimerRTimer();
    EXPECT_EQ(Session.RegionsAtLoad, (QList<int>{3, -1, 0}));
    EXPECT_EQ(Session.RegionOverride, 0) << "set back after the load";
}

TEST_F(OrderServerRound, EachOrderLoadsTheDictionaryOfItsLanguage)
{
    AddOrder(0, QStringLiteral("{L1}"), MainMarker, QStringLiteral("5"), false, QString(), QStringLiteral("DE"));
    AddOrder(0, QStringLiteral("{L2}"), MainMarker);
    Worker->TimerRTimer();
    EXPECT_EQ(Session.Languages, (QStringList{QStringLiteral("de"), QStringLiteral("ru")}));
}

// A server that keeps listing an order after its result came gets that
// result again each round, also from a restarted worker, and no order is made
// again; once the server lets the order go, its result is forgotten and the
// order would be made anew.
TEST_F(OrderServerRound, ADeliveredOrderListedAgainIsAnsweredWithItsResultAndNotMadeAgain)
{
    AddOrder(0, QStringLiteral("{K}"), MainMarker);
    Servers[0]->KeepListing = true;
    Worker->TimerRTimer();
    Worker->TimerRTimer();
    StartWorker();
    Worker->TimerRTimer();

    EXPECT_EQ(Session.LoadedOrders.size(), 1);
    // The other server took it the first time.
    for (const int slot : {0, 1}) {
        const QList<HttpRequest> posts = Servers[slot]->Requests(QStringLiteral("offer_set_info"));
        ASSERT_EQ(posts.size(), slot == 0 ? 3 : 1) << "to " << slot;
        for (const HttpRequest &post : posts)
            EXPECT_EQ(FormFields(post).value(QStringLiteral("data_out")),
                      FormFields(Servers[0]->Requests(QStringLiteral("offer_set_info")).first()).value(QStringLiteral("data_out")));
    }

    Servers[0]->Orders.clear();
    Worker->TimerRTimer();
    AddOrder(0, QStringLiteral("{K}"), MainMarker);
    Worker->TimerRTimer();
    EXPECT_EQ(Session.LoadedOrders.size(), 2);
}

// A result a server did not take (its answer not "ok", or a worker stopped
// before its post) is posted to it again: when the server that listed the
// order lists it again, and, for the other server, once that one has let
// the order go, each round until it takes it. A result the listing server
// refused is no success.
TEST_F(OrderServerRound, AResultIsPostedAgainToTheServerThatHasNotTakenIt)
{
    AddOrder(0, QStringLiteral("{FROM0}"), MainMarker);
    AddOrder(1, QStringLiteral("{FROM1}"), MainMarker);
    Servers[0]->SetInfoResult = Servers[1]->SetInfoResult = QStringLiteral("error");
    Worker->TimerRTimer();
    EXPECT_EQ(Worker->RQ(), 0);
    EXPECT_FALSE(Logged(QStringLiteral("Ok")));
    for (const int slot : {0, 1})
        EXPECT_TRUE(Logged(QStringLiteral("Ошибка: ")
                           + FillPlaceholders(TranslateText(QStringLiteral("{Сервер заказов %s не принял результат}")),
                                              {Servers[slot]->Host()})))
            << slot;

    // Slot 0 takes what it is sent now, slot 1 still refuses.
    Servers[0]->SetInfoResult = QStringLiteral("ok");
    StartWorker();
    Worker->TimerRTimer();
    EXPECT_TRUE(Logged(QStringLiteral("Ok")));
    // Slot 1 takes it; slot 0 has let {FROM0} go.
    Servers[1]->SetInfoResult = QStringLiteral("ok");
    Worker->TimerRTimer();
    Worker->TimerRTimer();

    EXPECT_EQ(Session.LoadedOrders.size(), 2) << "no order is made again";
    EXPECT_EQ(ResultPosts(0, QStringLiteral("{FROM0}")), 2) << "refused, then taken";
    EXPECT_EQ(ResultPosts(1, QStringLiteral("{FROM0}")), 4) << "refused three times, the last once its server let it go, then taken";
    EXPECT_EQ(ResultPosts(0, QStringLiteral("{FROM1}")), 2) << "refused, then taken";
    EXPECT_EQ(ResultPosts(1, QStringLiteral("{FROM1}")), 3) << "refused twice, then taken";
    EXPECT_TRUE(Servers[1]->Orders.isEmpty());
    EXPECT_TRUE(QDir(Setup.ResultsFolder).entryList({QStringLiteral("*.result")}, QDir::Files).isEmpty());

    // Each further round finds nothing to send.
    Worker->TimerRTimer();
    EXPECT_EQ(Journal.filter(QStringLiteral("offer_set_info")).size(), 11);
}

// An order list refused (past the bounds of XML from outside, its head past
// its bound) or cut off by the server ends that server's orders, not its
// barcodes.
TEST_F(OrderServerRound, AFailedListStillLeavesTheBarcodes)
{
    const auto sent = std::make_shared<qint64>(0);
    const std::pair<const char *, std::function<void(QTcpSocket &)>> cases[] = {
        {"past the bounds of XML", nullptr},
        {"a head past its bound", EndlessHeaderAnswer(sent)},
        {"a closed connection", [](QTcpSocket &Socket) { Socket.disconnectFromHost(); }},
    };
    for (int i = 0; i <= XMLTextBounds().MaxElements; ++i)
        Servers[0]->Orders << QString::number(i);
    for (const auto &[what, list] : cases) {
        if (list)
            Servers[0]->Writers.insert(QStringLiteral("offer_get_list"), list);
        Servers[0]->Barcodes = QStringList{QString::fromLatin1(what)};
        Servers[0]->BarcodeInfo.insert(QString::fromLatin1(what), UnknownUsersBarcode());
        const qsizetype before = Servers[0]->Requests(QStringLiteral("barcode_set_info")).size();
        Worker->TimerRTimer();
        EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_set_info")).size() - before, 1)
            << what << ": " << Worker->LogLines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(Session.LoadedOrders.isEmpty());
}

// Keys out of bounds (empty, or far longer than a GUID) go into no request:
// the first list of a round logs one line for all it refuses, the lists
// after it in the round none for those again, and the other keys are served.
TEST_F(OrderServerRound, KeysOutOfBoundsAreRefusedWithOneLineARound)
{
    Servers[0]->Orders << QString();
    for (int i = 0; i < 1000; ++i)
        Servers[0]->Orders << QString::number(i).leftJustified(MaxRequestKeyLength + 1, QLatin1Char('k'));
    AddOrder(0, QStringLiteral("{OK}"), MainMarker);
    Servers[0]->Barcodes = QStringList{QString(), QStringLiteral("{B}")};
    Servers[0]->BarcodeInfo.insert(QStringLiteral("{B}"), UnknownUsersBarcode());
    const QString refused = QStringLiteral("Ошибка: ")
                            + FillPlaceholders(TranslateText(QStringLiteral("{Ключей отклонено: %s, первый (%s символов): \"%s\"}")),
                                               {QStringLiteral("1001"), QStringLiteral("0"), QString()});
    for (const int round : {1, 2}) {
        Worker->TimerRTimer();
        EXPECT_EQ(Worker->LogLines().filter(refused).size(), round) << Worker->LogLines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Session.LoadedOrders.size(), 1);
    for (const char *action : {"offer_get_info_in", "offer_set_info", "barcode_get_info_in", "barcode_set_info"}) {
        for (const HttpRequest &request : Servers[0]->Requests(QLatin1String(action)))
            EXPECT_FALSE(FormFields(request).value(QStringLiteral("guid")).isEmpty()) << action;
    }
    EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_set_info")).size(), 1);
}

// A round remembers no more refused keys than its bound: past it one line
// says so, each list counts again those it could not remember, and the next
// round starts afresh.
TEST_F(OrderServerRound, ARoundRemembersItsBoundOfRefusedKeys)
{
    Setup.Limits.RememberedRefusals = 4;
    StartWorker();
    for (int i = 0; i < 10; ++i)
        Servers[0]->Orders << QString::number(i).leftJustified(MaxRequestKeyLength + 1, QLatin1Char('k'));
    const auto refused = [](int Count) -> QString {
        return QStringLiteral("Ошибка: ")
               + FillPlaceholders(TranslateText(QStringLiteral("{Ключей отклонено: %s, первый (%s символов): \"%s\"}")),
                                  {QString::number(Count), QString::number(MaxRequestKeyLength + 1),
                                   QString::number(Count == 10 ? 0 : 4).leftJustified(40, u'k') + QStringLiteral("…")});
    };
    const QString full = QStringLiteral("Ошибка: ")
                         + FillPlaceholders(TranslateText(QStringLiteral("{Отклонённых ключей в обходе больше %s, дальше "
                                                                         "каждый список считает свои заново}")),
                                            {QStringLiteral("4")});
    for (const int round : {1, 2}) {
        AddOrder(0, QStringLiteral("{OK%1}").arg(round), MainMarker);
        const qsizetype lists = Servers[0]->Requests(QStringLiteral("offer_get_list")).size();
        Worker->TimerRTimer();
        const QStringList lines = Worker->LogLines();
        const std::string log = lines.join(QLatin1Char('\n')).toStdString();
        // Two lists in the first pass, one in the second.
        ASSERT_EQ(Servers[0]->Requests(QStringLiteral("offer_get_list")).size() - lists, 3) << round << ": " << log;
        EXPECT_EQ(lines.filter(refused(10)).size(), round) << log;
        EXPECT_EQ(lines.filter(refused(6)).size(), 2 * round) << "the six not remembered, in each later list: " << log;
        EXPECT_EQ(lines.filter(full).size(), round) << log;
    }
    EXPECT_EQ(Session.LoadedOrders.size(), 2);
}

// A server that lists a new order at every request gives a round no more
// orders than its first list held: the other server's order and barcodes
// are served in the same round, and the round ends.
TEST_F(OrderServerRound, AServerListingANewOrderAtEveryRequestDoesNotHoldTheRound)
{
    int flood = 0;
    Servers[0]->OnList = [this, &flood] {
        // Bounded, so that a worker that stays with it fails rather than hangs.
        if (flood < 50)
            AddOrder(0, QStringLiteral("{FLOOD%1}").arg(++flood), MainMarker);
    };
    AddOrder(1, QStringLiteral("{CALM}"), MainMarker);
    Servers[1]->Barcodes = QStringList{QStringLiteral("{B}")};
    Servers[1]->BarcodeInfo.insert(QStringLiteral("{B}"), UnknownUsersBarcode());
    Worker->TimerRTimer();

    EXPECT_EQ(ResultPosts(1, QStringLiteral("{CALM}")), 1);
    EXPECT_EQ(Servers[1]->Requests(QStringLiteral("barcode_set_info")).size(), 1);
    EXPECT_EQ(Session.LoadedOrders.size(), 2) << "the one order of the flood's first list, and the calm one";
    EXPECT_TRUE(TimerR.isActive());

    // The next round takes again what its first list holds: those left and
    // the one it adds.
    const qsizetype listed = Servers[0]->Orders.size() + 1;
    Worker->TimerRTimer();
    EXPECT_EQ(Session.LoadedOrders.size(), 2 + listed);
}

// A server left at its placeholder address is neither asked nor sent
// anything, and the results of the other server's orders are owed to it
// nothing: each pass says in one line that it is not configured, and an
// upload there is refused.
TEST_F(OrderServerRound, AServerNobodyConfiguredIsNeitherAskedNorOwedResults)
{
    Setup.Hosts[1] = QStringLiteral("orders2.brelmox.example");
    StartWorker();
    AddOrder(0, QStringLiteral("{ONE}"), MainMarker);
    Worker->TimerRTimer();
    Worker->TimerRTimer();

    EXPECT_EQ(Session.LoadedOrders.size(), 1);
    EXPECT_EQ(ResultPosts(0, QStringLiteral("{ONE}")), 1);
    EXPECT_TRUE(Journal.filter(QRegularExpression(QStringLiteral("^1:"))).isEmpty()) << Journal.join(u' ').toStdString();
    EXPECT_TRUE(QDir(Setup.ResultsFolder).entryList({QStringLiteral("*.result")}, QDir::Files).isEmpty());
    const QStringList lines = Worker->LogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("OrderServer2")).size(), 3) << "two passes, then one: "
                                                                       << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Ошибка")).isEmpty()) << lines.join(u'\n').toStdString();
    try {
        Worker->UploadCatalogue(1, MainMarker);
        ADD_FAILURE() << "an upload went to the placeholder";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("OrderServer2"))) << error.Message().toStdString();
    }
}

// A kept result whose servers owed name others than slot 0 and 1 is owed to
// those of the two it names.
TEST_F(OrderServerRound, AKeptResultOwedToUnknownServersGoesToTheKnownOnes)
{
    const auto keep = [this](const QString &Guid, const QList<int> &Owed) {
        ASSERT_TRUE(QDir().mkpath(Setup.ResultsFolder));
        QFile file(Setup.ResultsFolder + QStringLiteral("0-")
                   + QString::fromLatin1(QCryptographicHash::hash(Guid.toUtf8(), QCryptographicHash::Sha1).toHex())
                   + QStringLiteral(".result"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        stream << Guid << QList<std::pair<QString, QString>>{{QStringLiteral("data_out"), QStringLiteral("kept")}}
               << Owed;
    };
    keep(QStringLiteral("{LISTED}"), {7, 1, -1, 2});
    keep(QStringLiteral("{GONE}"), {1000000, 1});
    Servers[0]->Orders << QStringLiteral("{LISTED}");
    Worker->TimerRTimer();

    for (const QString &guid : {QStringLiteral("{LISTED}"), QStringLiteral("{GONE}")})
        EXPECT_EQ(ResultPosts(1, guid), 1) << guid.toStdString();
    EXPECT_EQ(ResultPosts(0, QStringLiteral("{LISTED}")), 1) << "it lists the order";
    EXPECT_EQ(ResultPosts(0, QStringLiteral("{GONE}")), 0);
    EXPECT_TRUE(Session.LoadedOrders.isEmpty());
}

// What a worker stopped in the middle of an order's import left is gone
// after the first round of the next start: the order it was storing and
// the order documents.
TEST_F(OrderServerRound, TheNextStartTakesBackAnImportCutShort)
{
    AddOrder(0, QStringLiteral("{I1}"), MainMarker);
    Worker->TimerRTimer();
    EXPECT_TRUE(Session.DiscardedOrders.isEmpty()) << "a whole import is kept";
    const QString documents = Setup.ResultsFolder + QStringLiteral("orders/");
    ASSERT_TRUE(QDir(documents).exists());
    EXPECT_TRUE(QDir(documents).isEmpty()) << "each order's document goes with its load";

    // As a kill inside the import of the next order leaves them, and then a
    // kill just after the result of a third was kept.
    const QString note = Setup.ResultsFolder + QStringLiteral("import.pending");
    ImportJournal journal(note);
    journal.Begin({7, 0, QStringLiteral("{I2}")});
    WriteFile(documents + QStringLiteral("orderAbCdEf.xml"), "<Offer><ClientFields/></Offer>");
    StartWorker();
    Worker->TimerRTimer();
    EXPECT_EQ(Session.DiscardedOrders, QList<int>{7});
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_TRUE(QDir(documents).isEmpty());
    Worker->TimerRTimer();
    EXPECT_EQ(Session.DiscardedOrders, QList<int>{7});

    Servers[0]->KeepListing = true;
    AddOrder(0, QStringLiteral("{I3}"), MainMarker);
    Worker->TimerRTimer();
    journal.Begin({2, 0, QStringLiteral("{I3}")});
    StartWorker();
    Worker->TimerRTimer();
    EXPECT_EQ(Session.DiscardedOrders, QList<int>{7}) << "a kept result's order is whole";
    EXPECT_FALSE(QFileInfo::exists(note));
}

// A callback brings the next round near, but no sooner than a second after
// the last one ended; a stream of them is one line in the log.
TEST_F(OrderServerRound, ACallbackBringsTheNextRoundAfterASecondsRest)
{
    const ListMoments lists(*Servers[0]);
    Worker->TimerRTimer();
    ASSERT_TRUE(TimerR.isActive());
    {
        const CallbackFlood flood(Worker->CallbackPorts().value(1));
        // Without a callback the next round comes a minute after the last.
        ASSERT_TRUE(ServeEventsUntil([&lists] { return lists.Size() == 3; }, std::chrono::seconds(50)));
    }
    // A timer may come a little early.
    EXPECT_GE(lists.ShortestGap(), 900) << "a round a second at most";
    EXPECT_EQ(Worker->LogLines().filter(QStringLiteral("CallBack from 127.0.0.1:")).size(), 1);
}

// SIGTERM in the middle of a request: the request is cut and logged as
// stopped, the order it served is not reported as failed, and the round
// sends nothing after it: no other request, no renewal of the mapping.
TEST_F(OrderServerRound, TermInTheMiddleOfARequestEndsTheRoundWithoutSendingMore)
{
    int mappings = 0;
    Setup.DiscoverGateway = [&mappings] {
        class Counted final : public PortMapping {
        public:
            explicit Counted(int &Count)
                : FCount(Count)
            {
            }
            bool AddUdp(int, int, const QString &, const QString &) override { return ++FCount > 0; }

        private:
            int &FCount;
        };
        return std::make_unique<Counted>(mappings);
    };
    StartWorker();
    ASSERT_EQ(mappings, 1);
    AddOrder(0, QStringLiteral("{CUT}"), MainMarker);
    AddOrder(1, QStringLiteral("{NEXT}"), MainMarker);
    Servers[0]->Writers.insert(QStringLiteral("offer_get_info_in"), TrickledAnswer(QByteArray(1000, ' '), 100));
    Journal.clear();
    RunWithTermWhen([this] { Worker->TimerRTimer(); },
                    [this] { return !Servers[0]->Requests(QStringLiteral("offer_get_info_in")).isEmpty(); });

    const std::string log = Worker->LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Journal, (QStringList{QStringLiteral("0:offer_get_list"), QStringLiteral("0:offer_get_info_in")})) << log;
    EXPECT_EQ(Worker->LogLines().filter(QStringLiteral("Запрос прерван: программа завершается")).size(), 1) << log;
    EXPECT_TRUE(Worker->LogLines().filter(QStringLiteral("Ответ сервера не является документом XML")).isEmpty()) << log;
    EXPECT_EQ(mappings, 1) << "a renewal after the signal";
    EXPECT_TRUE(Session.LoadedOrders.isEmpty());
    EXPECT_EQ(Session.ClearRuns, 0);
}

// SIGTERM while a result is posted: the post, and the one to the second
// server after it, are logged as cut, not as the server's refusal, and the
// order is not counted as answered.
TEST_F(OrderServerRound, TermDuringAResultPostIsLoggedAsCut)
{
    AddOrder(0, QStringLiteral("{CUT}"), MainMarker);
    Servers[0]->Writers.insert(QStringLiteral("offer_set_info"), TrickledAnswer(QByteArray(1000, ' '), 100));
    RunWithTermWhen([this] { Worker->TimerRTimer(); },
                    [this] { return !Servers[0]->Requests(QStringLiteral("offer_set_info")).isEmpty(); });

    const std::string log = Worker->LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Worker->LogLines().filter(QStringLiteral("Запрос прерван: программа завершается")).size(), 2) << log;
    EXPECT_TRUE(Worker->LogLines().filter(QStringLiteral("не принял результат")).isEmpty()) << log;
    EXPECT_EQ(Worker->RQ(), 0);
}

TEST_F(OrderServerRound, BarcodeRequests)
{
    const auto request = [](const QString &User, const QString &Code) {
        TECXMLParser document;
        document.Root()->NamedItem(QStringLiteral("User"))->SetText(User);
        document.Root()->NamedItem(QStringLiteral("Barcode"))->SetText(Code);
        document.Root()->NamedItem(QStringLiteral("Shift"))->SetText(QStringLiteral("2"));
        return PayloadAnswer(QStringLiteral("data_in"), EncodeDocumentPayload(document));
    };
    Session.Users.insert(QStringLiteral("ПЕТРОВ"), QStringLiteral("Петров"));
    Servers[0]->Barcodes = QStringList{"{B1}", "{B2}", "{B3}", "{B4}", "{B5}"};
    Servers[0]->BarcodeInfo.insert("{B1}", request(QStringLiteral("Сидоров"), QStringLiteral("0042")));
    Servers[0]->BarcodeInfo.insert("{B2}", request(QStringLiteral("петров"), QStringLiteral("0042")));
    Servers[0]->BarcodeInfo.insert("{B3}", request(QStringLiteral("Петров"), QStringLiteral("9999")));
    Servers[0]->BarcodeInfo.insert("{B4}", "not xml");
    // a document whose root has no name: its answer, written in it, would be lost
    Servers[0]->BarcodeInfo.insert(
        "{B5}", PayloadAnswer(QStringLiteral("data_in"), EncodeBytesPayload("<>Петров</>")));
    Worker->TimerRTimer();

    const QList<HttpRequest> answers = Servers[0]->Requests(QStringLiteral("barcode_set_info"));
    ASSERT_EQ(answers.size(), 4) << "the broken request is logged and the others still go";
    struct Expected {
        const char *Status;
        QString Info;
    };
    const Expected expected[] = {{"2", QStringLiteral("Login fail")},
                                 {"1", QStringLiteral("Заказ 15, изделие 2")},
                                 {"2", QStringLiteral("Unknown code")}};
    for (int i = 0; i < 3; ++i) {
        TECXMLParser document;
        Decoded(FormFields(answers.at(i)).value("data_out"), document);
        EXPECT_EQ(document.Root()->NamedItem("status")->Text(), QLatin1String(expected[i].Status)) << i;
        EXPECT_EQ(document.Root()->NamedItem("info")->Text(), expected[i].Info) << i;
        EXPECT_EQ(document.Root()->NamedItem("Shift")->Text(), QStringLiteral("2")) << i;
    }
    TECXMLParser fresh;
    Decoded(FormFields(answers.at(3)).value("data_out"), fresh);
    EXPECT_EQ(fresh.Root()->GetAsString(), QStringLiteral("<Node>\r\n  <status>2</status>\r\n  <info>Unknown code</info>\r\n</Node>"));
    EXPECT_EQ(StationsMade, 2) << "a failed user check makes no station";
    EXPECT_EQ(Session.SessionUser, QStringLiteral("1"));
    EXPECT_EQ(Worker->RQ(), 5);
    EXPECT_EQ(Session.ClearRuns, 0);
}

} // namespace
