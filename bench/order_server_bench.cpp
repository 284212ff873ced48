// The order servers' payload coding: a 20 MB catalogue database and the
// result document of 2,000 constructions, encoded and decoded, against zlib
// level 9 and Base64 alone on the same bytes in the same run: those two set
// the floor, the line-break and escaping steps and the tree are the overhead.
// And the answer of a request read within its bound and time, a 1 MB answer
// over loopback, against the same answer read whole with readAll. And a
// worker's round over an order list of 100,000 keys that it refuses (one
// past the length bound), against reading that list alone; a round of 40
// orders from a server that lists 100,000 new refused keys at every list,
// with the memory it takes; and the worker's end when the program is told
// to end while its start waits on a gateway that drips its description.

#include "bench_support.h"
#include "common/loopback_servers.h"
#include "fake_order_server_session.h"
#include "fake_order_servers.h"
#include "data/network/http_exchange.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "server/order_server_protocol.h"
#include "server/order_server_worker.h"
#include "server/port_mapping.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qsizetype DatabaseBytes = qsizetype(20) << 20;
constexpr int Constructions = 2000;

// Pages of a database file: runs of repeated values among varied ones.
QByteArray DatabaseFile()
{
    QRandomGenerator random(11);
    QByteArray file(DatabaseBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = (i / 64) % 3 == 0 ? char(random.bounded(256)) : char(i % 16);
    return file;
}

void BuildResult(TXMLItem &Root)
{
    TXMLItem *list = Root.NamedItem(QStringLiteral("Constructions"));
    for (int i = 0; i < Constructions; ++i) {
        TXMLItem *construction = list->New();
        TXMLItem *offer = construction->NamedItem(QStringLiteral("OFFERXML"));
        offer->NamedItem(QStringLiteral("PT"))->SetAsFloat(1000.0 + i);
        TXMLItem *items = offer->NamedItem(QStringLiteral("OfferItems"));
        for (int row = 0; row < 8; ++row) {
            TXMLItem *item = items->New();
            item->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Профиль рамы %1").arg(row));
            item->NamedItem(QStringLiteral("PR"))->SetAsFloat(12.5 * row);
        }
        TXMLItem *model = construction->NamedItem(QStringLiteral("MODELXML"));
        model->NamedItem(QStringLiteral("Width"))->SetAsInteger(1000 + i % 700);
        model->NamedItem(QStringLiteral("Height"))->SetAsInteger(1200 + i % 500);
        construction->NamedItem(QStringLiteral("RPOS"))->SetAsInteger(i + 1);
    }
}

struct Payloads {
    QByteArray Database = DatabaseFile();
    QString DatabaseText = EncodeBytesPayload(Database);
    TECXMLParser Result;
    QByteArray ResultText;
    QString ResultPayload;
    Payloads()
    {
        BuildResult(*Result.Root());
        ResultText = Result.SaveToBytes();
        ResultPayload = EncodeDocumentPayload(Result);
    }
};

Payloads &ThePayloads()
{
    static Payloads payloads;
    return payloads;
}

// zlib and Base64 alone, as the floor.
QByteArray RawEncode(const QByteArray &Bytes)
{
    return CompressBytes(Bytes).toBase64();
}

QByteArray RawDecode(const QString &Text, qint64 Size)
{
    return DecompressBytes(QByteArray::fromBase64(Text.toLatin1()), Size);
}

void EncodeDatabase()
{
    benchmark::DoNotOptimize(EncodeBytesPayload(ThePayloads().Database));
}

void DecodeDatabase()
{
    if (DecodeBytesPayload(ThePayloads().DatabaseText, MaxCatalogueBytes).size() != DatabaseBytes)
        std::abort();
}

void EncodeResult()
{
    benchmark::DoNotOptimize(EncodeDocumentPayload(ThePayloads().Result));
}

void DecodeResult()
{
    TECXMLParser document;
    DecodeDocumentPayload(ThePayloads().ResultPayload, document);
    if (document.Root()->NamedItem(QStringLiteral("Constructions"))->Count() != Constructions)
        std::abort();
}

// The decoding steps alone, without reading the text into a tree.
void DecodeResultText()
{
    benchmark::DoNotOptimize(InflateXMLText(DecodePayload(ThePayloads().ResultPayload)));
}

void RawEncodeDatabase() { benchmark::DoNotOptimize(RawEncode(ThePayloads().Database)); }
void RawDecodeDatabase() { benchmark::DoNotOptimize(RawDecode(ThePayloads().DatabaseText, MaxCatalogueBytes)); }
void RawEncodeResult() { benchmark::DoNotOptimize(RawEncode(ThePayloads().ResultText)); }
void RawDecodeResult() { benchmark::DoNotOptimize(RawDecode(ThePayloads().ResultPayload, MaxCatalogueBytes)); }

constexpr qsizetype AnswerBytes = qsizetype(1) << 20;

// A server on loopback answering every request with 1 MB of XML text.
struct AnswerServer {
    LoopbackHttpServer Server{[](const HttpRequest &) {
        LoopbackHttpServer::Reply reply;
        reply.ContentType = "text/xml";
        reply.Body = "<r><data>" + QByteArray(AnswerBytes - 20, 'A') + "</data></r>";
        return reply;
    }};
    QUrl Url{QStringLiteral("http://") + Server.Address() + QStringLiteral("/index.php")};
};

AnswerServer &TheServer()
{
    static AnswerServer server;
    return server;
}

// As the worker reads an answer: a 16 MB bound, a total time and the
// silence time-out. Both reads keep their client, and so their connection.
void BoundedRead()
{
    static HttpExchange client;
    client.SetTimeout(5000);
    client.SetTotalTimeout(5000);
    client.SetMaxBytes(qint64(16) << 20);
    const HttpAnswer answer = client.Get(TheServer().Url);
    if (answer.Body.size() < AnswerBytes - 20 || answer.Cut)
        std::abort();
}

// The same answer read whole once it has come.
void PlainRead()
{
    static QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkReply *reply = manager.get(QNetworkRequest(TheServer().Url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (reply->readAll().size() < AnswerBytes - 20)
        std::abort();
    reply->deleteLater();
}

constexpr int RefusedKeys = 100000;

// A started worker on the fake session, its two servers on loopback.
struct FakeServersWorker {
    QTemporaryDir Folder;
    FakeOrderServerSession Session{Folder.path() + QLatin1Char('/')};
    QStringList Journal;
    FakeOrderServer Servers[2]{FakeOrderServer(0, Journal), FakeOrderServer(1, Journal)};
    QTimer TimerR;
    std::unique_ptr<OrderServerWorker> Worker;
    FakeServersWorker()
    {
        OrderServerWorkerSetup setup;
        setup.Hosts = {Servers[0].Host(), Servers[1].Host()};
        setup.Ports = FreePorts();
        setup.ResultsFolder = Folder.path() + QStringLiteral("/results/");
        Worker = std::make_unique<OrderServerWorker>(Session, TimerR, setup);
        Worker->FormCreate();
    }
};

// A worker whose first server lists RefusedKeys keys one character past the
// bound, and whose second lists nothing.
struct RefusingRound : FakeServersWorker {
    QByteArray List;
    RefusingRound()
    {
        for (int i = 0; i < RefusedKeys; ++i)
            Servers[0].Orders << QString::number(i).leftJustified(MaxRequestKeyLength + 1, QLatin1Char('k'));
        List = "<r><result>ok</result><Offers>";
        for (const QString &key : std::as_const(Servers[0].Orders))
            List += "<i>" + key.toUtf8() + "</i>";
        List += "</Offers></r>";
    }
};

RefusingRound &TheRefusingRound()
{
    static RefusingRound round;
    return round;
}

void RoundOfRefusedKeys()
{
    TheRefusingRound().Worker->TimerRTimer();
}

// The floor: the same list parsed once.
void ParseRefusedList()
{
    TECXMLParser list;
    ParseAnswer(list, TheRefusingRound().List);
    if (list.Root()->NamedItem(QStringLiteral("Offers"))->SubItemCount() != RefusedKeys)
        std::abort();
}

constexpr int FloodedOrders = 40;

// A worker whose first server lists FloodedOrders orders and, at every list,
// RefusedKeys new keys one past the bound (the set of keys the round has
// refused is then set by the server alone); the second lists nothing.
struct FloodingRound : FakeServersWorker {
    int Made = 0;
    int Rounds = 0;
    FloodingRound()
    {
        Servers[0].OnList = [this] {
            QStringList &orders = Servers[0].Orders;
            orders.removeIf([](const QString &Key) { return Key.size() > MaxRequestKeyLength; });
            for (int i = 0; i < RefusedKeys; ++i)
                orders << QString::number(++Made).leftJustified(MaxRequestKeyLength + 1, QLatin1Char('k'));
        };
    }
    // A round over FloodedOrders new orders.
    void Run()
    {
        ++Rounds;
        TECXMLParser order;
        order.Root()->SetName(QStringLiteral("Offer"));
        for (int i = 0; i < FloodedOrders; ++i) {
            const QString guid = QStringLiteral("{R%1-%2}").arg(Rounds).arg(i);
            Servers[0].Orders.prepend(guid);
            Servers[0].OrderInfo.insert(guid, OrderInfoAnswer(QString(), QStringLiteral("5"), order));
        }
        Worker->TimerRTimer();
        if (Session.LoadedOrders.size() != Rounds * FloodedOrders)
            std::abort();
    }
};

FloodingRound &TheFloodingRound()
{
    static FloodingRound round;
    return round;
}

// The round, and the peak of the process's memory over what it held before.
void RoundOfOrdersAmongNewRefusedKeys(benchmark::State &state)
{
    FloodingRound &round = TheFloodingRound();
    double peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double idle = PeakMemoryMB();
        round.Run();
        peak = std::max(peak, PeakMemoryMB() - idle);
    }
    state.counters["peak_MB_over_idle"] = peak;
}

// From the program told to end (QCoreApplication::exit, as SIGTERM's
// handler ends the loops) while the worker's start waits on a gateway that
// drips its description, to the worker gone. A wait the quit did not cut
// would run to the gateway's bound, and an end that waited for the
// gateway's call as long again.
void EndWhileTheStartWaitsOnTheGateway(benchmark::State &state)
{
    QTemporaryDir folder;
    FakeOrderServerSession session{folder.path() + QLatin1Char('/')};
    for (auto _ : state) {
        const DrippingGateway gateway(folder.filePath(QStringLiteral("minissdpd.sock")));
        OrderServerWorkerSetup setup;
        setup.Ports = FreePorts();
        setup.ResultsFolder = folder.path() + QStringLiteral("/results/");
        setup.DiscoverGateway = [path = gateway.SocketPath()] { return DiscoverPortMapping(100, path); };
        QTimer timerR;
        auto worker = std::make_unique<OrderServerWorker>(session, timerR, setup);
        std::chrono::steady_clock::time_point quit;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (gateway.Requests() == 0)
                return;
            watch.stop();
            quit = std::chrono::steady_clock::now();
            QCoreApplication::exit(0);
        });
        watch.start(5);
        QTimer::singleShot(0, [&] {
            worker->FormCreate();
            worker.reset();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        const std::chrono::duration<double> ending = std::chrono::steady_clock::now() - quit;
        state.SetIterationTime(ending.count());
    }
}

template <void (*Work)()>
void Run(benchmark::State &state)
{
    for (auto _ : state)
        Work();
}
BENCHMARK(Run<EncodeDatabase>)->Name("EncodeDatabase")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<RawEncodeDatabase>)->Name("ZlibBase64EncodeDatabase")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<DecodeDatabase>)->Name("DecodeDatabase")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<RawDecodeDatabase>)->Name("ZlibBase64DecodeDatabase")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<EncodeResult>)->Name("EncodeResult")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<RawEncodeResult>)->Name("ZlibBase64EncodeResult")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<DecodeResult>)->Name("DecodeResult")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<DecodeResultText>)->Name("DecodeResultText")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<RawDecodeResult>)->Name("ZlibBase64DecodeResult")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<BoundedRead>)->Name("BoundedRead1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<PlainRead>)->Name("ReadAll1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<RoundOfRefusedKeys>)->Name("RoundOf100000RefusedKeys")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<ParseRefusedList>)->Name("ParseListOf100000Keys")->Unit(benchmark::kMillisecond);
BENCHMARK(RoundOfOrdersAmongNewRefusedKeys)
    ->Name("RoundOf40OrdersWith100000NewRefusedKeysAList")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EndWhileTheStartWaitsOnTheGateway)
    ->Name("EndOnQuitWhileTheStartWaitsOnADrippingGateway")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void Ratio(const char *What, void (*Codec)(), void (*Floor)())
{
    const double codec = MedianNanoseconds(3, Codec) / 1e6;
    const double floor = MedianNanoseconds(3, Floor) / 1e6;
    std::printf("%s: codec %.1f ms, zlib and Base64 alone %.1f ms, ratio %.2f (target <= 1.5)\n", What, codec, floor,
                codec / floor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    std::printf("database %.1f MB, result document of %d constructions %.1f MB of XML text\n",
                double(DatabaseBytes) / 1048576.0, Constructions, double(ThePayloads().ResultText.size()) / 1048576.0);
    Ratio("encode database", EncodeDatabase, RawEncodeDatabase);
    Ratio("decode database", DecodeDatabase, RawDecodeDatabase);
    Ratio("encode result", EncodeResult, RawEncodeResult);
    Ratio("decode result to its text", DecodeResultText, RawDecodeResult);
    Ratio("decode result into a tree", DecodeResult, RawDecodeResult);
    std::printf("1 MB answer read within its bound and time against readAll, paired runs: ratio %.2f (target <= 1.1)\n",
                MedianPairedRatio(101, BoundedRead, PlainRead));
    const double round = MedianNanoseconds(3, RoundOfRefusedKeys) / 1e6;
    const double parse = MedianNanoseconds(3, ParseRefusedList) / 1e6;
    std::printf("round over a list of %d refused keys (%.1f MB) %.0f ms, the list parsed alone %.0f ms, ratio %.2f "
                "(target <= 10: the fake server writing the list on this thread, its transfer, its reading and "
                "one log line; a cost that grew with the square of the list would take minutes)\n",
                RefusedKeys, double(TheRefusingRound().List.size()) / 1048576.0, round, parse, round / parse);
    return 0;
}
