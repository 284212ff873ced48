#pragma once

#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

class QEventLoop;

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
// wait runs the event loop, so that a request to end the program (SIGTERM,
// the window closed: QCoreApplication::exit) cuts it short as well. The
// owner's end leaves a call still running at once: the call holds nothing
// of the owner's, only its own copies, and the worker removes no mapping
// that it would have to wait for.
class GatewayCalls {
public:
    GatewayCalls() = default;
    GatewayCalls(const GatewayCalls &) = delete;
    GatewayCalls &operator=(const GatewayCalls &) = delete;
    ~GatewayCalls() { Leave(); }

    // A call past its bound still runs.
    bool Busy() const { return FThread.joinable() && !FCall->Done(); }
    // The last wait was cut short because the program is told to end.
    bool Interrupted() const { return FInterrupted; }

    // Runs Work(Stop) and waits for it at most Milliseconds; Work looks at
    // Stop between its steps. nullopt when it is late, when the wait was
    // interrupted or when another call still runs; an exception of Work is
    // raised here.
    template <typename Call>
    std::optional<std::invoke_result_t<Call, const std::atomic<bool> &>> Run(Call Work, int Milliseconds)
    {
        using Result = std::invoke_result_t<Call, const std::atomic<bool> &>;
        FInterrupted = false;
        if (Busy())
            return std::nullopt;
        Leave();
        FCall = std::make_shared<CallState>();
        std::packaged_task<Result()> task([call = FCall, Work = std::move(Work)]() mutable { return Work(call->Stop); });
        std::future<Result> result = task.get_future();
        FThread = std::thread([call = FCall, task = std::move(task)]() mutable {
            task();
            call->End();
        });
        if (!WaitForCall(Milliseconds)) {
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
        bool Finished = false;
        // The loop the owner waits in, told when the call ends.
        QEventLoop *Waiter = nullptr;

        bool Done();
        void End();
        // Sets the loop to tell; false when the call has already ended.
        bool SetWaiter(QEventLoop *Loop);
    };

    // Runs the event loop until the call ends, Milliseconds pass or the
    // program is told to end; whether the call ended.
    bool WaitForCall(int Milliseconds);
    // Joins the last call when it has ended, else leaves it running.
    void Leave();

    std::thread FThread;
    std::shared_ptr<CallState> FCall;
    bool FInterrupted = false;
};

// The machine's first IPv4 address that is not loopback, else "127.0.0.1".
QString LocalIPAddress();
