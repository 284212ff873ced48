/*
 * Fits an order total to a target by feeding increments to the caller's two callbacks. Fit derives
 * each next increment from the totals already returned, and a total that does not respond ends in
 * an exception.
 */
#include "offers/sum_fitting.h"

#include "platform/errors.h"

#include <cmath>

SumFitting::SumFitting(Lever By, Steps Calculation)
    : FBy(By)
    , FCalculation(std::move(Calculation))
{
}

void SumFitting::CheckTarget(double Total, double Target) const
{
    if (FBy == Lever::Margins && Total > Target)
        throw Exception(QStringLiteral("{Требуемая сумма меньше суммы заказа}!"));
}

void SumFitting::RaiseNoEffect() const
{
    throw Exception(FBy == Lever::Margins ? QStringLiteral("{Наценки не влияют на цену заказа}!")
                                          : QStringLiteral("{Скидки не влияют на цену заказа}!"));
}

double SumFitting::Step(double d)
{
    // The increment has to be stored before recalculating, or the returned total would belong to
    // the previous value.
    FCalculation.AddStep(d);
    return FCalculation.Recalculate();
}

void SumFitting::Fit(double S0, double Target)
{
    // every step divides by S0 or by the effect of a step
    if (S0 <= 0)
        RaiseNoEffect();
    const auto noEffect = [this, S0](double S) {
        return std::abs(S - S0) < LeastEffect || (FBy == Lever::Margins && S < S0);
    };
    double d = Target / S0 / 10;
    const double S1 = Step(d);
    if (noEffect(S1))
        RaiseNoEffect();
    // From 1000 to 1200 the first d is 0.12; if that gives 1100, the second is 100 / 100 * 0.12 =
    // 0.12.
    d = (Target - S1) / (S1 - S0) * d;
    const double S2 = Step(d);
    if (std::abs(S2 - Target) <= Tolerance)
        return;
    if (std::abs(S2 - S0) < LeastEffect)
        RaiseNoEffect();
    Step((Target - S2) / (S2 - S0) * d);
}
