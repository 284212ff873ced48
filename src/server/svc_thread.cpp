/*
 * Polls a unit in a loop whose waits grow, sharing the interval and two flags with the owner's
 * thread under one lock, which is not held during the status call.
 */
#include "server/svc_thread.h"

#include "server/service_manager.h"

TSVCThread::TSVCThread(ServiceManager &Manager, QString Unit, QObject *Parent)
    : QThread(Parent)
    , FManager(Manager)
    , FUnit(std::move(Unit))
{
}

TSVCThread::~TSVCThread()
{
    {
        const QMutexLocker lock(&FLock);
        FEnding = true;
        FWake.wakeAll();
    }
    wait();
}

void TSVCThread::PollAgain()
{
    const QMutexLocker lock(&FLock);
    FInterval = FirstInterval;
    FWoken = true;
    FWake.wakeAll();
}

int TSVCThread::Interval() const
{
    const QMutexLocker lock(&FLock);
    return FInterval;
}

void TSVCThread::run()
{
    int known = -1;
    for (;;) {
        const int state = FManager.ServiceGetStatus(FUnit);
        if (state != known) {
            known = state;
            Q_EMIT StateChanged(state);
        }
        QMutexLocker lock(&FLock);
        // PollAgain may have come during the status call; testing the flag keeps that wake-up from
        // being lost. Undisturbed waits last 1000, 2000, up to 60000 ms.
        if (!FEnding && !FWoken)
            FWake.wait(&FLock, FInterval);
        if (FEnding)
            return;
        if (FWoken)
            FWoken = false;
        else if (FInterval < LongestInterval)
            FInterval += 1000;
    }
}
