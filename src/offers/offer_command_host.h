#pragma once

#include <QString>

// What the orders window's commands ask of the window itself: its message
// log, the lock of its controls around long work and its visibility.
class OfferCommandHost {
public:
    virtual ~OfferCommandHost() = default;
    virtual void Log(const QString &s, int dtype) = 0;
    virtual void LockControls() = 0;
    virtual void UnlockControls() = 0;
    // Hides the window while another window stands in for it, and shows it again.
    virtual void SetWindowShown(bool Shown) = 0;
};

// Locks the host's controls for a scope; unlocked whichever way it ends.
class ControlsLock {
public:
    explicit ControlsLock(OfferCommandHost &Host)
        : FHost(Host)
    {
        FHost.LockControls();
    }
    ~ControlsLock() { FHost.UnlockControls(); }
    ControlsLock(const ControlsLock &) = delete;
    ControlsLock &operator=(const ControlsLock &) = delete;

private:
    OfferCommandHost &FHost;
};
