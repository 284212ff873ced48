#pragma once

class TDM;
class TDMr;

// The working session's data modules for the automation calls; each raises
// a database error when the session has not created it.
TDM &MainModule();
TDMr &CalcModule();

// Suspends the main data module's user-rights checks while it lives, for the
// calls that post without them.
class RightsSuspension {
public:
    explicit RightsSuspension(TDM &Module);
    ~RightsSuspension();
    RightsSuspension(const RightsSuspension &) = delete;
    RightsSuspension &operator=(const RightsSuspension &) = delete;

private:
    TDM &FModule;
    bool FWas;
};
