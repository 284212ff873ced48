#pragma once

#include <QString>

#include <memory>

// A UDP port mapping on the network's Internet gateway (UPnP).
class PortMapping {
public:
    virtual ~PortMapping() = default;
    // Maps the external port to the internal port of Client; false when the
    // gateway refuses.
    virtual bool AddUdp(int External, int Internal, const QString &Client, const QString &Description) = 0;
};

// The gateway that answers a discovery within Milliseconds, nullptr when
// none does.
std::unique_ptr<PortMapping> DiscoverPortMapping(int Milliseconds);
// The discovery the worker makes at its start.
std::unique_ptr<PortMapping> DiscoverNetworkGateway();

// The machine's first IPv4 address that is not loopback, else "127.0.0.1".
QString LocalIPAddress();
