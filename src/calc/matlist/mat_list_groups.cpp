#include "calc/matlist/mat_list_groups.h"

#include "calc/state/calc_state.h"

#include <algorithm>
#include <tuple>

namespace {

auto GroupKey(const matlist &Row)
{
    return std::tie(Row.prof, Row.nos, Row.no, Row.pos, Row.pt, Row.znach);
}

} // namespace

void BuildMatListGroups()
{
    CalcState &state = Calc();
    state.InvalidateResults();
    MaterialList &list = state.CalcSpisok;
    std::stable_sort(list.Rows.begin(), list.Rows.begin() + (list.Last + 1),
                     [](const matlist &a, const matlist &b) { return GroupKey(a) < GroupKey(b); });
}
