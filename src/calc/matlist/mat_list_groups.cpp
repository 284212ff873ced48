/*
 * Sorts CalcSpisok in place by a six-part row key and, separately, collects row indexes of a list
 * by item name; those indexes hold only until that list is reordered.
 */
#include "calc/matlist/mat_list_groups.h"

#include "calc/state/calc_state.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace {

auto GroupKey(const matlist &Row)
{
    // The tuple holds references, so it must not outlive the row.
    return std::tie(Row.prof, Row.nos, Row.no, Row.pos, Row.pt, Row.znach);
}

} // namespace

void BuildMatListGroups()
{
    CalcState &state = Calc();
    state.InvalidateResults();
    MaterialList &list = state.CalcSpisok;
    // Rows beyond Last are left alone; a Last of -1 sorts nothing.
    std::stable_sort(list.Rows.begin(), list.Rows.begin() + (list.Last + 1),
                     [](const matlist &a, const matlist &b) { return GroupKey(a) < GroupKey(b); });
}

std::vector<MaterialGroup> ClosingMaterialGroups(const MaterialList &List)
{
    std::vector<MaterialGroup> groups;
    QHash<QString, std::size_t> byName;
    for (int r = 0; r <= List.Last; ++r) {
        const matlist &row = List.Rows[std::size_t(r)];
        if (row.qty == 0 || row.prof.isEmpty())
            continue;
        auto found = byName.constFind(row.prof);
        if (found == byName.constEnd()) {
            // The size before push_back is the index the new group is about to get.
            found = byName.insert(row.prof, groups.size());
            groups.push_back({row.prof, {}});
        }
        groups[*found].Rows.push_back(r);
    }
    return groups;
}
