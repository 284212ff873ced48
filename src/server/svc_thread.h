#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class ServiceManager;

// Polls the worker unit's state in its own thread: every second at first,
// one second longer after each poll up to a minute. A changed state goes
// out through StateChanged, which a panel receives queued on its thread.
class TSVCThread : public QThread {
    Q_OBJECT
public:
    static constexpr int FirstInterval = 1000;
    static constexpr int LongestInterval = 60000;

    TSVCThread(ServiceManager &Manager, QString Unit, QObject *Parent = nullptr);
    // Ends the polling and waits for it.
    ~TSVCThread() override;

    // Polls at once, and every second again from there.
    void PollAgain();
    int Interval() const;

Q_SIGNALS:
    void StateChanged(int State);

protected:
    void run() override;

private:
    ServiceManager &FManager;
    const QString FUnit;
    mutable QMutex FLock;
    QWaitCondition FWake;
    int FInterval = FirstInterval;
    bool FWoken = false;
    bool FEnding = false;
};
