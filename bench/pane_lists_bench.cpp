// Pane lists and the cutting: SortPaneList over 1,000, 5,000 and 20,000
// panes against the pairwise passes written out plainly (their results
// checked equal first, up to 5,000 panes), and ExtractProfiles over 100 orders of 10 positions.
// Target, reported and not a gate: grouping and sorting grow no worse than
// n log n; 20,000 panes under 50 ms.

#include "bench_support.h"
#include "data/dm_memory_sets.h"
#include "offers/pane_lists.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Orders of 50 panes in positions of 5, a few formulas, sizes from a grid so
// that groups form; some shaped panes and some with glazing bars.
std::vector<TPaneSize> MakePanes(int Count)
{
    static const char *const names[] = {"4-16-4", "4-10-4-10-4", "6-12-6", "4-16-4i", "p24"};
    std::mt19937 random(7);
    // Entry 0 stays a default record: the panes sit at 1..Count, the numbering that PlainSort,
    // ToList and SameResult count by.
    std::vector<TPaneSize> panes(std::size_t(Count) + 1);
    for (int i = 1; i <= Count; ++i) {
        TPaneSize &pane = panes[std::size_t(i)];
        // Integer division makes the blocks: panes 1 to 50 get OID 1 and pane 51 gets OID 2, while
        // CID moves on every 5 panes. CID runs on through all orders, but nopos starts again in
        // each: pane 51 has CID 11 and nopos "1".
        pane.OID = 1 + (i - 1) / 50;
        pane.CID = 1 + (i - 1) / 5;
        pane.nopos = QString::number((i - 1) / 5 % 10 + 1);
        pane.znoi = (i - 1) % 5 + 1;
        pane.name = QString::fromLatin1(names[random() % 5]);
        // One width in four carries an extra half. The whole part is an even number, so R takes
        // 350.5 to 350 and such a pane still groups with one of 350, though the two records keep
        // different w.
        pane.w = 300 + 50 * double(random() % 30) + (random() % 4 == 0 ? 0.5 : 0);
        pane.h = 300 + 50 * double(random() % 30);
        pane.u90 = random() % 10 != 0;
        pane.shpros = random() % 10 == 0 ? QStringLiteral("bar") : QString();
        pane.qtyp = 1 + int(random() % 3);
    }
    return panes;
}

// --- the passes as the lists were first sorted: every ordered pair, and
// neighbour exchanges through the spare entry until a pass changes nothing.
int R(double Value)
{
    // In the default rounding mode a half goes to the even neighbour: 350.5 gives 350, 351.5 gives
    // 352.
    return int(std::nearbyint(Value));
}

// Each pane takes over the quantity of every pane that matches it, and the giver stays in the list
// with 0. As both orders of a pair are visited, the sum wanders to the last pane of the group:
// quantities 2, 1, 3 become 6, 0, 0, then 0, 6, 0, then 0, 0, 6.
void PlainGroup(std::vector<TPaneSize> &L, int N, const PaneSortSettings &S)
{
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            // A plain rectangular pane matches itself, and would lose its own quantity to the zero
            // written below.
            if (i == j)
                continue;
            TPaneSize &a = L[std::size_t(i)];
            const TPaneSize &b = L[std::size_t(j)];
            // Panes of different orders never merge, and those of different positions only without
            // SeparatePositions. A pane with bars or without u90 is left out on either side of the
            // pair.
            if (a.OID != b.OID || (S.SeparatePositions && a.CID != b.CID) || a.name != b.name || !a.shpros.isEmpty()
                || !b.shpros.isEmpty() || !a.u90 || !b.u90)
                continue;
            // A turned pane counts as the same size: 300 x 500 matches 500 x 300.
            const bool same = (R(a.h) == R(b.h) && R(a.w) == R(b.w)) || (R(a.w) == R(b.h) && R(a.h) == R(b.w));
            if (!same)
                continue;
            // The sum must come before the zero, because b refers to the very entry that is
            // cleared.
            a.qtyp += b.qtyp;
            L[std::size_t(j)].qtyp = 0;
            // A group drawn from several positions has no single number, so nopos and CID are
            // blanked. A blank differs from a number too, so the mark passes on to the pane that
            // ends up with the sum.
            if (a.nopos != b.nopos) {
                a.nopos.clear();
                a.CID = 0;
            }
            if (a.znoi != b.znoi)
                a.znoi = 0;
        }
}

// Exchanges neighbours until a whole pass finds nothing to do: 3, 1, 2 becomes 1, 2, 3 in the
// first pass and the second one ends the loop. swap must be false for equal records: that ends the
// loop and keeps ties in their former order. L needs an entry N + 1 for the exchange.
template <typename Swap>
void PlainPasses(std::vector<TPaneSize> &L, int N, Swap swap)
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 1; i < N; ++i)
            if (swap(L[std::size_t(i)], L[std::size_t(i + 1)])) {
                L[std::size_t(N + 1)] = std::move(L[std::size_t(i)]);
                L[std::size_t(i)] = std::move(L[std::size_t(i + 1)]);
                L[std::size_t(i + 1)] = std::move(L[std::size_t(N + 1)]);
                changed = true;
            }
    }
}

// Grouping comes first, then the sizes, then the formula. Every sort keeps ties in place, so the
// last one leads: the formula decides, and the size order survives among panes of one formula.
void PlainSort(std::vector<TPaneSize> &L, int N, const PaneSortSettings &S)
{
    // Entry 0, the panes 1..N and the spare entry N + 1 that PlainPasses moves records through.
    L.resize(std::size_t(N) + 2);
    if (!S.NoGrouping)
        PlainGroup(L, N, S);
    // Ordering by the shorter side puts 300 x 500 and 500 x 300 level, in line with the grouping.
    const auto smaller = [](const TPaneSize &p) { return std::min(p.w, p.h); };
    if (S.BySizes)
        PlainPasses(L, N, [&](const TPaneSize &a, const TPaneSize &b) { return smaller(a) > smaller(b); });
    if (S.BySizesDescending)
        PlainPasses(L, N, [&](const TPaneSize &a, const TPaneSize &b) { return smaller(a) < smaller(b); });
    if (!S.NoFormulaOrder)
        PlainPasses(L, N, [&](const TPaneSize &a, const TPaneSize &b) {
            // Neighbours of two orders never change places here, so each run of one order's panes
            // is sorted by itself and no pane passes a run's edge.
            if (a.OID != b.OID && !S.FormulaAcrossOffers)
                return false;
            const QString x = a.name.toUpper();
            const QString y = b.name.toUpper();
            // Within one formula, compared without regard to case, panes with u90 come before
            // those without.
            return QString::localeAwareCompare(x, y) > 0
                   || (a.name.compare(b.name, Qt::CaseInsensitive) == 0 && !a.u90 && b.u90);
        });
}

PaneList ToList(const std::vector<TPaneSize> &Panes)
{
    PaneList list;
    for (std::size_t i = 1; i < Panes.size(); ++i)
        list.Append(Panes[i]);
    return list;
}

// Compares entries 1..Count, so Plain must reach at least that far; its entry 0 and spare are not
// looked at. Exact comparison of w and h is right, as the plain passes only move sizes and never
// compute them.
bool SameResult(const PaneList &List, const std::vector<TPaneSize> &Plain)
{
    for (int i = 1; i <= List.Count(); ++i) {
        const TPaneSize &a = List[i];
        const TPaneSize &b = Plain[std::size_t(i)];
        if (a.name != b.name || a.w != b.w || a.h != b.h || a.OID != b.OID || a.qtyp != b.qtyp || a.nopos != b.nopos
            || a.CID != b.CID || a.znoi != b.znoi || a.u90 != b.u90)
            return false;
    }
    return true;
}

PaneSortSettings BySizes()
{
    PaneSortSettings settings;
    settings.BySizes = true;
    return settings;
}

void BM_SortPaneList(benchmark::State &State)
{
    const int count = int(State.range(0));
    const std::vector<TPaneSize> panes = MakePanes(count);
    for (auto _ : State) {
        // Sorting works in place, so each iteration needs an unsorted list again, built while the
        // clock stands.
        State.PauseTiming();
        PaneList list = ToList(panes);
        State.ResumeTiming();
        SortPaneList(list, BySizes());
        benchmark::DoNotOptimize(list);
    }
    State.SetComplexityN(count);
}

void BM_PlainPasses(benchmark::State &State)
{
    const int count = int(State.range(0));
    const std::vector<TPaneSize> panes = MakePanes(count);
    {
        std::vector<TPaneSize> plain = panes;
        PlainSort(plain, count, BySizes());
        PaneList list = ToList(panes);
        SortPaneList(list, BySizes());
        if (!SameResult(list, plain)) {
            // SkipWithError only marks the run as failed, so the return has to leave the function.
            State.SkipWithError("the sorted lists differ");
            return;
        }
    }
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<TPaneSize> plain = panes;
        State.ResumeTiming();
        PlainSort(plain, count, BySizes());
        benchmark::DoNotOptimize(plain);
    }
}

BENCHMARK(BM_SortPaneList)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
// The plain passes exchange whole records neighbour by neighbour: at 20,000
// panes they run for many minutes, so they stop at 5,000.
BENCHMARK(BM_PlainPasses)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the cutting
class BenchSource : public CutSource {
public:
    bool Goods(int, CutGoods &Goods) override
    {
        Goods.OptL = 6000;
        Goods.OptNPS = QStringLiteral("1,3");
        return true;
    }
    bool ComponentExcluded(int) override { return false; }
    const CutConstruction &Construction() override { return Current; }
    CutSash Sash(int Nos) override { return {Nos, 0}; }
    QString RackCell(int Nor) override { return QString::number(Nor); }
    bool Element(const QString &ID, CutElement &Element) override
    {
        Element = {QStringLiteral("1"), ID};
        return true;
    }
    QString GroupSummary(const QString &, int, int) override { return QString(); }

    // Construction() hands out this object by reference; the benchmark rewrites it before each
    // position's call.
    CutConstruction Current;
};

// Thirty bars of ten profiles, three of each: the one from k = 10..19 is coloured, the other two
// are not. Lengths run from 800 to 1190 and shift with the position: k = 29 at position 15 gives
// 44 % 40 = 4, so 840.
arrayofmatlist PositionBars(int Position)
{
    arrayofmatlist bars;
    for (int k = 0; k < 30; ++k) {
        matlist row;
        row.prof = QStringLiteral("P%1").arg(k % 10);
        row.id = 100 + k % 10;
        row.qty = 2;
        row.znach = 800 + 10 * ((k + Position) % 40);
        row.mat_type = 1000;
        row.OptNPS = QStringLiteral("3");
        row.color_name = k / 10 % 2 ? QStringLiteral("Дуб") : QString();
        row.a1 = 45;
        row.a2 = 45;
        row.nor = 1;
        row.nos = k % 3;
        row.pid = QStringLiteral("e%1, e%2").arg(k).arg(k + 1);
        row.optorder = k % 10;
        bars.push_back(row);
    }
    return bars;
}

void BM_ExtractProfiles(benchmark::State &State)
{
    BenchSource source;
    DataSet profiles;
    profiles.FieldDefs() = MemoryDataSetFields(QStringLiteral("profiles"));
    profiles.CreateDataSet();
    const QDate today = QDate::currentDate();
    for (auto _ : State) {
        State.PauseTiming();
        // Every iteration starts from an empty set, a new workspace and new lists, so records and
        // changes from the one before do not add to its work.
        profiles.EmptyDataSet();
        CuttingWorkspace workspace;
        std::vector<arrayofmatlist> lists;
        for (int p = 0; p < 1000; ++p)
            lists.push_back(PositionBars(p));
        State.ResumeTiming();
        for (int order = 0; order < 100; ++order) {
            source.Current.OrderID = order + 1;
            source.Current.OrderNo = QStringLiteral("N%1").arg(order + 1);
            for (int position = 0; position < 10; ++position) {
                // Order 2, position 3 (both from 0) gets PositionID 24 and uses list 23.
                source.Current.PositionID = order * 10 + position + 1;
                arrayofmatlist &list = lists[std::size_t(order * 10 + position)];
                // The first argument is the last index of the list, 29 for its 30 bars, not their
                // number.
                workspace.ExtractProfiles(int(list.size()) - 1, list, 3, 1, source, profiles, today);
            }
        }
        benchmark::DoNotOptimize(profiles.RecordCount());
    }
}

BENCHMARK(BM_ExtractProfiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return RunBenchmarks(argc, argv) ? 0 : 1;
}
