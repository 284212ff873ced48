/*
 * Finds the network's UPnP gateway, asks it for UDP port mappings, and bounds the wait for calls
 * that run on a thread of their own. Waiter and call meet in a CallState: the waiter registers its
 * event loop there, and End marks the call finished and stops that loop.
 */
#include "server/port_mapping.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

namespace {

// Owns the strings in FUrls, which the destructor frees; a copy would free them a second time.
class UpnpPortMapping final : public PortMapping {
public:
    UpnpPortMapping(const UPNPUrls &Urls, const IGDdatas &Data)
        : FUrls(Urls)
        , FData(Data)
    {
    }
    ~UpnpPortMapping() override { FreeUPNPUrls(&FUrls); }
    UpnpPortMapping(const UpnpPortMapping &) = delete;
    UpnpPortMapping &operator=(const UpnpPortMapping &) = delete;

    bool AddUdp(int External, int Internal, const QString &Client, const QString &Description) override
    {
        return UPNP_AddPortMapping(FUrls.controlURL, FData.first.servicetype, QByteArray::number(External).constData(),
                                   QByteArray::number(Internal).constData(), Client.toUtf8().constData(),
                                   Description.toUtf8().constData(), "UDP", nullptr, "0")
               == UPNPCOMMAND_SUCCESS;
    }

private:
    UPNPUrls FUrls;
    IGDdatas FData;
};

} // namespace

std::unique_ptr<PortMapping> DiscoverPortMapping(int Milliseconds, const QString &DaemonSocket)
{
    int error = 0;
    const QByteArray daemon = QFile::encodeName(DaemonSocket);
    UPNPDev *devices =
        upnpDiscover(Milliseconds, nullptr, daemon.isEmpty() ? nullptr : daemon.constData(), 0, 0, 2, &error);
    if (!devices)
        return nullptr;
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    const int found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof(lanAddress));
    freeUPNPDevlist(devices);
    // With 1 or 2 the mapping takes over urls and frees them later. Another nonzero code, such as
    // 3, has filled them too, so they are freed here.
    if (found != 1 && found != 2) {
        if (found != 0)
            FreeUPNPUrls(&urls);
        return nullptr;
    }
    return std::make_unique<UpnpPortMapping>(urls, data);
}

std::unique_ptr<PortMapping> DiscoverNetworkGateway()
{
    return DiscoverPortMapping(1000, qEnvironmentVariable("BRELMOX_MINISSDPD_SOCKET"));
}

bool GatewayCalls::CallState::Done()
{
    const std::lock_guard<std::mutex> lock(Mutex);
    return Finished;
}

void GatewayCalls::CallState::End()
{
    const std::lock_guard<std::mutex> lock(Mutex);
    Finished = true;
    // Queued: the loop lives on the owner's thread; it clears Waiter under
    // the lock before it goes, and an event still posted goes with it.
    if (Waiter)
        QMetaObject::invokeMethod(Waiter, &QEventLoop::quit, Qt::QueuedConnection);
}

bool GatewayCalls::CallState::SetWaiter(QEventLoop *Loop)
{
    // One lock covers both steps, so no end is missed: a call that ended earlier gives false, one
    // that ends later finds the loop in Waiter.
    const std::lock_guard<std::mutex> lock(Mutex);
    Waiter = Loop;
    return !Finished;
}

bool GatewayCalls::WaitForCall(int Milliseconds)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(Milliseconds);
    // A loop that the program's end has already told to stop returns at once.
    if (FCall->SetWaiter(&loop))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    FCall->SetWaiter(nullptr);
    const bool ended = FCall->Done();
    // A single-shot timer is inactive once fired. With a bound of 1000 ms, a loop stopped after
    // 300 ms leaves it active, which means interrupted; at 1000 ms the call is merely late.
    FInterrupted = !ended && bound.isActive();
    return ended;
}

void GatewayCalls::Leave()
{
    if (!FThread.joinable())
        return;
    FCall->Stop = true;
    // Destroying or assigning over a joinable std::thread ends the program. A detached call keeps
    // its CallState alive through its own shared pointer.
    if (FCall->Done())
        FThread.join();
    else
        FThread.detach();
}

QString LocalIPAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}
