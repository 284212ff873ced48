#include "calc/state/combined_list.h"

bool &CombinedDocSwitch()
{
    static bool on = false;
    return on;
}

MaterialList &CombinedList()
{
    static MaterialList list;
    return list;
}

void AppendToCombinedList(const MaterialList &Rows)
{
    MaterialList &combined = CombinedList();
    for (int i = 0; i <= Rows.Last; ++i) {
        // The row after the last stays as a spare for the callers' sorts.
        GrowForIndex(combined.Rows, combined.Last + 2);
        combined.Rows[std::size_t(++combined.Last)] = Rows.Rows[std::size_t(i)];
    }
}
