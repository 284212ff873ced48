#include "calc/matlist/mat_list_merge.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"

#include <QHash>

#include <set>
#include <utility>
#include <vector>

namespace {

double Amount(const matlist &Row)
{
    return Row.qty * Row.znach;
}

bool IsPiece(const matlist &Row)
{
    return Row.mat_type == 1;
}

bool IsNegative(const matlist &Row)
{
    return Amount(Row) < 0;
}

bool SameMaterial(const matlist &a, const matlist &b)
{
    return a.prof == b.prof && a.color_art == b.color_art;
}

bool SameNumbers(const matlist &a, const matlist &b)
{
    return a.nor == b.nor && a.nos == b.nos && a.nop == b.nop;
}

// Removes row j: the last row takes its place. Returns where row i now stands
// (the last row may have been row i itself).
int RemoveRow(MaterialList &List, int j, int i)
{
    const int last = List.Last;
    if (j != last)
        List.Rows[size_t(j)] = List.Rows[size_t(last)];
    --List.Last;
    return i == last ? j : i;
}

// The positions of a list's rows by material and colour, in order; every
// combining condition asks for the same material and colour, so a row is
// compared with its own group only.
class MaterialGroups {
public:
    explicit MaterialGroups(const MaterialList &List)
    {
        QHash<std::pair<QString, QString>, int> ids;
        FGroupAt.reserve(size_t(List.Last + 1));
        for (int r = 0; r <= List.Last; ++r) {
            const matlist &row = List.Rows[size_t(r)];
            const std::pair key(row.prof, row.color_art);
            auto group = ids.constFind(key);
            if (group == ids.cend()) {
                group = ids.insert(key, int(FGroups.size()));
                FGroups.emplace_back();
            }
            FGroups[size_t(*group)].insert(r);
            FGroupAt.push_back(*group);
        }
    }

    // The first position from From on in the group of the row at At; -1 when none.
    int Next(int At, int From) const
    {
        const std::set<int> &group = FGroups[size_t(FGroupAt[size_t(At)])];
        const auto found = group.lower_bound(From);
        return found == group.end() ? -1 : *found;
    }

    // RemoveRow(j) of a list whose last position was Last.
    void Removed(int j, int Last)
    {
        FGroups[size_t(FGroupAt[size_t(j)])].erase(j);
        if (j != Last) {
            std::set<int> &moved = FGroups[size_t(FGroupAt[size_t(Last)])];
            moved.erase(Last);
            moved.insert(j);
            FGroupAt[size_t(j)] = FGroupAt[size_t(Last)];
        }
        FGroupAt.pop_back();
    }

private:
    std::vector<std::set<int>> FGroups;
    std::vector<int> FGroupAt;
};

// For each row i and each other row j of its material and colour (from the
// first, or only the later ones): when Condition(i, j) holds, Combine(i, j)
// and row j goes; position j is examined again. Row i follows a move of
// itself into a freed place.
template <typename Condition, typename Combine>
void CombinePass(MaterialList &List, bool LaterOnly, Condition condition, Combine combine)
{
    MaterialGroups groups(List);
    for (int next = 0; next <= List.Last; ++next) {
        int i = next;
        for (int j = groups.Next(i, LaterOnly ? i + 1 : 0); j >= 0;) {
            if (j != i && condition(List.Rows[size_t(i)], List.Rows[size_t(j)])) {
                combine(List.Rows[size_t(i)], List.Rows[size_t(j)]);
                const int last = List.Last;
                i = RemoveRow(List, j, i);
                groups.Removed(j, last);
                j = groups.Next(i, j);
                continue;
            }
            j = groups.Next(i, j + 1);
        }
    }
}

void Append(MaterialList &Target, const MaterialList &Source)
{
    for (int r = 0; r <= Source.Last; ++r) {
        ++Target.Last;
        TDMr::SetSpisokLength(Target.Rows, Target.Last);
        Target.Rows[size_t(Target.Last)] = Source.Rows[size_t(r)];
    }
}

// Step 6.3: each negative row absorbs every row of its material and colour,
// and goes itself once its amount is exactly 0.
void NetNegativeRows(MaterialList &List)
{
    int i = 0;
    while (i <= List.Last) {
        if (!IsNegative(List.Rows[size_t(i)])) {
            ++i;
            continue;
        }
        bool removed = false;
        for (int j = 0; j <= List.Last;) {
            matlist &row = List.Rows[size_t(i)];
            if (j == i || !SameMaterial(row, List.Rows[size_t(j)])) {
                ++j;
                continue;
            }
            row.znach = Amount(row) + Amount(List.Rows[size_t(j)]);
            row.qty = 1;
            i = RemoveRow(List, j, i);
            if (Amount(List.Rows[size_t(i)]) == 0) {
                RemoveRow(List, i, i);
                removed = true;
                break;
            }
        }
        if (!removed)
            ++i;
    }
}

} // namespace

void MergeMatLists()
{
    CalcState &state = Calc();
    const double copies = state.ProductQty;
    const auto perCopy = [copies](matlist &i, const matlist &j) {
        i.znach = (Amount(i) + Amount(j)) / copies;
        i.qty = int(copies);
    };

    MaterialList &positions = state.KomPredList;
    positions.Last = -1;
    for (const MaterialList *list : {&state.GlassList, &state.ProductList, &state.LineModelListA, &state.LineModelListB,
                                     &state.SashList, &state.AdditionsList, &state.LineModelListC})
        Append(positions, *list);

    MaterialList &product = state.CalcSpisok;
    product.Last = -1;
    Append(product, positions);
    if (state.Hooks.RecalRSPK)
        state.Hooks.RecalRSPK(product.Rows, product.Last);
    for (int r = 0; r <= product.Last; ++r) {
        matlist &row = product.Rows[size_t(r)];
        if (IsPiece(row)) {
            row.znach = Amount(row) / copies;
            row.qty = int(copies);
        }
    }
    CombinePass(product, false, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.nok == j.nok && i.redid == j.redid &&
               i.prize == j.prize && i.pid == j.pid;
    }, perCopy);
    CombinePass(product, false, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.redid == j.redid && i.prize == j.prize &&
               (IsNegative(i) || IsNegative(j));
    }, perCopy);
    CombinePass(product, false, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && (IsNegative(i) || IsNegative(j));
    }, perCopy);
    for (int r = 0; r <= product.Last;) {
        if (Amount(product.Rows[size_t(r)]) == 0)
            RemoveRow(product, r, r);
        else
            ++r;
    }

    MaterialList &sashes = state.SashList;
    CombinePass(sashes, false, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.nok == j.nok;
    }, perCopy);
    CombinePass(sashes, false, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && (IsNegative(i) || IsNegative(j));
    }, perCopy);
    NetNegativeRows(sashes);

    for (int r = 0; r <= positions.Last; ++r) {
        matlist &row = positions.Rows[size_t(r)];
        row.znach = Amount(row);
        row.qty = 1;
    }
    const auto addUp = [](matlist &i, const matlist &j) { i.znach += j.znach; };
    CombinePass(positions, true, [](const matlist &i, const matlist &j) {
        return SameMaterial(i, j) && i.prize == j.prize && i.redid == j.redid;
    }, addUp);
    CombinePass(positions, true, [](const matlist &i, const matlist &j) {
        return SameMaterial(i, j) && i.prize == j.prize && (i.znach < 0 || j.znach < 0);
    }, addUp);
}

void ResizeSpecArrays()
{
    ElementRegistry &elements = Calc().CalcElements;
    const int n = elements.Count();
    if (!NeedsGrow(int(elements.GPT.size()), n))
        return;
    const size_t size = size_t(GrowSize(n));
    elements.GPT.resize(size);
    elements.NOS.resize(size);
    elements.NOR.resize(size);
    elements.Q.resize(size);
    elements.L.resize(size);
    elements.SplitByImpost.resize(size);
    elements.SashInvert.resize(size);
    elements.Box.resize(size);
    elements.Box2.resize(size);
}
