#pragma once

#include <functional>

// Brings an order's total to a target in up to three secant steps over one
// value (the chosen group margins, or the discounts in every position). The
// caller owns the value and the calculation: AddStep adds d to the value and
// stores it, Recalculate recalculates the order and answers its new total.
// A failure leaves the steps done so far.
class SumFitting {
public:
    enum class Lever { Margins, Discounts };

    struct Steps {
        std::function<void(double d)> AddStep;
        std::function<double()> Recalculate;
    };

    SumFitting(Lever By, Steps Calculation);

    // A change of the total below this counts as none.
    static constexpr double LeastEffect = 0.01;
    // The result is accepted this close to the target.
    static constexpr double Tolerance = 1.0;

    // Margins can only raise a total: a target below it is refused before
    // anything is asked of the user.
    void CheckTarget(double Total, double Target) const;
    // From the total S0 of the cleared order to Target. A total of 0 or less,
    // or a step that moves the total by less than a cent (for margins: does
    // not raise it), ends with the lever's no-effect message.
    void Fit(double S0, double Target);

private:
    [[noreturn]] void RaiseNoEffect() const;
    double Step(double d);

    Lever FBy;
    Steps FCalculation;
};
