#include "platform/fb/fb_idle_timer.h"

#include <QThread>
#include <QTimer>

namespace {

// A connection may be opened off its owner's thread (the login's connect
// runs beside the window); the timer is started and stopped in the thread
// whose event loop runs it.
void InTimersThread(QTimer &timer, const std::function<void(QTimer &)> &change)
{
    if (timer.thread() == QThread::currentThread())
        change(timer);
    else
        QMetaObject::invokeMethod(&timer, [&timer, change] { change(timer); }, Qt::QueuedConnection);
}

} // namespace

FbIdleTimer::FbIdleTimer(std::function<void()> onIdle)
    : FOnIdle(std::move(onIdle))
{
}

FbIdleTimer::~FbIdleTimer() = default;

void FbIdleTimer::SetInterval(int milliseconds)
{
    FInterval = qMax(0, milliseconds);
    if (FInterval > 0 && !FTimer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setSingleShot(true);
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Check(); });
    }
    if (FArmed)
        Arm();
}

void FbIdleTimer::Arm()
{
    FArmed = true;
    Touch();
    if (FTimer) {
        const int interval = FInterval;
        InTimersThread(*FTimer, [interval](QTimer &timer) {
            if (interval > 0)
                timer.start(interval);
            else
                timer.stop();
        });
    }
}

void FbIdleTimer::Disarm()
{
    FArmed = false;
    if (FTimer)
        InTimersThread(*FTimer, [](QTimer &timer) { timer.stop(); });
}

void FbIdleTimer::Check()
{
    if (!FArmed || FInterval <= 0)
        return;
    const qint64 idle = FLastWork.elapsed();
    if (idle < FInterval) {
        FTimer->start(int(FInterval - idle));
        return;
    }
    Disarm();
    FOnIdle();
}
