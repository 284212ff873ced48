#pragma once

#include "server/service_manager.h"

#include <QMutex>
#include <QStringList>

#include <atomic>

// systemd as the panel and the install meet it, recording what they ask;
// the panel's poller asks from its own thread.
class FakeServiceManager : public ServiceManager {
public:
    int ServiceGetStatus(const QString &) override
    {
        ++Polls;
        return State;
    }
    bool ServiceStart(const QString &Unit) override { return Record(QStringLiteral("start ") + Unit); }
    bool ServiceStop(const QString &Unit) override { return Record(QStringLiteral("stop ") + Unit); }
    qint64 MainProcess(const QString &) override { return MainPID; }
    void EnableUnits(const QStringList &Units) override { Record(QStringLiteral("enable ") + Units.join(' ')); }
    void DisableUnits(const QStringList &Units) override { Record(QStringLiteral("disable ") + Units.join(' ')); }

    QStringList Calls() const
    {
        const QMutexLocker lock(&FLock);
        return FCalls;
    }

    std::atomic<int> State{Missing};
    // The state was asked this many times.
    std::atomic<int> Polls{0};
    std::atomic<qint64> MainPID{0};

private:
    bool Record(const QString &Call)
    {
        const QMutexLocker lock(&FLock);
        FCalls << Call;
        return true;
    }

    mutable QMutex FLock;
    QStringList FCalls;
};
