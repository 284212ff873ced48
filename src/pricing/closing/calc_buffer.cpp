#include "pricing/closing/calc_buffer.h"

#include "data/matlist.h"

#include <QHash>

#include <algorithm>

void MergeIntoCalcBuffer(MaterialList &Buffer, const MaterialList &Lines)
{
    // The last entry of each profile name; names of the buffer are not
    // unique when an older closing's sort put equal names apart.
    QHash<QString, int> entries;
    for (int i = 0; i <= Buffer.Last; ++i)
        entries.insert(Buffer.Rows[size_t(i)].prof, i);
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
    std::stable_sort(Buffer.Rows.begin(), Buffer.Rows.begin() + (Buffer.Last + 1),
                     [](const matlist &A, const matlist &B) { return A.id < B.id; });
}
