// GetMatList of an 8,000-row list through the automation interface on a
// private session bus (marshalling, the bus and the client's demarshalling)
// against building the same variant rows in the process.

#include "bench_support.h"

#include "calc/state/calc_state.h"
#include "server/automation_server.h"
#include "server/brelmox_srv_f.h"
#include "server/brelmox_srvd_f.h"
#include "server/ole_variant_dbus.h"

#include <QApplication>
#include <QDBusMessage>
#include <QProcess>

#include <cstdio>

namespace {

// Four benchmarks share one world, built by whichever runs first: a private bus, an
// AutomationServer on one connection, a client on another, and a filled ProductList. Two of them
// time the whole bus call and the direct call on the server's inner object, and the other two time
// only the writing or only the reading of the variant. Each leaves its mean seconds in
// TimedSeconds under its own key, and main turns those keys into the ratio lines. The bus must be
// up before the connections are made, and the world must be released while the QApplication still
// exists.
constexpr int Rows = 8000;

// The bus, the server's and the client's connections, and the list.
struct BusWorld {
    BusWorld()
    {
        Daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // With --print-address the daemon writes its address as its first line of output. If it
        // does not start or print within ten seconds each, Address stays empty, and the benchmarks
        // that need the bus test for that.
        if (Daemon.waitForStarted(10000) && Daemon.waitForReadyRead(10000))
            Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        ServerConnection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Address, QStringLiteral("server")));
        ClientConnection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Address, QStringLiteral("client")));
        Server = std::make_unique<AutomationServer>(*ServerConnection);
        Server->Start();
        MaterialList &list = Calc().ProductList;
        list.Rows.resize(Rows);
        for (int i = 0; i < Rows; ++i) {
            matlist &row = list.Rows[size_t(i)];
            row.id = i;
            // Profile names repeat every 50 rows, so rows 0 and 50 are both "Профиль 0", while
            // each articul is unique.
            row.prof = QStringLiteral("Профиль ") + QString::number(i % 50);
            row.articul = QStringLiteral("A") + QString::number(i);
            row.pid = QStringLiteral("R1, R2");
            row.znach = 1.25 + i;
            row.qty = 2;
            row.prize = 10.5;
        }
        // Last is the index of the final row, not a count: 7999 for 8,000 rows.
        list.Last = Rows - 1;
    }
    ~BusWorld()
    {
        // Takes things down in reverse: the server before the connection it was given, then both
        // named connections, and the daemon last. Waiting after the kill keeps QProcess from being
        // destroyed while its child still runs.
        Server.reset();
        ServerConnection.reset();
        ClientConnection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        Daemon.kill();
        Daemon.waitForFinished();
    }

    QDBusMessage Reply()
    {
        // Addresses the server by its connection's unique bus name, so the call does not depend on
        // a registered service name.
        QDBusMessage call = QDBusMessage::createMethodCall(ServerConnection->baseService(), QStringLiteral("/BrelmoxSRVD"),
                                                           QStringLiteral("brelmox.IBrelmoxSRVD"), QStringLiteral("GetMatList"));
        call.setArguments({0, QVariant::fromValue(DBusOleVariant{})});
        // Client and server live in the same process, so the wait has to keep the event loop
        // running for the server to answer. A plain blocking call would hold that loop up. The
        // limit is 60 seconds.
        return ClientConnection->call(call, QDBus::BlockWithGui, 60000);
    }
    QVariant CallOverTheBus()
    {
        // The variant arrives still marshalled as a QDBusArgument. Unpacking it here puts the
        // client's reading inside the timed call.
        return qdbus_cast<DBusOleVariant>(Reply().arguments().value(0).value<QDBusArgument>()).Value;
    }

    QProcess Daemon;
    QString Address;
    std::unique_ptr<QDBusConnection> ServerConnection;
    std::unique_ptr<QDBusConnection> ClientConnection;
    std::unique_ptr<AutomationServer> Server;
};

SharedFixture<BusWorld> World;

void GetMatListOverTheBus(benchmark::State &state)
{
    BusWorld &world = World.Get();
    if (world.Address.isEmpty()) {
        state.SkipWithError("dbus-daemon is missing");
        return;
    }
    for (auto _ : state)
        Timed(state, "bus", [&] { benchmark::DoNotOptimize(world.CallOverTheBus()); });
}
// The fixed count matters: Timed divides by it and adds to the key, so ten shares make one mean.
// Left to choose its own count, the library could run the function several times and add up
// several means.
BENCHMARK(GetMatListOverTheBus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void GetMatListInProcess(benchmark::State &state)
{
    BusWorld &world = World.Get();
    for (auto _ : state)
        Timed(state, "in process", [&] {
            // A fresh variant for each iteration, so no call finds the previous result in it.
            QVariant list;
            world.Server->Object().Inner().GetMatList(0, list);
            benchmark::DoNotOptimize(list);
        });
}
BENCHMARK(GetMatListInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The two ends of the bus path without the bus: the server writing the
// reply's argument and the client reading it back into variants. What they
// and the bus add to the rows is the message library's work per element.
void GetMatListMarshalledOnly(benchmark::State &state)
{
    BusWorld &world = World.Get();
    QVariant list;
    // Built once outside the timed part, so only the writing is measured.
    world.Server->Object().Inner().GetMatList(0, list);
    for (auto _ : state)
        Timed(state, "marshalling", [&] {
            QDBusArgument argument;
            argument << DBusOleVariant{list};
            benchmark::DoNotOptimize(argument);
        });
}
BENCHMARK(GetMatListMarshalledOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void GetMatListReadOnly(benchmark::State &state)
{
    BusWorld &world = World.Get();
    if (world.Address.isEmpty()) {
        state.SkipWithError("dbus-daemon is missing");
        return;
    }
    // One real reply serves all iterations. Each one reads through its own copy of the argument,
    // which leaves the stored message at its start for the next.
    const QDBusMessage reply = world.Reply();
    for (auto _ : state)
        Timed(state, "reading", [&] {
            benchmark::DoNotOptimize(qdbus_cast<DBusOleVariant>(reply.arguments().value(0).value<QDBusArgument>()));
        });
}
BENCHMARK(GetMatListReadOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    // A benchmark filter or a skipped benchmark leaves keys out, so each is looked up before at()
    // would throw on it. 30 ms against 10 ms prints a ratio of 3.00.
    if (seconds.count("bus") && seconds.count("in process") && seconds.at("in process") > 0)
        std::printf("GetMatList of %d rows: bus %.1f ms, in process %.1f ms, ratio %.2f (target: at most 3)\n", Rows,
                    seconds.at("bus") * 1000, seconds.at("in process") * 1000,
                    seconds.at("bus") / seconds.at("in process"));
    if (seconds.count("marshalling") && seconds.count("reading"))
        std::printf("of the bus path: writing the reply %.1f ms, reading it %.1f ms\n", seconds.at("marshalling") * 1000,
                    seconds.at("reading") * 1000);
    World.Release();
    benchmark::Shutdown();
    return 0;
}
