#pragma once

#include "calc/state/calc_panel.h"

// A discount a new construction takes over from the order's last one: 0 to
// MaximumDiscount. A markup (below 0) is typed again, under its password.
constexpr bool DiscountInBounds(double Value)
{
    return Value >= 0 && Value <= MaximumDiscount;
}
