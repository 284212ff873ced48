#pragma once

#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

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

// Runs Work on a thread of its own and waits for it at most Milliseconds.
// The gateway library waits on the network with bounds that a slow or
// hostile gateway can stretch without end; a call past the bound finishes
// on its thread and its result is dropped. nullopt when it is late; an
// exception of Work is raised here.
template <typename Call>
std::optional<std::invoke_result_t<Call>> CallWithinTime(Call Work, int Milliseconds)
{
    using Result = std::invoke_result_t<Call>;
    std::packaged_task<Result()> task(std::move(Work));
    std::future<Result> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(std::chrono::milliseconds(Milliseconds)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

// The machine's first IPv4 address that is not loopback, else "127.0.0.1".
QString LocalIPAddress();
