#pragma once

// Internal to the Firebird layer: ends a connection or transaction that saw no
// work for a while. Work only stamps the time, so statements pay next to
// nothing; the check runs from the event loop of the owner's thread.

#include <QElapsedTimer>

#include <functional>
#include <memory>

class QTimer;

class FbIdleTimer {
public:
    explicit FbIdleTimer(std::function<void()> onIdle);
    ~FbIdleTimer();

    int Interval() const { return FInterval; }
    // 0 switches the timer off.
    void SetInterval(int milliseconds);

    // Armed while there is something to end (an open connection, an active transaction).
    void Arm();
    void Disarm();
    void Touch() { FLastWork.start(); }

private:
    void Check();

    std::function<void()> FOnIdle;
    std::unique_ptr<QTimer> FTimer;
    QElapsedTimer FLastWork;
    int FInterval = 0;
    bool FArmed = false;
};
