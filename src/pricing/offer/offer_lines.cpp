/*
 * Picks an offer line's discount by its price-group code, and adds up price and cost of the
 * material rows a caller selects; the two functions share no state.
 */
#include "pricing/offer/offer_lines.h"

#include "data/matlist.h"

double SelectRedictByGroup(const std::array<double, 10> &CurRedicts, int Code)
{
    switch (Code) {
    case -1:
        return CurRedicts[1];
    case -2:
        return CurRedicts[3];
    case -4:
        return CurRedicts[2];
    case -5:
        return CurRedicts[4];
    default:
        // -6 .. -10 take the registers 5 .. 9 in turn.
        if (Code <= -6 && Code >= -10)
            return CurRedicts[std::size_t(-Code - 1)];
        return 0;
    }
}

RowsPrice PriceOfRows(const MaterialList &List, const std::function<bool(const matlist &)> &Selected)
{
    RowsPrice sums;
    // Last is the index of the final row, not a count, so it is included.
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows[std::size_t(i)];
        if (row.mat_type == 0 || !Selected(row))
            continue;
        // Recyclers 10, znach 2, qty 3 and mat_type 6 give 1.1.
        const double amount = (1 + row.recyclers / 100) * row.znach * row.qty / row.mat_type;
        sums.Price += amount * row.prize;
        sums.Cost += amount * row.inprize;
    }
    return sums;
}
