// The cut-job preparation of a production batch: 100 stored positions of
// the calculation fixture (the impost window, 5 pieces each) spread over
// jobs of 25 cells, against the plain recalculation of the same positions in
// the same run; the preparation of the first 50 positions shows whether it
// grows linearly. Target, reported and not a gate: the preparation within
// 1.5 times the recalculation, linear in positions.

#include "bench_support.h"
#include "calc_fixture.h"
#include "logged_in_bases.h"
#include "stored_positions.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/profile_extraction.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "production/batch_contents.h"
#include "production/cut_job_preparation.h"
#include "production/session_preparation.h"
#include "reports/optimisation_cache.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Positions = 100;
constexpr int Pieces = 5;
constexpr int Order = 1;
constexpr int CellCount = 25;
const char *const ModelName = "impost_window";

// The orders of a working session with order 1 of 100 positions, and the
// calculation fixture as the calculation's world.
struct World : LoggedInBases {
    std::unique_ptr<TDM> dm;
    CalcFixture Fixture;
    FixtureCalculation Calculation{Fixture};
    TECXMLParser TableCache;
    int Jobs = 0;

    World()
    {
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        FixturePanel &panel = Fixture.Panel();
        Fixture.ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
        panel.State().Qty = panel.State().ProductQty = Pieces;
        Recalculate();
        Fill();
        dm = std::make_unique<TDM>(*module);
        BRSRV = module.get();
        DM = dm.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        CalcEnvironment &environment = Fixture.Environment();
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &TableCache);
        OffersHooks().LoadConstructionFromBase = [this](bool) { Recalculate(); };
    }
    ~World()
    {
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        OffersHooks() = {};
        Fixture.Environment().BindDataSet(QStringLiteral("offers"), nullptr);
        Fixture.Environment().BindDataSet(QStringLiteral("constructions"), nullptr);
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
    }

    void Recalculate() { Calculation.Calculate(Fixture.RaiseModel(QString::fromLatin1(ModelName))); }

    // The positions as the calculation stored them.
    void Fill()
    {
        TECXMLParser model;
        SaveModelToXML(Fixture.Panel(), Calculation.Designer, model);
        StoreCalculatedPositions(module->IBTransactionO(), model, Order, Positions, Pieces);
    }

    void Prepare(int Count)
    {
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        if (dm->profiles->Active())
            EmptyClientDataSet(*dm->profiles);
        PreparationOptions options;
        options.CellCount = CellCount;
        options.BatchName = QStringLiteral("bench");
        dm->constructions->Locate(QStringLiteral("ID"), 1);
        options.Combinations.push_back(SplitValueReader(*dm).Current(false));
        std::vector<WorkItem> work;
        for (int p = 1; p <= Count; ++p)
            work.push_back({Order, p, Pieces, 0});
        SessionPreparationWorld world(*dm, options, false, QDate::currentDate());
        CutJobPreparation preparation(world, options);
        if (!preparation.Run(work))
            throw Exception(QStringLiteral("the preparation stopped"));
        Jobs = int(preparation.Jobs().size());
    }

    void RecalculateAll()
    {
        DataSet &positions = *dm->constructions;
        for (dm->ConstructionsFirst(); !positions.Eof(); positions.Next())
            Recalculate();
    }
};

SharedFixture<World> TheWorld;

void Run(benchmark::State &state, const char *Key, void (*Work)(World &))
{
    try {
        World &world = TheWorld.Get();
        for (auto _ : state)
            Timed(state, Key, [&] { Work(world); });
        state.counters["jobs"] = world.Jobs;
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

void BM_Preparation(benchmark::State &state)
{
    Run(state, "preparation", [](World &world) { world.Prepare(Positions); });
}

void BM_PreparationOfHalf(benchmark::State &state)
{
    Run(state, "preparation of half", [](World &world) { world.Prepare(Positions / 2); });
}

void BM_Recalculation(benchmark::State &state)
{
    Run(state, "recalc", [](World &world) { world.RecalculateAll(); });
}

BENCHMARK(BM_Preparation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreparationOfHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Recalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const double prepared = TimedSeconds()["preparation"];
    const double half = TimedSeconds()["preparation of half"];
    const double recalc = TimedSeconds()["recalc"];
    if (prepared > 0 && recalc > 0) {
        std::printf("%d positions into jobs of %d cells: preparation %.0f ms, recalculation %.0f ms, ratio %.3f "
                    "(target at most 1.5: %s)\n",
                    Positions, CellCount, prepared * 1000, recalc * 1000, prepared / recalc,
                    prepared / recalc <= 1.5 ? "met" : "missed");
        if (half > 0)
            std::printf("%d positions %.0f ms: %.2f times the half (2 for linear growth)\n", Positions / 2,
                        half * 1000, prepared / half);
    }
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
