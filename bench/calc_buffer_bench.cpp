// The calculation buffer over an order of 100 stored positions: each
// position brought in by the quick restore from its stored results
// (RestoreConstrBufferFromXML, then AddConstrToCalcBuffer), against
// AddSelectedConstrToCalcBuffer, which recalculates every position, in the
// same run, and the quick restore without the drawings. The positions are the impost window of the calculation fixture
// with 5 pieces, stored as the calculation wrote it; the recalculation is the
// fixture's product calculation of the same model. Both fill the same
// material rows into the buffers, which is checked. Target, reported and not a gate: the quick
// restore within 0.3 times the recalculation.

#include "bench_support.h"
#include "calc_fixture.h"
#include "logged_in_bases.h"
#include "stored_positions.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Positions = 100;
constexpr int Pieces = 5;
constexpr int Order = 1;
const char *const ModelName = "impost_window";

// The orders of a working session with order 1 of 100 positions, and the
// calculation fixture as the calculation's world, the orders and positions
// taken from the session's data module.
struct World : LoggedInBases {
    std::unique_ptr<TDM> dm;
    CalcFixture Fixture;
    FixtureCalculation Calculation{Fixture};
    TECXMLParser TableCache;
    ReportCalcBuffer Buffer{CurrentPositionDocuments()};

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
        const quint64 row = dm->offers->GetBookmark();
        TDM::Hooks().SelectedOfferRows = [row] { return QList<quint64>{row}; };
    }
    ~World()
    {
        OffersHooks() = {};
        TDM::Hooks() = {};
        Fixture.Environment().BindDataSet(QStringLiteral("offers"), nullptr);
        Fixture.Environment().BindDataSet(QStringLiteral("constructions"), nullptr);
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
    }

    void Recalculate()
    {
        Calculation.Calculate(Fixture.RaiseModel(QString::fromLatin1(ModelName)));
    }

    // The positions as the calculation stored them: its document as INFO,
    // the model with its pieces as MODEL.
    void Fill()
    {
        TECXMLParser model;
        SaveModelToXML(Fixture.Panel(), Calculation.Designer, model);
        StoreCalculatedPositions(module->IBTransactionO(), model, Order, Positions, Pieces);
    }

    void QuickRestore(bool SkipDraw)
    {
        Buffer.ClearCalcBuffer();
        DataSet &positions = *dm->constructions;
        for (dm->ConstructionsFirst(); !positions.Eof(); positions.Next()) {
            Buffer.RestoreConstrBufferFromXML(0, 0, SkipDraw);
            Buffer.AddConstrToCalcBuffer();
        }
    }
};

SharedFixture<World> TheWorld;

void Run(benchmark::State &state, const char *Key, void (*Work)(World &))
{
    World &world = TheWorld.Get();
    int rows = 0;
    for (auto _ : state) {
        Timed(state, Key, [&] { Work(world); });
        rows = world.dm->calculationU_buffer->RecordCount();
    }
    state.counters["buffer_rows"] = rows;
    TimedSeconds()[std::string(Key) + " rows"] = rows;
}

void BM_QuickRestore(benchmark::State &state)
{
    try {
        Run(state, "quick", [](World &world) { world.QuickRestore(false); });
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

// The same without the drawings, which both ways make.
void BM_QuickRestoreNoDrawings(benchmark::State &state)
{
    try {
        Run(state, "quick without drawings", [](World &world) { world.QuickRestore(true); });
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

void BM_Recalculation(benchmark::State &state)
{
    try {
        Run(state, "recalc", [](World &world) { world.Buffer.AddSelectedConstrToCalcBuffer(); });
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK(BM_QuickRestore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuickRestoreNoDrawings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Recalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const double quick = TimedSeconds()["quick"];
    const double recalc = TimedSeconds()["recalc"];
    if (quick > 0 && recalc > 0) {
        const double quickRows = TimedSeconds()["quick rows"];
        const double recalcRows = TimedSeconds()["recalc rows"];
        std::printf("%d positions: quick restore %.0f ms, recalculation %.0f ms, ratio %.3f (target at most 0.3: %s); "
                    "material rows %.0f and %.0f%s\n",
                    Positions, quick * 1000, recalc * 1000, quick / recalc, quick / recalc <= 0.3 ? "met" : "missed",
                    quickRows, recalcRows,
                    quickRows == recalcRows && quickRows > 0 ? "" : " - THE BUFFERS DIFFER");
        if (const double bare = TimedSeconds()["quick without drawings"]; bare > 0)
            std::printf("quick restore without drawings %.0f ms, ratio %.3f\n", bare * 1000, bare / recalc);
    }
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
