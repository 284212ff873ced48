// The post-processing of a run's result sheets: grouping equal parts before
// the search, filling leftovers with optional parts, giving pieces back the
// identity of their rows, splitting and joining identical sheets, and the
// material totals.

#include "production/gen_model.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

// Merges parts of equal rounded size and priority into the earliest such entry that has pieces.
// Quantities 3 and 5 become 8 and 0 while CurCutsDIV is 1, as it is when GetInitialData calls
// this; emptied entries stay in place and the caller moves them back. UngroupResult finds the rows
// again by the same three keys, so a condition changed here must be changed there too.
void TGenModel::GroupEPanes()
{
    for (int i = 1; i <= colcuts; ++i) {
        for (int j = i + 1; j <= colcuts; ++j) {
            CutEntry &first = Cuts[i];
            CutEntry &other = Cuts[j];
            // Only onto a part with pieces to lay out: one of an optional
            // part would make the pieces optional too.
            if (first.zqty <= 0 || other.zqty == 0 || first.x != other.x || first.y != other.y
                || FCuts[first.fno].pr != FCuts[other.fno].pr)
                continue;
            // every whole multiple of CurCutsDIV at once; the counted total
            // of the pieces bounds the sum
            const int moved = std::max(other.zqty / CurCutsDIV, 0) * CurCutsDIV;
            // With CurCutsDIV 2 and 5 pieces, 4 move and 1 stays. A negative quantity gives 0 and
            // is left whole.
            first.zqty += moved;
            other.zqty -= moved;
        }
    }
}

// Optional parts are the entries with a negative quantity. Loading puts them behind the first
// colcuts entries, so UngroupResult must have widened colcuts to FColCuts before this runs.
void TGenModel::DoOptRec()
{
    bool optional = false;
    for (int i = 1; i <= colcuts && !optional; ++i)
        optional = Cuts[i].zqty < 0;
    if (!optional)
        return;
    // The swap of signs makes the optional parts available and hides ordered parts that are still
    // left, since those turn negative. The signs are not turned back afterwards.
    for (int i = 1; i <= colcuts; ++i)
        Cuts[i].zqty = -Cuts[i].zqty;
    CurRecValue = true;
    CFindExcelents = false;
    const auto restore = qScopeGuard([this] {
        CurRecValue = false;
        CFindExcelents = Settings.PickSheetMode;
    });
    const int NC = fcollists;
    SetColLists(1);
    for (int e = 1; e <= NC; ++e) {
        // A gene on entry e is cut zqty[e] times, so 7 optional pieces with zqty[e] 3 add two
        // genes and leave one piece over. The division needs zqty[e] of at least 1, which holds
        // because Execute keeps only sheets with committed pieces.
        CurCutsDIV = zqty[e];
        qint64 pieces = GenCutsQty[e];
        for (int i = 1; i <= colcuts; ++i)
            pieces += std::max(0, Cuts[i].zqty / CurCutsDIV);
        // a genome holds GenomeLength genes at most, so the count may stop at what an int holds
        CurrQtyOfCuts = int(std::min<qint64>(pieces, std::numeric_limits<int>::max()));
        SetTemplate(ListGenom[e], GenCutsQty[e], PanesNo[e]);
        FindPane();
        const int last = std::min(GenomeLength, CurrQtyOfCuts);
        // Only genes placed after TlistCC[1] are charged, so the next sheet sees what this one
        // left of the optional parts.
        for (int k = TlistCC[1] + 1; k <= last; ++k) {
            if (Tins[e][k])
                Cuts[ListGenom[e][k].noi].zqty -= CurCutsDIV;
        }
        // The list count grows by one entry at a time, so the sheet being filled is the last one,
        // as in Execute's search.
        if (e < NC)
            SetColLists(e + 1);
    }
    SetColLists(NC);
    UngroupResult();
}

// A sheet's values lie in parallel arrays and must move together. An array added here belongs in
// CopyLists as well.
void TGenModel::ChangeLists(int i1, int i2)
{
    std::swap(ListF[i1], ListF[i2]);
    std::swap(ListFt[i1], ListFt[i2]);
    std::swap(ListGenom[i1], ListGenom[i2]);
    std::swap(Tins[i1], Tins[i2]);
    std::swap(GenCutsQty[i1], GenCutsQty[i2]);
    std::swap(ListPO[i1], ListPO[i2]);
    std::swap(PanesNo[i1], PanesNo[i2]);
    std::swap(zqty[i1], zqty[i2]);
    std::swap(UO[i1], UO[i2]);
    std::swap(IsParOpt[i1], IsParOpt[i2]);
    std::swap(ListMark[i1], ListMark[i2]);
}

// The source comes first and the target second; the shifting loops in UngroupResult depend on that
// order.
void TGenModel::CopyLists(int i2, int i1)
{
    ListF[i1] = ListF[i2];
    ListFt[i1] = ListFt[i2];
    ListGenom[i1] = ListGenom[i2];
    Tins[i1] = Tins[i2];
    GenCutsQty[i1] = GenCutsQty[i2];
    ListPO[i1] = ListPO[i2];
    PanesNo[i1] = PanesNo[i2];
    zqty[i1] = zqty[i2];
    UO[i1] = UO[i2];
    IsParOpt[i1] = IsParOpt[i2];
    ListMark[i1] = ListMark[i2];
}

// Undoes GroupEPanes on the finished sheets. Each repeated sheet is split into single ones, its
// pieces are dealt out to the rows, and neighbours that still come out identical are joined again.
// A sheet repeated 3 times with one piece, from rows ordering 2 and 4, ends as two entries with
// zqty 2 and 1.
void TGenModel::UngroupResult()
{
    const int savedQty = CurrQtyOfCuts;
    colcuts = FColCuts;
    for (int e = 1; e <= fcollists; ++e) {
        const int genes = std::min(GenCutsQty[e], GenomeLength);
        Genom &genome = ListGenom[e];
        Ins &placed = Tins[e];
        // Moves placed genes ahead of the others without changing the order among them, so cutting
        // the list at the last placed gene drops just the unplaced ones.
        for (bool moved = true; moved;) {
            moved = false;
            for (int j = 1; j < genes; ++j) {
                if (!placed[j] && placed[j + 1]) {
                    std::swap(genome[j], genome[j + 1]);
                    std::swap(placed[j], placed[j + 1]);
                    moved = true;
                }
            }
        }
    }
    for (int i = 1; i <= colcuts; ++i)
        CurCuts1[i] = {int(std::ceil(FCuts[i].x)), int(std::ceil(FCuts[i].y)), FCuts[i].zqty, FCuts[i].fno, 0};
    // the part entry of each row, and the rows of each size and priority in row order
    std::vector<int> entryOfRow(size_t(colcuts) + 1, 0);
    // Running downwards lets the lowest entry win when several carry the same row number; 0 marks
    // a row without an entry.
    for (int l = colcuts; l >= 1; --l) {
        if (Cuts[l].fno >= 1 && Cuts[l].fno <= colcuts)
            entryOfRow[size_t(Cuts[l].fno)] = l;
    }
    std::map<std::tuple<int, int, int>, std::vector<int>> rowsByKind;
    for (int k = 1; k <= colcuts; ++k) {
        if (entryOfRow[size_t(k)] != 0)
            rowsByKind[{CurCuts1[k].x, CurCuts1[k].y, FCuts[k].pr}].push_back(k);
    }

    for (int e = 1; e <= fcollists;) {
        if (zqty[e] > 1) {
            // Shifting from the end frees slot e + 1 for the copy. It writes one slot past
            // fcollists before the count is raised, so that slot must already exist.
            for (int i = fcollists; i >= e + 1; --i)
                ChangeLists(i, i + 1);
            SetColLists(fcollists + 1);
            CopyLists(e, e + 1);
            zqty[e + 1] = zqty[e] - 1;
            zqty[e] = 1;
        }
        const int genes = std::min(GenCutsQty[e], GenomeLength);
        int lastPlaced = 0;
        for (int k = 1; k <= genes; ++k) {
            if (!Tins[e][k])
                continue;
            lastPlaced = k;
            Gen &gene = ListGenom[e][k];
            const CutEntry &part = Cuts[gene.noi];
            const auto rows = rowsByKind.find({part.x, part.y, FCuts[part.fno].pr});
            if (rows == rowsByKind.end())
                continue;
            // Rows are used up in order, and the counters in CurCuts1 run on across all sheets. If
            // no row has pieces left, as with optional rows, whose count is negative, the gene
            // keeps its part.
            for (int row : rows->second) {
                if (CurCuts1[row].zqty >= 1) {
                    gene.noi = entryOfRow[size_t(row)];
                    --CurCuts1[row].zqty;
                    break;
                }
            }
        }
        GenCutsQty[e] = lastPlaced;
        if (e > 1 && PanesNo[e - 1] == PanesNo[e]) {
            const int longer = std::max(GenCutsQty[e - 1], GenCutsQty[e]);
            bool same = true;
            // Positions past the shorter list count as unplaced, so lists of different length are
            // compared correctly.
            for (int k = 1; k <= longer && same; ++k) {
                const bool before = k <= GenCutsQty[e - 1] && Tins[e - 1][k];
                const bool here = k <= GenCutsQty[e] && Tins[e][k];
                same = before == here && (!here || ListGenom[e - 1][k].noi == ListGenom[e][k].noi);
            }
            if (same) {
                zqty[e - 1] += zqty[e];
                // The following entries close the gap, and e is not advanced because the next
                // sheet now sits at e.
                for (int i = e; i < fcollists; ++i)
                    CopyLists(i + 1, i);
                SetColLists(fcollists - 1);
                continue;
            }
        }
        ++e;
    }
    CurrQtyOfCuts = savedQty;
}

// Sums areas over all sheets, each times its zqty; ListF and ListPO act as shares of the sheet
// area. One 2000 x 1000 sheet with ListF 0.8 and zqty 2 gives slists 4000000 and scuts 3200000.
void TGenModel::CalcRecyclers(double &slists, double &sstock, double &scuts, double &spo) const
{
    slists = sstock = scuts = spo = 0;
    for (int e = 1; e <= fcollists; ++e) {
        const Pane &sheet = Panes[PanesNo[e]];
        const double area = double(sheet.x) * double(sheet.y);
        const double m = zqty[e];
        slists += area * m;
        if (sheet.t == 1)
            sstock += area * m;
        scuts += double(sheet.x) * ListF[e] * double(sheet.y) * m;
        spo += double(sheet.x) * ListPO[e] * double(sheet.y) * m;
    }
    // CalcTotals divides by scuts, so an empty result yields 1 and 1 and thus a ratio of 0.
    if (slists + sstock == 0)
        slists = 1;
    if (scuts == 0)
        scuts = 1;
}
