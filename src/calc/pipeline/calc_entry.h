#pragma once

// The calculation's state is global, so one product is calculated at a time,
// on the application's thread. A guard marks the calculation that runs; any
// entry while it is held (from a hook, a dialog the calculation opens or
// another thread) is refused with a translated Exception rather than run on
// half-built state or skipped as if it had calculated. The entry itself is
// TForm4::FormActivate (form4.h).
class CalculationGuard {
public:
    // Takes the guard, or refuses as CheckEntry does.
    CalculationGuard();
    ~CalculationGuard();
    CalculationGuard(const CalculationGuard &) = delete;
    CalculationGuard &operator=(const CalculationGuard &) = delete;

    // Whether a calculation runs now.
    static bool Running();
    // Refuses an entry while a calculation runs or from a thread other than
    // the application's.
    static void CheckEntry();
};
