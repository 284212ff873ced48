#pragma once

// Sets a caller's mode flag of a single-instance state (Instance()) for the
// caller's scope and clears it when the scope ends, also by an error, so a
// flag a caller forgot or an error skipped never leaks into the next load.
template <class Owner, Owner &(*Instance)()>
class ScopedMode {
public:
    explicit ScopedMode(bool Owner::*Flag)
        : FFlag(Flag)
    {
        Instance().*FFlag = true;
    }
    ~ScopedMode() { Instance().*FFlag = false; }
    ScopedMode(const ScopedMode &) = delete;
    ScopedMode &operator=(const ScopedMode &) = delete;

private:
    bool Owner::*FFlag;
};
