// The material-list walk: one root expanding through links of fan-out 12 to
// depth 3 (1,885 objects), each object reading parameters through its chain
// of ancestors, against the bare evaluation of the same formulas with their
// references already substituted. Target: the walk costs at most 3 times
// the bare evaluation. Also the grouping of equal rows and the merge of the
// stage lists on 1,000, 5,000 and 10,000 rows; target: 5,000 rows merge in
// under a second.

#include "bench_support.h"
#include "first_start_bases.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/mat_list_merge.h"
#include "calc/matlist/object_params.h"
#include "data/brsrv.h"
#include "foundation/formula/expression_evaluator.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Used both for the link rows and for the expected object count in BM_Walk: 1 + 12 + 144 + 1728 =
// 1885.
constexpr int FanOut = 12;
// Same text as the name of goods row 1 below, and Walk passes it to GetMatList, so change the two
// together.
const QString RootName = QStringLiteral("Изделие");
const QStringList RootVars{QStringLiteral("*W=1200"), QStringLiteral("*H=1400"), QStringLiteral("*K=2")};

// Four objects, each level linking the next one FanOut times; the measures
// and conditions read the root's W, H and K and the levels' own I and J.
class WalkCatalogue {
public:
    // Stores 4 goods and 36 links only; the walk turns them into 1885 objects because every parent
    // object expands the same 12 links again.
    WalkCatalogue()
    {
        FbTransaction &transaction = FBases.Module().IBTransactionG();
        FbStatement goods(transaction, QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, "
                                                      "ZGROUP) values (?, ?, ?, ?, 10, 0)"));
        // With I=3 from the second object and J=3*4=12, the third measures (1200-30)*2+12 = 2352.
        // Its child with an own I=4 measures (1400-12)*2/4+600 = 1294, taking J from its parent
        // and W, H and K from the root.
        const std::tuple<int, const char *, double, const char *> objects[] = {
            {1, "Изделие", 0, ""},
            {2, "Узел", 1, "[W]*[K]/1000+[I]"},
            {3, "Деталь", 1000, "([W]-[I]*10)*[K]+[J]"},
            {4, "Элемент", 1000, "([H]-[J])*[K]/[I]+[W]/2"},
        };
        for (const auto &[id, name, type, expression] : objects) {
            goods.SetParam(0, id);
            goods.SetParam(1, QString::fromUtf8(name));
            goods.SetParam(2, type);
            goods.SetParam(3, QString::fromUtf8(expression));
            goods.Execute();
        }
        FbStatement links(transaction, QStringLiteral("insert into links (ID, G_PID, G_ID, PARAMS, CONFEXPR, ZTYPE) "
                                                      "values (?, ?, ?, ?, ?, 0)"));
        const std::tuple<const char *, const char *> levels[] = {
            {"I=%1", "[H]>100"}, {"J=[I]*%1", "[W]>[I]"}, {"I=%1", "[K]>0 AND [J]>=0"}};
        int id = 0;
        for (int level = 0; level < 3; ++level) {
            for (int k = 1; k <= FanOut; ++k) {
                links.SetParam(0, ++id);
                links.SetParam(1, level + 1);
                links.SetParam(2, level + 2);
                links.SetParam(3, QString::fromLatin1(std::get<0>(levels[level])).arg(k));
                links.SetParam(4, QString::fromLatin1(std::get<1>(levels[level])));
                links.Execute();
            }
        }
        // The rows are committed before TDMr is created on the same module.
        transaction.CommitRetaining();
        FDmr = std::make_unique<TDMr>(FBases.Module());
    }

    TDMr &Dmr() { return *FDmr; }

    void Walk(MaterialList &List)
    {
        // A fresh copy for each walk, so that nothing the call does to its variables reaches the
        // next one.
        QStringList vars = RootVars;
        // Last is the index of the last row in use, so -1 means an empty list; the storage in Rows
        // is kept.
        List.Last = -1;
        FDmr->GetMatList(List.Rows, List.Last, RootName, vars, 1, 90, 90, QString(), QString(), true, QString(),
                         QString(), 1, 0, 0, 0, false, QString(), 0);
    }

    // The formulas the walk evaluated, their references substituted from the
    // values it cached: parameters, link conditions (read twice) and measures.
    QStringList Formulas()
    {
        // This table holds what the latest walk left behind, so Walk must run before Formulas.
        CalcObjectTable &objects = FDmr->Objects;
        QStringList formulas;
        for (int n = 1; n <= objects.ObjCount; ++n) {
            const ObjectSlot &slot = objects[n];
            const int context = slot.Parent > 0 ? slot.Parent : n;
            for (int d = 0; d < slot.ParamNames.size(); ++d) {
                // An empty cache entry means the walk holds no value for this parameter, so it
                // adds no formula.
                if (slot.ParamCache.value(d).isEmpty())
                    continue;
                // A parameter without a text of its own becomes a reference to its name, which the
                // expansion then replaces.
                const QString stored = slot.ParamValues.value(d).isEmpty()
                                           ? QLatin1Char('[') + slot.ParamNames.at(d) + QLatin1Char(']')
                                           : slot.ParamValues.at(d);
                formulas << ExpandParamRefs(objects, stored, context, true);
            }
            if (!slot.Condition.isEmpty())
                formulas << ExpandParamRefs(objects, slot.Condition, slot.Parent, true)
                         << ExpandParamRefs(objects, slot.Condition, slot.Parent, true);
            // The measure is taken as the slot keeps it, without another expansion.
            if (slot.Include && slot.Typed)
                formulas << slot.MeasureText;
        }
        return formulas;
    }

private:
    // Declared before FDmr so that it is destroyed after it: FDmr is built on this object's
    // module.
    FirstStartBases FBases;
    std::unique_ptr<TDMr> FDmr;
};

// Made on first use, freed before the program ends (and Firebird with it).
SharedFixture<WalkCatalogue> CatalogueHolder;

WalkCatalogue &Catalogue()
{
    return CatalogueHolder.Get();
}

// Kept outside the fixture because main prints both figures after releasing it.
double Walked = 0;          // objects of the last walk
double FormulasPerObject = 0;

void BM_Walk(benchmark::State &state)
{
    WalkCatalogue &catalogue = Catalogue();
    MaterialList list;
    for (auto _ : state) {
        Timed(state, "walk", [&] { catalogue.Walk(list); });
        // Cleared outside the timed call, so each walk after the first also starts with this cache
        // empty and the clearing is not counted.
        Calc().CalcCacheXML.Clear();
    }
    Walked = catalogue.Dmr().Objects.ObjCount;
    // A link dropped by its condition shows here as a smaller count, and a walk without any row as
    // a negative Last.
    if (Walked != 1 + FanOut + FanOut * FanOut + FanOut * FanOut * FanOut || list.Last < 0)
        state.SkipWithError("the walk did not reach every object");
    state.SetItemsProcessed(state.iterations() * int64_t(Walked));
}

void BM_BareEvaluation(benchmark::State &state)
{
    WalkCatalogue &catalogue = Catalogue();
    MaterialList list;
    // An untimed walk of its own fills the object table, so this benchmark also works when BM_Walk
    // is filtered out.
    catalogue.Walk(list);
    const QStringList formulas = catalogue.Formulas();
    FormulasPerObject = double(formulas.size()) / catalogue.Dmr().Objects.ObjCount;
    double sum = 0;
    for (auto _ : state) {
        Timed(state, "bare", [&] {
            for (const QString &formula : formulas)
                sum += EvaluateExpression(formula);
        });
    }
    // Keeps the sum in use, so the evaluations cannot be dropped as dead code.
    benchmark::DoNotOptimize(sum);
    if (formulas.isEmpty())
        state.SkipWithError("no formulas");
    state.SetItemsProcessed(state.iterations() * formulas.size());
}

// Rows of ten materials a hundred: pieces and lengths, a few negative,
// spread over four frames and two sashes.
void FillRows(MaterialList &List, int Count, int Offset)
{
    List.Last = -1;
    for (int i = 0; i < Count; ++i) {
        ++List.Last;
        TDMr::SetSpisokLength(List.Rows, List.Last);
        // The reference is taken after the list is lengthened, since growing may move the rows.
        matlist &row = List.Rows[size_t(List.Last)];
        // The storage is reused between iterations, so values left by the previous grouping or
        // merge are wiped first.
        row = matlist();
        // 1000 rows give 100 names with ten rows each. Offset shifts which name comes first, and
        // the lower bound of 1 avoids a remainder by zero below ten rows.
        row.prof = QStringLiteral("Material %1").arg((i + Offset) % std::max(1, Count / 10));
        row.mat_type = i % 2 == 0 ? 1 : 1000;
        row.qty = 1 + i % 3;
        row.znach = i % 17 == 0 ? -1 : 1 + i % 4;
        row.nor = 1 + i % 4;
        row.nos = i % 3;
        row.prize = 10;
    }
}

// The benchmarks store their times under this key and main looks them up by it, as in "merge
// 5000".
std::string Key(const char *Kind, int Rows)
{
    return std::string(Kind) + " " + std::to_string(Rows);
}

void BM_GroupSpisok(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const std::string key = Key("group", rows);
    MaterialList list;
    for (auto _ : state) {
        // Grouping changes the rows in place, so they are filled again, untimed, before each run.
        FillRows(list, rows, 0);
        Timed(state, key.c_str(), [&] { TDMr::GroupSpisok(list.Last, list.Rows); });
    }
    // FillRows gives quantities from 1 to 3, so a zero among the rows in use can only come from
    // the grouping.
    if (std::none_of(list.Rows.begin(), list.Rows.begin() + list.Last + 1,
                     [](const matlist &row) { return row.qty == 0; }))
        state.SkipWithError("nothing grouped");
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_MergeMatLists(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const std::string key = Key("merge", rows);
    // MergeMatLists takes no arguments: it reads its input lists from this shared state and leaves
    // its results there.
    CalcState &calc = Calc();
    calc.Reset();
    calc.ProductQty = 2;
    for (auto _ : state) {
        FillRows(calc.GlassList, rows / 4, 0);
        FillRows(calc.ProductList, rows / 2, 3);
        // The sash list takes the remainder, so the three lists always add up to rows: 5000 splits
        // into 1250, 2500 and 1250.
        FillRows(calc.SashList, rows - rows / 4 - rows / 2, 7);
        Timed(state, key.c_str(), [&] { MergeMatLists(); });
    }
    // Last is an index, so a value of rows or more would mean that more rows came out than went
    // in.
    if (calc.KomPredList.Last < 0 || calc.CalcSpisok.Last >= rows)
        state.SkipWithError("nothing merged");
    // The state is shared by the whole program, so the rows and the quantity are not left for a
    // later benchmark.
    calc.Reset();
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_Walk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareEvaluation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_GroupSpisok)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MergeMatLists)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    CatalogueHolder.Release();
    const auto &seconds = TimedSeconds();
    // Gives 0 for a benchmark that did not run, for example under a filter; the conditions below
    // then skip its line and no division by zero occurs.
    const auto time = [&seconds](const std::string &key) {
        const auto found = seconds.find(key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    // Times are in seconds for one walk: 0.05 prints as 50.0 ms and 20.0 walks per second, and
    // against a bare 0.02 the ratio is 2.50.
    if (time("walk") > 0 && time("bare") > 0)
        std::printf("walk of %.0f objects: %.1f ms (%.1f walks per second), %.1f formulas per object; "
                    "bare evaluation %.1f ms; ratio %.2f (target <= 3.00)\n",
                    Walked, time("walk") * 1000, 1 / time("walk"), FormulasPerObject, time("bare") * 1000,
                    time("walk") / time("bare"));
    for (int rows : {1000, 5000, 10000}) {
        if (time(Key("merge", rows)) > 0)
            std::printf("%d rows: group %.1f ms, merge %.1f ms%s\n", rows, time(Key("group", rows)) * 1000,
                        time(Key("merge", rows)) * 1000, rows == 5000 ? " (target < 1000 ms)" : "");
    }
    benchmark::Shutdown();
    return 0;
}
