// "Пересчитать объекты" over a catalogue of 5,000 priced objects whose
// price sources form chains of depth 10, each object taking its price from
// the next one in ID order (the order that needs the most passes), against
// posting the same objects once in ID order (the baseline), both applied at
// the end in the same run. Target, reported and not a gate: within
// (depth + 1) times the single pass, and linear growth in the objects (the
// 5,000-object run within 2.5 times the 2,500-object run).

#include "bench_support.h"
#include "priced_catalogue.h"
#include "catalogue/bulk_writer.h"
#include "catalogue/pricing_service.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int Depth = 10;

struct ChainedCatalogue : PricedCatalogue {
    ChainedCatalogue()
    {
        FbTransaction &catalogue = module->IBTransactionG();
        FbExecute(catalogue, QStringLiteral("update goods set price_id = id + 1 where mod(id, ?) <> 0"), {Depth});
        TBRSRV::CommitTransaction(catalogue);
    }
    // Keeps the first Objects objects.
    void Shrink(int Objects)
    {
        FbTransaction &catalogue = module->IBTransactionG();
        FbExecute(catalogue, QStringLiteral("delete from goods where id > ?"), {Objects});
        TBRSRV::CommitTransaction(catalogue);
    }
};

SharedFixture<ChainedCatalogue> Bases;

std::unique_ptr<TDMC> OpenModule(int Objects);

// One untimed recalculation of every object first: the database engine
// clears the old row versions of the fixture's update as the rows are next
// written, and the first size timed would pay for that alone.
void WarmUp()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    CataloguePricing(*OpenModule(PricedCatalogue::Objects)).RecalcGoods();
}

std::unique_ptr<TDMC> OpenModule(int Objects)
{
    ChainedCatalogue &bases = Bases.Get();
    bases.Shrink(Objects);
    Flags().ObjectPrices = true;
    TDMC::Hooks().Configurator = [] {
        ConfiguratorValues values;
        values.ShowAllGoods = true;
        return values;
    };
    return std::make_unique<TDMC>(*bases.module, bases.settings);
}

std::string Key(const char *Name, int Objects)
{
    return std::string(Name) + "/" + std::to_string(Objects);
}

// Every object posted once in ID order, the prices applied at the end.
void BM_SinglePass(benchmark::State &state)
{
    WarmUp();
    const int objects = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<TDMC> module = OpenModule(objects);
        DataSet &goods = *module->goods;
        DataSet &prices = *module->MatPrices;
        int posted = 0;
        Timed(state, Key("single", objects).c_str(), [&] {
            const auto afterPost = prices.Events().AfterPost;
            prices.Events().AfterPost = nullptr;
            {
                BulkWriter parked(goods);
                goods.SetFiltered(false);
                goods.SetIndexFieldNames(QStringLiteral("ID"));
                for (goods.First(); !goods.Eof(); goods.Next()) {
                    goods.Edit();
                    goods.Post();
                    ++posted;
                }
                goods.ApplyUpdates(0);
                prices.ApplyUpdates(0);
            }
            prices.Events().AfterPost = afterPost;
        });
        if (posted != objects)
            state.SkipWithError("the objects were not posted");
    }
}

void BM_Recalculation(benchmark::State &state)
{
    WarmUp();
    const int objects = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<TDMC> module = OpenModule(objects);
        QStringList left;
        Timed(state, Key("recalc", objects).c_str(), [&] { left = CataloguePricing(*module).RecalcGoods(); });
        if (!left.isEmpty() || module->goods->ChangeCount() != 0)
            state.SkipWithError("the objects were not recalculated");
    }
}

BENCHMARK(BM_SinglePass)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Recalculation)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SinglePass)->Arg(2500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Recalculation)->Arg(2500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    const auto at = [&seconds](const std::string &Key) {
        const auto found = seconds.find(Key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double recalc = at(Key("recalc", 5000));
    const double single = at(Key("single", 5000));
    const double half = at(Key("recalc", 2500));
    if (recalc > 0 && single > 0 && half > 0)
        std::printf("recalculation of 5000 objects in price-source chains of depth %d: %.0f ms, one pass in ID order "
                    "%.0f ms, ratio %.2f (target < %d): %s; growth from 2500 objects %.2f (target: linear, < 2.5): "
                    "%s\n",
                    Depth, recalc * 1000, single * 1000, recalc / single, Depth + 1,
                    Outcome(recalc / single < Depth + 1), recalc / half, Outcome(recalc / half < 2.5));
    Bases.Release();
    benchmark::Shutdown();
    return 0;
}
