/*
 * Sums material lines by profile name as they arrive and sorts them only when they are read. Merge
 * updates the entries, their amounts and the name index, and clears FListed; List then rebuilds
 * FList once and returns that cached copy until another amount is merged.
 */
#include "calc/stored/calc_buffer.h"

#include <algorithm>
#include <numeric>

const MaterialList &CalcBuffer::List() const
{
    if (FListed)
        return FList;
    std::vector<int> order(FEntries.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not entries, so the positions kept in FByName stay valid for later
    // merges.
    std::stable_sort(order.begin(), order.end(),
                     [this](int A, int B) { return FEntries[size_t(A)].id < FEntries[size_t(B)].id; });
    FList.Rows.clear();
    FList.Last = int(order.size()) - 1;
    GrowForIndex(FList.Rows, FList.Last);
    for (size_t i = 0; i < order.size(); ++i) {
        matlist &row = FList.Rows[i];
        row = FEntries[size_t(order[i])];
        row.znach = FAmounts[size_t(order[i])];
        row.mat_type = 1.0;
    }
    FListed = true;
    return FList;
}

void CalcBuffer::Reset()
{
    *this = CalcBuffer();
}

void CalcBuffer::Merge(const MaterialList &Lines)
{
    for (int i = 0; i <= Lines.Last; ++i) {
        const matlist &line = Lines.Rows[size_t(i)];
        if (line.mat_type == 0)
            continue; // no unit to count it in
        const double amount = line.qty * line.znach / line.mat_type;
        // Written as a negation so that a NaN amount is skipped too.
        if (!(amount > 0))
            continue;
        FListed = false;
        if (const auto found = FByName.constFind(line.prof); found != FByName.constEnd()) {
            FAmounts[size_t(*found)] += amount;
            continue;
        }
        FByName.insert(line.prof, int(FEntries.size()));
        FEntries.push_back(line);
        FAmounts.push_back(amount);
    }
}
