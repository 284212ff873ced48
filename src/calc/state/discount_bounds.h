#pragma once

#include "calc/state/calc_panel.h"

// A discount register takes 0 to MaximumDiscount: below 0 it would be a
// markup past the markup password.
constexpr bool DiscountInBounds(double Value)
{
    return Value >= 0 && Value <= MaximumDiscount;
}
