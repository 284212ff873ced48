#include "platform/fb/fb_idle_timer.h"

#include <QTimer>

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
        if (FInterval > 0)
            FTimer->start(FInterval);
        else
            FTimer->stop();
    }
}

void FbIdleTimer::Disarm()
{
    FArmed = false;
    if (FTimer)
        FTimer->stop();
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
