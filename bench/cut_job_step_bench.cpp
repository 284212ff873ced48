// The profile optimisation step of a production batch: 10 cut jobs of 20
// profile rows each cut, stored in the cutting database with their
// documents and offcuts put into the stock, against the optimiser runs of the
// same rows alone in the same run. Target, reported and not a gate: the step
// within 1.3 times the optimiser runs.

#include "bench_support.h"
#include "logged_in_bases.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "production/cut_job_step.h"
#include "production/profile_cut.h"
#include "reports/optimisation_cache.h"
#include "six_metre_bars_source.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Fills a catalogue and the cutting workspace with the profile rows of several jobs, then times
// the complete CutJobStep over them against bare CutProfile calls. Both sides take their pieces
// from RowPieces and use the same optimiser object, so the ratio shows what the step adds around
// the optimiser. The World constructor does the preparation outside Step and OptimiserAlone.
// TimedOnFixture files the times under the keys "step" and "optimiser", which main reads back for
// the ratio.
constexpr int JobCount = 10;
constexpr int RowsPerJob = 20;
// Row r uses goods id 1001 + r in the catalogue and in the extracted pieces alike; the two must
// agree.
constexpr int FirstGoods = 1001;

// The pieces of row Row of job Job: three lengths, a few of each.
std::vector<ProfilePieces> RowPieces(int Job, int Row)
{
    // The base runs from 400 to 1843, so the longest piece is 3143 and fits a 6000 bar. Job 1, row
    // 0 gives 1140, 1790 and 2440, two of each. The pattern repeats after 40 rows, so jobs of
    // equal parity have equal pieces.
    const int base = 400 + 37 * ((Job * RowsPerJob + Row) % 40);
    return {{base, 2 + Row % 3}, {base + 650, 2}, {base + 1300, 1 + Job % 2}};
}

// A working session whose catalogue holds the 20 profiles and whose cutting
// workspace holds the 10 jobs.
struct World : LoggedInBases {
    std::unique_ptr<TDM> dm;
    std::vector<CutJob> Jobs;
    SilentOptimiser Optimiser;

    World()
    {
        FbTransaction &catalogue = module->Transaction(dbCatalogue);
        for (int row = 0; row < RowsPerJob; ++row)
            FbExecute(catalogue,
                      QStringLiteral("insert into goods (id, mat_name, optl, optl1, optcw, optx, mat_recyclers, optct, "
                                     "optlamafter, optrwmans, recno) values (?, ?, 6000, 0, 4, 10, 10, 0, 0, 0, 0)"),
                      {FirstGoods + row, QStringLiteral("P-%1").arg(row)});
        // Committed before the TDM is built, so that other transactions can see the goods.
        catalogue.Commit();
        dm = std::make_unique<TDM>(*module);
        // These globals are plain pointers to objects the world owns; the destructor sets them
        // back to null.
        BRSRV = module.get();
        DM = dm.get();
        CutWorkspace().Clear();
        SixMetreBarsSource source;
        for (int job = 1; job <= JobCount; ++job) {
            arrayofmatlist bars;
            for (int row = 0; row < RowsPerJob; ++row)
                for (const ProfilePieces &pieces : RowPieces(job, row)) {
                    matlist bar;
                    bar.id = FirstGoods + row;
                    bar.prof = QStringLiteral("P-%1").arg(row);
                    bar.znach = pieces.Length;
                    bar.qty = pieces.Qty;
                    bar.mat_type = 1000;
                    bars.push_back(bar);
                }
            // The first argument is the last index, not the count: 20 rows of three lengths give
            // 60 entries and pass 59.
            CutWorkspace().ExtractProfiles(int(bars.size()) - 1, bars, 1, job, source, *dm->profiles,
                                           QDate::currentDate());
            CutJob cut;
            cut.Number = job;
            cut.SerialNumber = job;
            cut.Name = QStringLiteral("bench-%1").arg(job);
            cut.Entries = {{1, job, 1, QStringLiteral("1"), QStringLiteral("1"), 0}};
            Jobs.push_back(cut);
        }
    }
    // Runs before the base class that holds module is destroyed, so dm, which was built on it,
    // goes first.
    ~World()
    {
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
    }

    OptimiserRun Run()
    {
        // Captures this, so the returned function must not outlive the world.
        return [this](const CutInput &Input, const CutSettings &Settings) { return Optimiser.Run(Input, Settings); };
    }

    void Step()
    {
        CutJobStepOptions options;
        options.MakeStock = true;
        options.Workshop = 1;
        options.BatchName = QStringLiteral("bench");
        CutJobStep step(*dm, options, Run());
        for (const CutJob &job : Jobs) {
            // The rows are gathered from the workspace inside the timed step, so this work counts
            // as part of its overhead.
            std::vector<JobProfileRow> rows = JobProfileRows(CutWorkspace(), job.Number, [](int) { return 10.0; });
            step.Run(job, rows);
        }
    }

    void OptimiserAlone()
    {
        const OptimiserRun run = Run();
        for (int job = 1; job <= JobCount; ++job)
            for (int row = 0; row < RowsPerJob; ++row) {
                ProfileCutRequest request;
                request.Material = QStringLiteral("P-%1").arg(row);
                // Repeats the values 6000, 0, 4 and 10 inserted into the catalogue above. Change
                // them together, or the two sides cut different problems.
                request.Goods = {6000, 0, 4, 10};
                request.Pieces = RowPieces(job, row);
                request.OffcutStep = 100;
                CutProfile(request, run);
            }
    }
};

SharedFixture<World> TheWorld;

void BM_Step(benchmark::State &state)
{
    TimedOnFixture(state, TheWorld, "step", [](World &world) { world.Step(); });
}

void BM_OptimiserAlone(benchmark::State &state)
{
    TimedOnFixture(state, TheWorld, "optimiser", [](World &world) { world.OptimiserAlone(); });
}

// The iteration count is fixed, so the library does not repeat the long step until its time
// settles.
BENCHMARK(BM_Step)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OptimiserAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const double step = TimedSeconds()["step"];
    const double alone = TimedSeconds()["optimiser"];
    // A benchmark filter may leave one of the two without a time; the ratio is then skipped, which
    // also avoids a division by zero.
    if (step > 0 && alone > 0)
        std::printf("%d jobs of %d profile rows: step %.0f ms, optimiser runs alone %.0f ms, ratio %.3f "
                    "(target at most 1.3: %s)\n",
                    JobCount, RowsPerJob, step * 1000, alone * 1000, step / alone, step / alone <= 1.3 ? "met" : "missed");
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
