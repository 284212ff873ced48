#pragma once

#include <array>
#include <functional>

struct MaterialList;
struct matlist;

// The discount of a price-group code: -1 product (RR1), -2 accessories (RR3),
// -3 none, -4 mounting (RR2), -5 laminate (RR4), -6 .. -10 the registers RR5
// .. RR9; any other code has none. CurRedicts as CorrectRedicts left them.
double SelectRedictByGroup(const std::array<double, 10> &CurRedicts, int Code);

// Base price P and cost C of the rows of a list that an offer line takes.
struct RowsPrice {
    double Price = 0;
    double Cost = 0;
};

// Σ (1 + recyclers/100) × znach × qty / mat_type × prize (inprize for the
// cost) over the rows Selected picks. A row without a unit divisor has no
// price, as in the pricing's sums.
RowsPrice PriceOfRows(const MaterialList &List, const std::function<bool(const matlist &)> &Selected);
