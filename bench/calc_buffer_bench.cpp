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
#include "stored_positions.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Positions = 100;
constexpr int Pieces = 5;

// The stored positions with their order selected in the orders grid, and
// the report host's calculation buffer.
struct World : StoredPositionsWorld {
    ReportCalcBuffer Buffer{CurrentPositionDocuments()};

    World() : StoredPositionsWorld(Positions, Pieces)
    {
        const quint64 row = dm->offers->GetBookmark();
        TDM::Hooks().SelectedOfferRows = [row] { return QList<quint64>{row}; };
    }
    ~World() { TDM::Hooks() = {}; }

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
    if (const World *world = TimedOnFixture(state, TheWorld, Key, Work)) {
        const int rows = world->dm->calculationU_buffer->RecordCount();
        state.counters["buffer_rows"] = rows;
        TimedSeconds()[std::string(Key) + " rows"] = rows;
    }
}

void BM_QuickRestore(benchmark::State &state)
{
    Run(state, "quick", [](World &world) { world.QuickRestore(false); });
}

// The same without the drawings, which both ways make.
void BM_QuickRestoreNoDrawings(benchmark::State &state)
{
    Run(state, "quick without drawings", [](World &world) { world.QuickRestore(true); });
}

void BM_Recalculation(benchmark::State &state)
{
    Run(state, "recalc", [](World &world) { world.Buffer.AddSelectedConstrToCalcBuffer(); });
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
        World &world = TheWorld.Get();
        const double ratio = MedianPairedRatio(
            7, [&world] { world.QuickRestore(false); }, [&world] { world.Buffer.AddSelectedConstrToCalcBuffer(); });
        std::printf("%d positions: quick restore %.0f ms, recalculation %.0f ms, ratio of runs in turn %.3f (target at "
                    "most 0.3: %s); material rows %.0f and %.0f%s\n",
                    Positions, quick * 1000, recalc * 1000, ratio, ratio <= 0.3 ? "met" : "missed", quickRows, recalcRows,
                    quickRows == recalcRows && quickRows > 0 ? "" : " - THE BUFFERS DIFFER");
        if (const double bare = TimedSeconds()["quick without drawings"]; bare > 0)
            std::printf("quick restore without drawings %.0f ms, ratio %.3f\n", bare * 1000, bare / recalc);
    }
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
