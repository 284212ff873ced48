#include "platform/fb/fb_signals.h"

#include "platform/fb/fb_api.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<void (*)()> SignalNotify{nullptr};

// The engine goes ahead with its shutdown on 0 and refuses it on anything else.
int ConfirmShutdown(const int reason, const int, void *)
{
    void (*notify)() = SignalNotify.load();
    if (reason != fb_shutrsn_signal || !notify)
        return 0;
    notify();
    return 1;
}

} // namespace

void TakeOverEngineSignals(void (*Notify)())
{
    SignalNotify = Notify;
    static std::once_flag once;
    std::call_once(once, [] {
        fbapi::Status status;
        fb_shutdown_callback(&status, ConfirmShutdown, fb_shut_confirmation, nullptr);
        fbapi::Check(status);
    });
}
