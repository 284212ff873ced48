// The cut-job preparation of a production batch: 100 stored positions of
// the calculation fixture (the impost window, 5 pieces each) spread over
// jobs of 25 cells, against the plain recalculation of the same positions in
// the same run; the preparation of the first 50 positions shows whether it
// grows linearly. Target, reported and not a gate: the preparation within
// 1.5 times the recalculation, linear in positions.

#include "bench_support.h"
#include "stored_positions.h"

#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "production/batch_contents.h"
#include "production/cut_job_preparation.h"
#include "production/session_preparation.h"
#include "reports/optimisation_cache.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times two ways of working through the same stored positions: Prepare, which turns them into cut
// jobs, and RecalculateAll, which walks the dataset and recalculates each one. Each benchmark
// hands Run a key and a lambda without captures; TimedOnFixture calls it on the one shared World
// and stores the mean seconds under the key. After the runs main reads the three keys, prints the
// ratios and releases the world while the application object is still alive.
constexpr int Positions = 100;
constexpr int Pieces = 5;
constexpr int CellCount = 25;

// The stored positions, and the jobs of the last preparation.
struct World : StoredPositionsWorld {
    // Written at the end of each successful Prepare and 0 until then; recalculation leaves it
    // alone.
    int Jobs = 0;

    World() : StoredPositionsWorld(Positions, Pieces) {}
    ~World()
    {
        // Runs before the base class is destroyed, clearing the cache files and the shared
        // workspace that the last preparation filled.
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
    }

    void Prepare(int Count)
    {
        // Every run starts from the same empty state, so later iterations do not profit from
        // earlier ones. This clearing is part of the measured time.
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        if (dm->profiles->Active())
            EmptyClientDataSet(*dm->profiles);
        PreparationOptions options;
        options.CellCount = CellCount;
        options.BatchName = QStringLiteral("bench");
        // Current is given no position, so the cursor is put on position 1 first. The one
        // combination read there serves the whole batch.
        dm->constructions->Locate(QStringLiteral("ID"), 1);
        options.Combinations.push_back(SplitValueReader(*dm).Current(false));
        std::vector<WorkItem> work;
        // Positions are numbered from 1. A Count of 100 gives 100 items of 5 pieces, 500 in all,
        // and the half run gives 250.
        for (int p = 1; p <= Count; ++p)
            work.push_back({Order, p, Pieces, 0});
        SessionPreparationWorld world(*dm, options, false, QDate::currentDate());
        CutJobPreparation preparation(world, options);
        // Throwing leaves Timed before it records anything, so a stopped run adds no time to the
        // key.
        if (!preparation.Run(work))
            throw Exception(QStringLiteral("the preparation stopped"));
        Jobs = int(preparation.Jobs().size());
    }

    void RecalculateAll()
    {
        DataSet &positions = *dm->constructions;
        // The dataset cursor chooses the position to recalculate, so Recalculate must leave it in
        // place for Next to reach every row.
        for (dm->ConstructionsFirst(); !positions.Eof(); positions.Next())
            Recalculate();
    }
};

SharedFixture<World> TheWorld;

void Run(benchmark::State &state, const char *Key, void (*Work)(World &))
{
    // The result is null when the fixture or the work threw; the benchmark is then already marked
    // as skipped and gets no counter.
    if (const World *world = TimedOnFixture(state, TheWorld, Key, Work))
        state.counters["jobs"] = world->Jobs;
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
    // Indexing the map gives 0 for a benchmark that did not run, and the tests below use that to
    // drop its line and avoid dividing by zero.
    const double prepared = TimedSeconds()["preparation"];
    const double half = TimedSeconds()["preparation of half"];
    const double recalc = TimedSeconds()["recalc"];
    if (prepared > 0 && recalc > 0) {
        std::printf("%d positions into jobs of %d cells: preparation %.0f ms, recalculation %.0f ms, ratio %.3f "
                    "(target at most 1.5: %s)\n",
                    Positions, CellCount, prepared * 1000, recalc * 1000, prepared / recalc,
                    prepared / recalc <= 1.5 ? "met" : "missed");
        // 400 ms for all positions against 200 ms for half prints 2.00, which is linear growth; a
        // clearly higher figure means the cost per position rises with the batch.
        if (half > 0)
            std::printf("%d positions %.0f ms: %.2f times the half (2 for linear growth)\n", Positions / 2,
                        half * 1000, prepared / half);
    }
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
