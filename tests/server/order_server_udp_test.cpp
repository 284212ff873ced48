#include "common/event_wait.h"
#include "fake_order_server_session.h"
#include "fake_order_servers.h"
#include "term_during.h"

#include "server/order_server_worker.h"
#include "server/port_mapping.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The datagrams a socket receives until Wanted came, within Limit.
QStringList Receive(QUdpSocket &Socket, int Wanted, std::chrono::milliseconds Limit = PatientWait)
{
    QStringList texts;
    ServeEventsUntil(
        [&] {
            while (Socket.hasPendingDatagrams())
                texts << QString::fromUtf8(Socket.receiveDatagram().data());
            return texts.size() >= Wanted;
        },
        Limit);
    return texts;
}

// What must not come shows within this time, if at all.
constexpr std::chrono::milliseconds Silence{300};

// A gateway that refuses the first mappings it is asked for.
class GatewayStub final : public PortMapping {
public:
    explicit GatewayStub(int Refusals)
        : FRefusals(Refusals)
    {
    }
    bool AddUdp(int External, int Internal, const QString &, const QString &Description) override
    {
        Mappings << QStringLiteral("%1>%2 %3").arg(External).arg(Internal).arg(Description);
        return --FRefusals < 0;
    }
    QStringList Mappings;

private:
    int FRefusals;
};

// The calls to a gateway: how many came and how many still run, held
// until the test releases them.
struct GatewayCallCount {
    std::atomic<int> Made{0};
    std::atomic<int> Running{0};
    std::atomic<bool> Released{false};
};

// Holds a gateway call until the test releases it, counted.
void StallGatewayCall(GatewayCallCount &Calls)
{
    ++Calls.Made;
    ++Calls.Running;
    while (!Calls.Released)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    --Calls.Running;
}

// A gateway that maps the first Answered ports and keeps every later call.
class StalledGateway final : public PortMapping {
public:
    StalledGateway(int Answered, std::shared_ptr<GatewayCallCount> Calls)
        : FAnswered(Answered)
        , FCalls(std::move(Calls))
    {
    }
    bool AddUdp(int, int, const QString &, const QString &) override
    {
        if (FAnswered-- > 0)
            return true;
        StallGatewayCall(*FCalls);
        return false;
    }

private:
    int FAnswered;
    std::shared_ptr<GatewayCallCount> FCalls;
};

class OrderServerUdp : public ::testing::Test {
protected:
    void Start(std::function<std::unique_ptr<PortMapping>()> Gateway = nullptr,
               int GatewayBound = OrderServerLimits().Gateway)
    {
        OrderServerWorkerSetup setup;
        setup.Ports = FreePorts();
        setup.DiscoverGateway = std::move(Gateway);
        setup.Limits.Gateway = GatewayBound;
        setup.ResultsFolder = Folder.path() + QStringLiteral("/results/");
        Ports = setup.Ports;
        Worker = std::make_unique<OrderServerWorker>(Session, TimerR, setup);
        Worker->FormCreate();
    }

    QTemporaryDir Folder;
    FakeOrderServerSession Session{Folder.path() + QLatin1Char('/')};
    QTimer TimerR;
    OrderServerPorts Ports;
    std::unique_ptr<OrderServerWorker> Worker;
};

TEST_F(OrderServerUdp, StatusIsAnsweredAndClientsGetTheLog)
{
    Start();
    EXPECT_TRUE(Session.WarningsOff);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(QHostAddress::LocalHost, 0));
    panel.writeDatagram("STATUS", QHostAddress::LocalHost, Ports.Status);
    const QStringList answer = Receive(panel, 1);
    ASSERT_EQ(answer.size(), 1);
    EXPECT_TRUE(answer.first().startsWith(QStringLiteral("status: <")));
    EXPECT_TRUE(answer.first().contains(QStringLiteral("<RQ>0</RQ>")));
    EXPECT_TRUE(answer.first().contains(QStringLiteral("<PID>%1</PID>").arg(QCoreApplication::applicationPid())));

    // "status " only registers; every log line then comes to both.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    listener.writeDatagram("status ", QHostAddress::LocalHost, Ports.Status);
    EXPECT_TRUE(Receive(listener, 1, Silence).isEmpty());
    Worker->Log(QStringLiteral("первая"));
    Worker->Log(QStringLiteral("вторая"));
    for (QUdpSocket *client : {&panel, &listener}) {
        const QStringList lines = Receive(*client, 2);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Log: ")) && lines.at(0).endsWith(QStringLiteral(": первая")));
        EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(": вторая")));
    }
}

// The panel that keeps polling keeps getting the log however many one-off
// senders come meanwhile; the sender heard from longest ago makes room.
TEST_F(OrderServerUdp, StatusClientsHeardFromLastAreKept)
{
    Start();
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0)
            panel.writeDatagram("status", QHostAddress::LocalHost, Ports.Status);
        senders.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(senders.back()->bind(QHostAddress::LocalHost, 0));
        senders.back()->writeDatagram("hello", QHostAddress::LocalHost, Ports.Status);
    }
    // The answer to the last sender's request comes after every registration.
    senders.back()->writeDatagram("status", QHostAddress::LocalHost, Ports.Status);
    ASSERT_EQ(Receive(*senders.back(), 1).size(), 1);
    ASSERT_EQ(Receive(panel, 10).size(), 10) << "the panel's status answers";
    Worker->Log(QStringLiteral("всем"));
    const QStringList heard = Receive(panel, 1);
    ASSERT_EQ(heard.size(), 1) << "the polling panel was kept";
    EXPECT_TRUE(heard.first().endsWith(QStringLiteral(": всем")));
    EXPECT_EQ(Receive(*senders.back(), 1).size(), 1);
    EXPECT_TRUE(Receive(*senders.front(), 1, Silence).isEmpty()) << "the oldest one-off sender made room";
}

// The panel asks from its own port: however many senders come from fresh
// ports after it, status requests among them, it keeps getting the lines.
TEST_F(OrderServerUdp, ThePanelOnItsPortGetsTheLogThroughAFlood)
{
    Start();
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(QHostAddress::LocalHost, Ports.Panel));
    panel.writeDatagram("status", QHostAddress::LocalHost, Ports.Status);
    ASSERT_EQ(Receive(panel, 1).size(), 1);
    QUdpSocket sender;
    for (int i = 0; i < 3 * OrderServerWorker::MaxStatusClients; ++i) {
        sender.close();
        ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
        sender.writeDatagram(i % 2 ? "status" : "hello", QHostAddress::LocalHost, Ports.Status);
    }
    // The answer to the last sender's request comes after every registration.
    ASSERT_EQ(Receive(sender, 1).size(), 1);
    Worker->Log(QStringLiteral("панели"));
    const QStringList heard = Receive(panel, 1);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().endsWith(QStringLiteral(": панели")));
}

TEST_F(OrderServerUdp, TheStatusChannelListensOnLoopbackOnly)
{
    Start();
    const QString outside = LocalIPAddress();
    if (outside == QLatin1String("127.0.0.1"))
        GTEST_SKIP() << "no address but loopback";
    QUdpSocket asker;
    ASSERT_TRUE(asker.bind(QHostAddress(outside), 0));
    asker.writeDatagram("status", QHostAddress(outside), Ports.Status);
    EXPECT_TRUE(Receive(asker, 1, Silence).isEmpty());
}

TEST_F(OrderServerUdp, CallbackPortMapping)
{
    Start();
    EXPECT_EQ(Worker->UDPCP(), 0) << "no gateway, no mapping";
    EXPECT_EQ(Worker->InitLoginData().CallbackPort, 0);

    GatewayStub *gateway = nullptr;
    Start([&gateway] {
        auto made = std::make_unique<GatewayStub>(3);
        gateway = made.get();
        return made;
    });
    ASSERT_NE(gateway, nullptr);
    ASSERT_EQ(gateway->Mappings.size(), 4);
    const int local = Worker->CallbackPorts().first();
    EXPECT_EQ(gateway->Mappings.first(), QStringLiteral("%1>%1 Brelmox Mobile Server CallBack").arg(local));
    const int external = gateway->Mappings.last().section(QLatin1Char('>'), 0, 0).toInt();
    EXPECT_EQ(Worker->UDPCP(), external) << "the external port is the one the servers call";
    EXPECT_EQ(Worker->InitLoginData().CallbackPort, external);

    Start([] { return std::make_unique<GatewayStub>(100); });
    EXPECT_EQ(Worker->UDPCP(), 0) << "ten refused attempts leave no mapping";
}

// The worker starts and serves without a mapping when the gateway keeps
// its discovery, or later a renewal, past the bound; no other call starts
// while that one runs, and the worker's end leaves it running: the
// discovery of a gateway that drips its description never ends.
TEST_F(OrderServerUdp, AGatewayThatDoesNotAnswerHoldsTheWorkerOnlyForItsBound)
{
    const DrippingGateway gateway(Folder.filePath(QStringLiteral("minissdpd.sock")));
    Start([path = gateway.SocketPath()] { return DiscoverPortMapping(100, path); }, 300);
    EXPECT_EQ(Worker->UDPCP(), 0);
    EXPECT_TRUE(Worker->LogLines().join(QLatin1Char('\n')).contains(QStringLiteral("300")));
    Worker->TimerRTimer();
    EXPECT_EQ(gateway.Requests(), 1) << "the discovery reads the description past its bound, and no round starts another";
    Worker.reset();

    const auto calls = std::make_shared<GatewayCallCount>();
    Start([calls] { return std::make_unique<StalledGateway>(1, calls); }, 300);
    ASSERT_GT(Worker->UDPCP(), 0);
    Worker->TimerRTimer();
    Worker->TimerRTimer();
    EXPECT_EQ(calls->Made, 1) << "one renewal, kept; none after it";
    EXPECT_EQ(Worker->UDPCP(), 0) << "a gateway that kept a renewal is not asked again";
    EXPECT_EQ(Worker->InitLoginData().CallbackPort, 0);
    Worker.reset();
    EXPECT_EQ(calls->Running, 1) << "the end left the renewal running";
    // The renewal left behind ends by itself, the gateway it holds with it.
    calls->Released = true;
    EXPECT_TRUE(ServeEventsUntil([&calls] { return calls->Running == 0; }));
}

// SIGTERM while the start waits on a gateway that drips its description
// cuts the wait: the start goes on without a mapping and without the line
// that the gateway was late, and the end leaves the discovery running.
TEST_F(OrderServerUdp, TermCutsTheStartsWaitOnTheGateway)
{
    const DrippingGateway gateway(Folder.filePath(QStringLiteral("minissdpd.sock")));
    const int bound = 100000;
    RunWithTermWhen([&] { Start([path = gateway.SocketPath()] { return DiscoverPortMapping(100, path); }, bound); },
                    [&gateway] { return gateway.Requests() > 0; });
    ASSERT_TRUE(Worker);
    EXPECT_EQ(Worker->UDPCP(), 0);
    const QString log = Worker->LogLines().join(QLatin1Char('\n'));
    EXPECT_FALSE(log.contains(QString::number(bound))) << "the wait ran out: " << log.toStdString();
    EXPECT_EQ(gateway.Requests(), 1);
    Worker.reset();
}

TEST_F(OrderServerUdp, TheLogKeepsAThousandLines)
{
    Start();
    for (int i = 0; i < 1100; ++i)
        Worker->Log(QString::number(i));
    EXPECT_EQ(Worker->LogLines().size(), OrderServerWorker::MaxLogLines + 1);
    EXPECT_TRUE(Worker->LogLines().first().endsWith(QStringLiteral(": 1099")));
}

} // namespace
