#pragma once

#include <QString>

#include <atomic>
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

// The calls to the network gateway, one at a time, each on a thread of its
// own and waited for at most a bound. The gateway library waits on the
// network with bounds that a slow or hostile gateway can stretch without
// end: a call past the bound is told to stop at its next step and finishes
// alone, its result dropped, and no other call starts while it runs. The
// owner's end waits for it.
class GatewayCalls {
public:
    GatewayCalls() = default;
    GatewayCalls(const GatewayCalls &) = delete;
    GatewayCalls &operator=(const GatewayCalls &) = delete;
    ~GatewayCalls() { Finish(); }

    // A call past its bound still runs.
    bool Busy() const { return FThread.joinable() && !FDone; }

    // Runs Work(Stop) and waits for it at most Milliseconds; Work looks at
    // Stop between its steps. nullopt when it is late or another call still
    // runs; an exception of Work is raised here.
    template <typename Call>
    std::optional<std::invoke_result_t<Call, const std::atomic<bool> &>> Run(Call Work, int Milliseconds)
    {
        using Result = std::invoke_result_t<Call, const std::atomic<bool> &>;
        if (Busy())
            return std::nullopt;
        Finish();
        FStop = false;
        FDone = false;
        std::packaged_task<Result()> task([this, Work = std::move(Work)]() mutable { return Work(FStop); });
        std::future<Result> result = task.get_future();
        FThread = std::thread([this, task = std::move(task)]() mutable {
            task();
            FDone = true;
        });
        if (result.wait_for(std::chrono::milliseconds(Milliseconds)) != std::future_status::ready) {
            FStop = true;
            return std::nullopt;
        }
        FThread.join();
        return result.get();
    }

private:
    void Finish()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }

    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
};

// The machine's first IPv4 address that is not loopback, else "127.0.0.1".
QString LocalIPAddress();
