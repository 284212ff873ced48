// Opening the catalogue editor window (which opens the catalogue data
// module and shows its pages) on a generated catalogue of 5,000 objects,
// each with a price row, against opening the catalogue data module alone on
// the same catalogue. Target, reported and not a gate: the window within
// 1.5 times the module's open.

#include "bench_support.h"
#include "priced_catalogue.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dmc/dmc.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The catalogue, opened once untimed so that neither measure pays for the
// first attachment and the cold caches.
PricedCatalogue &Shared()
{
    static PricedCatalogue session;
    static const bool warm = [] {
        Flags().ObjectPrices = true;
        TDMC(*session.module, session.settings);
        Flags().ObjectPrices = false;
        return true;
    }();
    Q_UNUSED(warm);
    return session;
}

void BM_OpenModule(benchmark::State &state)
{
    PricedCatalogue &session = Shared();
    Flags().ObjectPrices = true;
    TDMC::Hooks().Configurator = [] { return ConfiguratorValues(); };
    for (auto _ : state) {
        std::unique_ptr<TDMC> module;
        Timed(state, "module", [&] { module = std::make_unique<TDMC>(*session.module, session.settings); });
        if (module->goods->RecordCount() != PricedCatalogue::Objects)
            state.SkipWithError("the objects were not read");
    }
    TDMC::Hooks() = {};
    Flags().ObjectPrices = false;
}

void BM_OpenWindow(benchmark::State &state)
{
    PricedCatalogue &session = Shared();
    Flags().ObjectPrices = true;
    for (auto _ : state) {
        std::unique_ptr<TConfigF> window;
        std::unique_ptr<TTempConfigF> panels;
        Timed(state, "window", [&] {
            window = std::make_unique<TConfigF>(*session.module, session.settings);
            panels = std::make_unique<TTempConfigF>([&window](const QString &Name) { return window->Source(Name); },
                                                    QStringList());
            window->resize(1280, 800);
            window->PageControlGlobal->setCurrentWidget(window->findChild<QWidget *>(QStringLiteral("TabSheetGoods")));
            window->show();
            QApplication::processEvents();
        });
        if (window->Source(QStringLiteral("ds_goods"))->GetDataSet()->RecordCount() != PricedCatalogue::Objects)
            state.SkipWithError("the objects were not read");
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
    }
    Flags().ObjectPrices = false;
}

BENCHMARK(BM_OpenModule)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    if (seconds.count("window") && seconds.count("module") && seconds.at("module") > 0)
        std::printf("catalogue editor on %d priced objects: window %.0f ms, module alone %.0f ms, ratio %.2f "
                    "(target <= 1.5)\n",
                    PricedCatalogue::Objects, seconds.at("window") * 1000, seconds.at("module") * 1000,
                    seconds.at("window") / seconds.at("module"));
    benchmark::Shutdown();
    return 0;
}
