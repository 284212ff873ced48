#include "calc/matlist/mat_list_merge.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"

#include <QHash>

#include <set>
#include <unordered_map>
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

// -0 and 0 are equal prices and must hash alike.
size_t PriceHash(double Price)
{
    return qHash(Price + 0.0);
}

size_t MaterialKey(const matlist &Row)
{
    return qHashMulti(0, Row.prof, Row.color_art);
}

size_t NumberedKey(const matlist &Row)
{
    return qHashMulti(MaterialKey(Row), Row.nor, Row.nos, Row.nop);
}

// The rows one combining pass may combine: a pass's rows combine only when
// their keys are equal, and when the pass wants a negative row in each pair,
// a row that is not negative looks only at the negative ones. The positions
// of each key are kept in order as rows are removed and moved.
class RowGroups {
public:
    using Key = size_t (*)(const matlist &Row);
    using Test = bool (*)(const matlist &Row);

    RowGroups(const MaterialList &List, Key RowKey, Test Negative)
        : FList(List)
        , FNegative(Negative)
    {
        std::unordered_map<size_t, int> ids;
        for (int r = 0; r <= List.Last; ++r) {
            const auto [found, added] = ids.try_emplace(RowKey(List.Rows[size_t(r)]), int(FGroups.size()));
            if (added)
                FGroups.emplace_back();
            FGroupAt.push_back(found->second);
            FMarked.push_back(false);
            Place(r);
        }
    }

    // The first candidate for the row at At from position From on; -1 when none.
    int Next(int At, int From) const
    {
        const Group &group = FGroups[size_t(FGroupAt[size_t(At)])];
        const std::set<int> &rows = FNegative && !FMarked[size_t(At)] ? group.Negative : group.All;
        const auto found = rows.lower_bound(From);
        return found == rows.end() ? -1 : *found;
    }

    // The row at At took another amount.
    void Changed(int At)
    {
        Unplace(At);
        Place(At);
    }

    // RemoveRow(j) of the list whose last position was Last.
    void Removed(int j, int Last)
    {
        Unplace(j);
        if (j != Last) {
            Unplace(Last);
            FGroupAt[size_t(j)] = FGroupAt[size_t(Last)];
            Place(j);
        }
        FGroupAt.pop_back();
        FMarked.pop_back();
    }

private:
    struct Group {
        std::set<int> All;
        std::set<int> Negative;
    };

    void Place(int At)
    {
        Group &group = FGroups[size_t(FGroupAt[size_t(At)])];
        group.All.insert(At);
        FMarked[size_t(At)] = FNegative && FNegative(FList.Rows[size_t(At)]);
        if (FMarked[size_t(At)])
            group.Negative.insert(At);
    }

    void Unplace(int At)
    {
        Group &group = FGroups[size_t(FGroupAt[size_t(At)])];
        group.All.erase(At);
        group.Negative.erase(At);
    }

    const MaterialList &FList;
    Test FNegative;
    std::vector<Group> FGroups;
    std::vector<int> FGroupAt;
    std::vector<bool> FMarked;
};

// One combining pass: rows combine only when their Key is equal, and with
// Negative only when one of the two is negative.
struct CombineRule {
    RowGroups::Key Key;
    RowGroups::Test Negative;
};

// For each row i and each other row j (from the first, or only the later
// ones) that the rule lets it combine with: when Condition(i, j) holds,
// Combine(i, j) and row j goes; position j is examined again. Row i follows
// a move of itself into a freed place.
template <typename Condition, typename Combine>
void CombinePass(MaterialList &List, bool LaterOnly, CombineRule Rule, Condition condition, Combine combine)
{
    RowGroups groups(List, Rule.Key, Rule.Negative);
    for (int next = 0; next <= List.Last; ++next) {
        int i = next;
        for (int j = groups.Next(i, LaterOnly ? i + 1 : 0); j >= 0;) {
            if (j != i && condition(List.Rows[size_t(i)], List.Rows[size_t(j)])) {
                combine(List.Rows[size_t(i)], List.Rows[size_t(j)]);
                const int last = List.Last;
                i = RemoveRow(List, j, i);
                groups.Removed(j, last);
                groups.Changed(i);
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
    const CombineRule sameItem{
        [](const matlist &r) { return qHashMulti(NumberedKey(r), r.nok, r.redid, PriceHash(r.prize), r.pid); }, nullptr};
    CombinePass(product, false, sameItem, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.nok == j.nok && i.redid == j.redid &&
               i.prize == j.prize && i.pid == j.pid;
    }, perCopy);
    const CombineRule samePrice{
        [](const matlist &r) { return qHashMulti(NumberedKey(r), r.redid, PriceHash(r.prize)); }, IsNegative};
    CombinePass(product, false, samePrice, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.redid == j.redid && i.prize == j.prize &&
               (IsNegative(i) || IsNegative(j));
    }, perCopy);
    CombinePass(product, false, {MaterialKey, IsNegative}, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && (IsNegative(i) || IsNegative(j));
    }, perCopy);
    for (int r = 0; r <= product.Last;) {
        if (Amount(product.Rows[size_t(r)]) == 0)
            RemoveRow(product, r, r);
        else
            ++r;
    }

    MaterialList &sashes = state.SashList;
    const CombineRule sameSashItem{[](const matlist &r) { return qHashMulti(NumberedKey(r), r.nok); }, nullptr};
    CombinePass(sashes, false, sameSashItem, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && i.nok == j.nok;
    }, perCopy);
    CombinePass(sashes, false, {NumberedKey, IsNegative}, [](const matlist &i, const matlist &j) {
        return IsPiece(i) && SameMaterial(i, j) && SameNumbers(i, j) && (IsNegative(i) || IsNegative(j));
    }, perCopy);
    NetNegativeRows(sashes);

    for (int r = 0; r <= positions.Last; ++r) {
        matlist &row = positions.Rows[size_t(r)];
        row.znach = Amount(row);
        row.qty = 1;
    }
    const auto addUp = [](matlist &i, const matlist &j) { i.znach += j.znach; };
    const CombineRule samePosition{
        [](const matlist &r) { return qHashMulti(MaterialKey(r), PriceHash(r.prize), r.redid); }, nullptr};
    CombinePass(positions, true, samePosition, [](const matlist &i, const matlist &j) {
        return SameMaterial(i, j) && i.prize == j.prize && i.redid == j.redid;
    }, addUp);
    const CombineRule positionPrice{[](const matlist &r) { return qHashMulti(MaterialKey(r), PriceHash(r.prize)); },
                                    [](const matlist &r) { return r.znach < 0; }};
    CombinePass(positions, true, positionPrice, [](const matlist &i, const matlist &j) {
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
