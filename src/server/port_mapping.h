#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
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
// none does. The devices come first from the SSDP daemon (minissdpd) at
// DaemonSocket, its usual place when empty, and from the network when it
// knows none.
std::unique_ptr<PortMapping> DiscoverPortMapping(int Milliseconds, const QString &DaemonSocket = QString());
// The discovery the worker makes at its start; BRELMOX_MINISSDPD_SOCKET
// names the SSDP daemon's socket where it is not in its usual place.
std::unique_ptr<PortMapping> DiscoverNetworkGateway();

// The calls to the network gateway, one at a time, each on a thread of its
// own and waited for at most a bound. The gateway library waits on the
// network with bounds that a slow or hostile gateway can stretch without
// end: a call past the bound is told to stop at its next step and finishes
// alone, its result dropped, and no other call starts while it runs. The
// owner's end waits for it at most the bound once more and then leaves it:
// the call holds nothing of the owner's, only its own copies.
class GatewayCalls {
public:
    GatewayCalls() = default;
    GatewayCalls(const GatewayCalls &) = delete;
    GatewayCalls &operator=(const GatewayCalls &) = delete;
    ~GatewayCalls() { Finish(FBound); }

    // A call past its bound still runs.
    bool Busy() const { return FThread.joinable() && !FCall->Done(); }

    // Runs Work(Stop) and waits for it at most Milliseconds; Work looks at
    // Stop between its steps. nullopt when it is late or another call still
    // runs; an exception of Work is raised here.
    template <typename Call>
    std::optional<std::invoke_result_t<Call, const std::atomic<bool> &>> Run(Call Work, int Milliseconds)
    {
        using Result = std::invoke_result_t<Call, const std::atomic<bool> &>;
        if (Busy())
            return std::nullopt;
        Finish(0);
        FBound = Milliseconds;
        FCall = std::make_shared<CallState>();
        std::packaged_task<Result()> task([call = FCall, Work = std::move(Work)]() mutable { return Work(call->Stop); });
        std::future<Result> result = task.get_future();
        FThread = std::thread([call = FCall, task = std::move(task)]() mutable {
            task();
            call->End();
        });
        if (result.wait_for(std::chrono::milliseconds(Milliseconds)) != std::future_status::ready) {
            FCall->Stop = true;
            return std::nullopt;
        }
        FThread.join();
        return result.get();
    }

private:
    // What a call and its owner share; the call keeps it past the owner.
    struct CallState {
        std::atomic<bool> Stop{false};
        std::mutex Mutex;
        std::condition_variable Ended;
        bool Finished = false;

        bool Done()
        {
            std::lock_guard<std::mutex> lock(Mutex);
            return Finished;
        }
        void End()
        {
            {
                std::lock_guard<std::mutex> lock(Mutex);
                Finished = true;
            }
            Ended.notify_all();
        }
        bool WaitEnd(int Milliseconds)
        {
            std::unique_lock<std::mutex> lock(Mutex);
            return Ended.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return Finished; });
        }
    };

    // Joins the last call once it ends within Milliseconds, else leaves it.
    void Finish(int Milliseconds)
    {
        if (!FThread.joinable())
            return;
        FCall->Stop = true;
        if (FCall->WaitEnd(Milliseconds))
            FThread.join();
        else
            FThread.detach();
    }

    std::thread FThread;
    std::shared_ptr<CallState> FCall;
    int FBound = 0;
};

// The machine's first IPv4 address that is not loopback, else "127.0.0.1".
QString LocalIPAddress();
