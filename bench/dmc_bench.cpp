// Opening the catalogue data module on a generated catalogue of 5,000
// objects, each with a price row, with the price tables (the objects then
// show their cached prices) against the same module without them (the
// baseline). Target: the prices cost at most as much again (ratio < 2).

#include "bench_support.h"
#include "priced_catalogue.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/process_flags.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Objects = PricedCatalogue::Objects;

using Session = PricedCatalogue;

Session &Shared()
{
    static Session session;
    return session;
}

void OpenModule(benchmark::State &state, bool Prices, const char *Key)
{
    Session &session = Shared();
    Flags().ObjectPrices = Prices;
    ConfiguratorValues values;
    values.ShowAllGoods = true;
    TDMC::Hooks().Configurator = [values] { return values; };
    double shown = 0;
    for (auto _ : state) {
        std::unique_ptr<TDMC> module;
        Timed(state, Key, [&] { module = std::make_unique<TDMC>(*session.module, session.settings); });
        shown = module->goods->Lookup(QStringLiteral("ID"), Objects, QStringLiteral("INP")).toDouble();
        if (module->goods->RecordCount() != Objects)
            state.SkipWithError("the objects were not read");
    }
    if (Prices && shown != DecodeStoredValue(EncodeStoredValue(Objects * 0.5 + 1)))
        state.SkipWithError("the objects do not show their prices");
    Flags().ObjectPrices = false;
}

void BM_OpenWithPrices(benchmark::State &state)
{
    OpenModule(state, true, "prices");
}

void BM_OpenWithoutPrices(benchmark::State &state)
{
    OpenModule(state, false, "plain");
}

BENCHMARK(BM_OpenWithoutPrices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWithPrices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    if (seconds.count("prices") && seconds.count("plain") && seconds.at("plain") > 0)
        std::printf("catalogue module of %d objects: %.0f ms with prices, %.0f ms without, ratio %.2f (target < 2)\n",
                    Objects, seconds.at("prices") * 1000, seconds.at("plain") * 1000,
                    seconds.at("prices") / seconds.at("plain"));
    benchmark::Shutdown();
    return 0;
}
