#include "pricing/closing/calc_buffer.h"

#include "data/matlist.h"

#include <QHash>

#include <algorithm>

void MergeIntoCalcBuffer(MaterialList &Buffer, const MaterialList &Lines)
{
    // Each profile name has one entry: the merge never adds a second.
    QHash<QString, int> entries;
    entries.reserve(Buffer.Last + 1 + Lines.Last + 1);
    for (int i = 0; i <= Buffer.Last; ++i)
        entries.insert(Buffer.Rows[size_t(i)].prof, i);
    const int oldEnd = Buffer.Last + 1;
    for (int i = 0; i <= Lines.Last; ++i) {
        const matlist &line = Lines.Rows[size_t(i)];
        if (line.mat_type == 0)
            continue; // no unit to count it in
        const double amount = line.qty * line.znach / line.mat_type;
        if (!(amount > 0))
            continue;
        if (const auto found = entries.constFind(line.prof); found != entries.constEnd()) {
            Buffer.Rows[size_t(*found)].znach += amount;
            continue;
        }
        ++Buffer.Last;
        GrowForIndex(Buffer.Rows, Buffer.Last);
        matlist &entry = Buffer.Rows[size_t(Buffer.Last)];
        entry = line;
        entry.znach = amount;
        entry.mat_type = 1.0;
        entries.insert(line.prof, Buffer.Last);
    }
    // The entries before stay in their order; the new ones are sorted and
    // merged in after the old ones of their id.
    const auto byID = [](const matlist &A, const matlist &B) { return A.id < B.id; };
    const auto begin = Buffer.Rows.begin();
    const auto middle = begin + oldEnd;
    const auto end = begin + (Buffer.Last + 1);
    if (!std::is_sorted(begin, middle, byID))
        std::stable_sort(begin, middle, byID);
    if (middle == end)
        return;
    std::stable_sort(middle, end, byID);
    std::inplace_merge(begin, middle, end, byID);
}
