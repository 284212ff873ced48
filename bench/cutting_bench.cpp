// The cutting optimiser on the classic problem classes: the ten
// two-dimensional bin-packing classes and the one-dimensional triplets,
// generated beside the program (cutting_instances), read back and cut as the
// program cuts them, with the 27 models at the runner's default thread limit.
// The default 2D set runs once more at limit 1 for the threads' speed-up.
// Default: N = 20 and 40 of every class and both triplet files; all 500
// two-dimensional instances with BRELMOX_CUTTING_FULL=1.
// Targets, reported and not gates: 2D sheets at most 3 % above the
// best-known sum (3-staged layouts without rotation), no failed instance
// and none below its lower bound; triplets at the optimum everywhere;
// time(limit 1) / time(limit n) at least 0.7 x min(n, 27).

#include "bench_support.h"
#include "cutting_instance_readers.h"
#include "production/cut_result_check.h"
#include "production/cut_runner.h"
#include "production/cut_runner_view.h"
#include "production/cut_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Best-known sheet sums of 3-staged non-exact layouts, horizontal first,
// without rotation, per class over all 50 instances, and over N = 20 and 40 alone.
constexpr std::array<int, BinClassCount> BestKnownPerClass{997, 125, 698, 123, 893, 113, 825, 833, 2130, 506};
// The sum of the ten values in BestKnownPerClass; keep them in step.
constexpr int BestKnownAll = 7243;
// Known only as one sum for N = 20 and 40, so the default run prints no best value per class.
constexpr int BestKnownDefaultSet = 1499;
// Selects the default instances at loading, and in a full run picks out those whose time is
// compared with the limit 1 run.
constexpr int DefaultSetLargestN = 40;

bool FullRun()
{
    // Only the exact value 1 turns the full run on; unset or any other text leaves the default
    // set.
    return qEnvironmentVariable("BRELMOX_CUTTING_FULL") == QLatin1String("1");
}

// The runner's view in a benchmark: shows nothing and keeps a model's failure.
class SilentView : public SilentCutRunnerView {
public:
    // Cut counts any non-empty caption as a failure of the run. A later caption replaces an
    // earlier one.
    void ShowWindowCaption(const QString &text) override { Failure = text; }

    QString Failure;
};

// Sheets and Seconds may still be 0 when Faults is not empty, so check Faults before using them.
struct CutOutcome {
    int Sheets = 0;
    QStringList Faults;
    double Seconds = 0;
};

// Waits for the run's end while serving the calls the models make into the main thread.
void WaitForRun(const TCutRunner &runner)
{
    // WaitForMoreEvents sleeps until an event arrives. The 100 ms tick guarantees one, so the end
    // of the run is noticed even if it posts nothing itself.
    QTimer wake;
    wake.start(100);
    while (runner.Running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One run of the 27 models; the sheets of the chosen model, each result sheet
// counted zqty times, which must also be its used area over the sheet's.
CutOutcome Cut(const CutInput &input, const CutSettings &settings, int threadLimit)
{
    // The settings are not passed to the runner but placed in this shared object, so they must be
    // set before Start.
    UnitCutSettings() = settings;
    SilentView view;
    TCutRunner runner(view);
    runner.SetThreadLimit(threadLimit);
    CutOutcome outcome;
    QElapsedTimer timer;
    // Covers Start and the wait for the models; creating the runner and checking its result are
    // left out.
    timer.start();
    try {
        runner.Start(input);
        WaitForRun(runner);
    } catch (const std::exception &error) {
        // Seconds stays 0 here, so a run that throws adds no time to its set.
        outcome.Faults << QString::fromLocal8Bit(error.what());
        return outcome;
    }
    outcome.Seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!view.Failure.isEmpty())
        outcome.Faults << view.Failure;
    const TGenModel *model = runner.SelectedModel;
    // Must come before the sums below, which read the chosen model.
    if (!model || model->TotalColLists <= 0) {
        outcome.Faults << QStringLiteral("no model finished");
        return outcome;
    }
    outcome.Faults << CutResultFaults(*model, input);
    // The result sheets are counted from 1. One layout with zqty 3 stands for three sheets.
    for (int j = 1; j <= model->fcollists; ++j)
        outcome.Sheets += model->zqty[j];
    // The first row is enough because SheetInput and BarInput each supply exactly one stock size.
    const CutSheetRow &sheet = input.Sheets.front();
    const double sheetsByArea = model->TUseMat / (double(sheet.X) * sheet.Y);
    // The exact comparison is deliberate: when the used area is a whole number of sheets, the
    // division has no remainder. An area of 50000 on 100 x 100 sheets gives exactly 5.
    if (sheetsByArea != outcome.Sheets)
        outcome.Faults << QStringLiteral("%1 sheets, %2 by the used area").arg(outcome.Sheets).arg(sheetsByArea);
    return outcome;
}

CutSheetRow StockRow(int x, int y, int quantity)
{
    CutSheetRow row;
    row.ID = 1;
    row.X = x;
    row.Y = y;
    row.ZQTY = quantity;
    return row;
}

void AddPart(CutInput &input, int x, int y)
{
    // Each item becomes its own row with quantity 1, even when sizes repeat, so the number of
    // parts equals the number of items. SetFigures::Add relies on that to recognise the default
    // set.
    CutPartRow row;
    row.DrawNo = int(input.Parts.size()) + 1;
    row.ID = row.DrawNo;
    row.X = x;
    row.Y = y;
    row.ZQTY = 1;
    input.Parts.push_back(row);
}

CutInput SheetInput(const BinInstance &instance)
{
    CutInput input;
    // As many sheets as items are in stock, enough even if every item needed a sheet of its own.
    input.Sheets.push_back(StockRow(instance.BinWidth, instance.BinHeight, int(instance.Items.size())));
    for (const auto &item : instance.Items)
        AddPart(input, item.Width, item.Height);
    return input;
}

CutInput BarInput(const BarInstance &instance)
{
    CutInput input;
    // A bar is treated as a sheet of height 1, so area and length are the same number and the
    // sheet checks in Cut hold for bars too.
    input.Sheets.push_back(StockRow(instance.Capacity, 1, int(instance.Sizes.size())));
    for (int size : instance.Sizes)
        AddPart(input, size, 1);
    return input;
}

CutSettings SheetSettings()
{
    // Trim, saw width and rotation are off because the best-known sums are for the pure packing
    // problem; any of them would make the sheet counts incomparable.
    CutSettings settings;
    settings.TrimX = 0;
    settings.SawWidth = 0;
    settings.PickSheetMode = false;
    settings.NoRotation = true;
    settings.MinRemnantX = 0;
    settings.MinRemnantY = 0;
    settings.PairMode = false;
    return settings;
}

// A profile's bar cut with no kerf and no trim.
CutSettings BarSettings()
{
    // Unlike SheetSettings, this turns PickSheetMode on and sets MinRemnantY to 1, the full height
    // of a bar.
    CutSettings settings;
    settings.SawWidth = 0;
    settings.PairMode = false;
    settings.TrimX = 0;
    settings.MinRemnantX = 0;
    settings.MinRemnantY = 1;
    settings.NoRotation = true;
    settings.PickSheetMode = true;
    return settings;
}

// max(area bound, items longer than half the bin both ways: no two share a bin)
int LowerBound(const BinInstance &instance)
{
    // Three 6 x 6 items in a 10 x 10 bin cover 108, which alone would need two bins, but no two
    // fit together, so the bound is 3.
    long long area = 0;
    int large = 0;
    for (const auto &item : instance.Items) {
        area += (long long)item.Height * item.Width;
        // Doubling the item avoids rounding half of an odd bin. The comparison is strict because
        // two items of exactly half the size can share a bin.
        if (2 * item.Height > instance.BinHeight && 2 * item.Width > instance.BinWidth)
            ++large;
    }
    const long long bin = (long long)instance.BinHeight * instance.BinWidth;
    // Adding bin - 1 rounds the division up: an area of 108 with bins of 100 gives 207 / 100 = 2.
    return std::max(int((area + bin - 1) / bin), large);
}

int LowerBound(const BarInstance &instance)
{
    long long total = 0;
    for (int size : instance.Sizes)
        total += size;
    // Rounded up: a total of 2050 with capacity 1000 needs at least 3 bars. Triplet items fill
    // their bars exactly in threes, so there the bound is the optimum, and the report reads
    // AtBound that way.
    return int((total + instance.Capacity - 1) / instance.Capacity);
}

QString InstanceName(const BinInstance &instance)
{
    return QStringLiteral("class %1 instance %2").arg(instance.Class).arg(instance.Absolute);
}

// The figures of one instance set.
struct SetFigures {
    int Instances = 0, Sheets = 0, LowerBounds = 0, AtBound = 0, Failed = 0, BelowBound = 0;
    double Seconds = 0;
    double DefaultSetSeconds = 0; // of the instances with N <= 40

    // Runs one instance and adds it to the totals. The instance type only selects the LowerBound
    // overload; the cutting itself sees just the input and settings.
    template <class Instance>
    void Add(const Instance &instance, const QString &name, const CutInput &input, const CutSettings &settings, int threadLimit)
    {
        const CutOutcome outcome = Cut(input, settings, threadLimit);
        const int bound = LowerBound(instance);
        // Count, bound and time are added before the fault check, so a failed instance appears in
        // them but not in Sheets.
        ++Instances;
        LowerBounds += bound;
        Seconds += outcome.Seconds;
        if (int(input.Parts.size()) <= DefaultSetLargestN)
            DefaultSetSeconds += outcome.Seconds;
        if (!outcome.Faults.isEmpty()) { // adds no sheets: a failure misses the target anyway
            ++Failed;
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(name), qPrintable(outcome.Faults.join(QStringLiteral("; "))));
            return;
        }
        Sheets += outcome.Sheets;
        // Adds 1 when the bound is reached, which proves the result optimal, and 0 otherwise.
        AtBound += outcome.Sheets == bound;
        // No valid layout can use fewer sheets than the bound, so this points to a wrong result,
        // not a good one.
        if (outcome.Sheets < bound) {
            ++BelowBound;
            std::fprintf(stderr, "%s below its lower bound %d: %d sheets\n", qPrintable(name), bound, outcome.Sheets);
        }
    }
};

struct Instances {
    std::vector<std::vector<BinInstance>> Classes; // [class - 1]: the run's instances
    std::vector<std::vector<BarInstance>> Triplets; // by TripletItemCounts
};

// Filled once by LoadInstances before the benchmarks run; they index it without checking that it
// is filled.
Instances &Loaded()
{
    static Instances instances;
    return instances;
}

// Holds an entry only for classes whose benchmark ran, so its size tells the report whether a
// filter left some out.
std::map<int, SetFigures> &ClassFigures()
{
    static std::map<int, SetFigures> figures;
    return figures;
}
std::map<int, SetFigures> &TripletFigures()
{
    static std::map<int, SetFigures> figures;
    return figures;
}

// Ran tells a finished run from one the filter skipped, whose zeros must not enter the ratio.
struct LimitOneRun {
    bool Ran = false;
    double Seconds = 0;
    int Failed = 0;
    std::array<double, 3> LoadBefore{}, LoadAfter{};
};
LimitOneRun &LimitOne()
{
    static LimitOneRun run;
    return run;
}

std::array<double, 3> LoadAverage()
{
    std::array<double, 3> load{};
    // getloadavg returns how many averages it obtained. With fewer than three, all become -1,
    // which the report prints as they are.
    if (getloadavg(load.data(), 3) != 3)
        load.fill(-1);
    return load;
}
std::array<double, 3> &LoadAtFirstSet()
{
    static std::array<double, 3> load{-1, -1, -1};
    return load;
}

int RunnerDefaultLimit()
{
    return TCutRunner::DefaultThreadLimit(QThread::idealThreadCount());
}

void ReportSet(benchmark::State &state, const SetFigures &figures)
{
    // The time is the sum of the timers in Cut, so building the inputs and checking the results
    // are not included.
    state.SetIterationTime(figures.Seconds);
    state.counters["sheets"] = figures.Sheets;
    state.counters["lower_bounds"] = figures.LowerBounds;
    state.counters["failed"] = figures.Failed;
}

void BM_BinClass(benchmark::State &state)
{
    const int binClass = int(state.range(0));
    // Taken before the first class only, since later values would include the load of the earlier
    // classes. A value below 0 means not taken yet.
    if (LoadAtFirstSet()[0] < 0)
        LoadAtFirstSet() = LoadAverage();
    for (auto _ : state) {
        SetFigures figures;
        for (const BinInstance &instance : Loaded().Classes[size_t(binClass - 1)])
            figures.Add(instance, InstanceName(instance), SheetInput(instance), SheetSettings(), RunnerDefaultLimit());
        ClassFigures()[binClass] = figures;
        ReportSet(state, figures);
    }
}
// One iteration is a pass over the whole class, so a single one is enough.
BENCHMARK(BM_BinClass)->DenseRange(1, BinClassCount)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Triplets(benchmark::State &state)
{
    const int items = int(state.range(0));
    // The position in TripletItemCounts is also the index into Triplets. Each Arg below must occur
    // in that list, otherwise the index points past the end.
    const size_t set = size_t(std::find(TripletItemCounts().begin(), TripletItemCounts().end(), items) - TripletItemCounts().begin());
    for (auto _ : state) {
        SetFigures figures;
        for (const BarInstance &instance : Loaded().Triplets[set])
            figures.Add(instance, instance.Name, BarInput(instance), BarSettings(), RunnerDefaultLimit());
        TripletFigures()[items] = figures;
        ReportSet(state, figures);
    }
}
BENCHMARK(BM_Triplets)->Arg(60)->Arg(120)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The default 2D set with one model at a time.
void BM_BinClassesLimit1(benchmark::State &state)
{
    for (auto _ : state) {
        LimitOneRun run;
        run.LoadBefore = LoadAverage();
        SetFigures figures;
        for (const auto &instances : Loaded().Classes) {
            for (const BinInstance &instance : instances) {
                // Also needed in a full run, where the classes hold larger instances; the time is
                // compared with DefaultSetSeconds, which covers the same sizes.
                if (int(instance.Items.size()) <= DefaultSetLargestN)
                    figures.Add(instance, InstanceName(instance), SheetInput(instance), SheetSettings(), 1);
            }
        }
        run.LoadAfter = LoadAverage();
        run.Ran = true;
        run.Seconds = figures.Seconds;
        run.Failed = figures.Failed;
        LimitOne() = run;
        ReportSet(state, figures);
    }
}
BENCHMARK(BM_BinClassesLimit1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

double GapPercent(int sheets, int best)
{
    // Positive when more sheets were used than the best known: 1514 against 1499 gives +1.00 %.
    return 100.0 * (sheets - best) / best;
}

void ReportClasses()
{
    if (ClassFigures().empty())
        return;
    const bool full = FullRun();
    SetFigures total;
    for (const auto &[binClass, figures] : ClassFigures()) {
        const QString best = full ? QString::number(BestKnownPerClass[size_t(binClass - 1)]) : QStringLiteral("-");
        const QString gap = full ? QString::asprintf("%+.2f %%", GapPercent(figures.Sheets, BestKnownPerClass[size_t(binClass - 1)]))
                                 : QStringLiteral("-");
        std::printf("class %2d: sheets %4d, lower bounds %4d, best known %4s, gap %9s, at lower bound %2d of %2d, "
                    "failed %d, %.1f s\n",
                    binClass, figures.Sheets, figures.LowerBounds, qPrintable(best), qPrintable(gap), figures.AtBound,
                    figures.Instances, figures.Failed, figures.Seconds);
        total.Instances += figures.Instances;
        total.Sheets += figures.Sheets;
        total.LowerBounds += figures.LowerBounds;
        total.AtBound += figures.AtBound;
        total.Failed += figures.Failed;
        total.BelowBound += figures.BelowBound;
        total.Seconds += figures.Seconds;
        total.DefaultSetSeconds += figures.DefaultSetSeconds;
    }
    const int best = full ? BestKnownAll : BestKnownDefaultSet;
    std::printf("two dimensions, %d instances: sheets %d, lower bounds %d, best known %d, gap %+.2f %%, "
                "at lower bound %d, %.1f s\n",
                total.Instances, total.Sheets, total.LowerBounds, best, GapPercent(total.Sheets, best), total.AtBound,
                total.Seconds);
    // Judged only when all ten classes ran, since the best-known sum covers all of them.
    if (int(ClassFigures().size()) == BinClassCount) {
        // For the default set the limit is 1499 x 1.03 = 1543.97, so 1543 sheets pass and 1544 do
        // not.
        const bool met = total.Sheets <= best * 1.03 && total.Failed == 0 && total.BelowBound == 0;
        std::printf("target: sheets at most 3 %% above %d, no failed instance (%d), none below its lower bound (%d): %s\n",
                    best, total.Failed, total.BelowBound, Outcome(met));
    }

    const LimitOneRun &limitOne = LimitOne();
    // The ratio needs the limit 1 run and the default-limit time of every class; with either
    // incomplete the two times would cover different instances.
    if (!limitOne.Ran || int(ClassFigures().size()) != BinClassCount)
        return;
    const int limit = RunnerDefaultLimit();
    const double ratio = limitOne.Seconds / total.DefaultSetSeconds;
    // More threads than models bring nothing, hence the cap. A limit of 8 asks for a ratio of 5.6,
    // a limit of 32 only for 0.7 x 27 = 18.9.
    const double wanted = 0.7 * std::min(limit, TCutRunner::ModelCount);
    const auto &loadN = LoadAtFirstSet();
    std::printf("threads, default 2D set: limit %d %.1f s (load average at start %.2f %.2f %.2f), limit 1 %.1f s "
                "(load average %.2f %.2f %.2f, at its end %.2f %.2f %.2f), failed at limit 1: %d\n",
                limit, total.DefaultSetSeconds, loadN[0], loadN[1], loadN[2], limitOne.Seconds, limitOne.LoadBefore[0],
                limitOne.LoadBefore[1], limitOne.LoadBefore[2], limitOne.LoadAfter[0], limitOne.LoadAfter[1],
                limitOne.LoadAfter[2], limitOne.Failed);
    std::printf("target: time(limit 1) / time(limit %d) %.2f, at least %.2f: %s\n", limit, ratio, wanted,
                Outcome(ratio >= wanted));
}

void ReportTriplets()
{
    if (TripletFigures().empty())
        return;
    bool optimal = true;
    for (const auto &[items, figures] : TripletFigures()) {
        int best = 0;
        for (const BarInstance &instance : Loaded().Triplets[size_t(
                 std::find(TripletItemCounts().begin(), TripletItemCounts().end(), items) - TripletItemCounts().begin())])
            best += instance.BestKnown;
        std::printf("triplets t%d: at the optimum %d of %d, extra bars %d, failed %d, below the optimum %d, %.1f s\n",
                    items, figures.AtBound, figures.Instances, figures.Sheets - best, figures.Failed,
                    figures.BelowBound, figures.Seconds);
        // Instances counts failed runs while AtBound does not, so one failure is enough to miss
        // the target.
        optimal = optimal && figures.AtBound == figures.Instances;
    }
    if (int(TripletFigures().size()) == int(TripletItemCounts().size()))
        std::printf("target: triplets at the optimum on every instance: %s\n", Outcome(optimal));
}

// Writes the missing files, then reads every set back from them.
void LoadInstances()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cutting_instances"));
    WriteMissingInstanceFiles(folder);
    const QDir dir(folder);
    const bool full = FullRun();
    // The number of instances in a complete class file, 50, handed to the reader along with the
    // path.
    const int perClass = InstancesPerSize * int(BinItemCounts().size());
    for (int binClass = 1; binClass <= BinClassCount; ++binClass) {
        std::vector<BinInstance> chosen;
        for (BinInstance &instance : ReadBinClassFile(dir.filePath(BinClassFileName(binClass)), perClass)) {
            if (full || int(instance.Items.size()) <= DefaultSetLargestN)
                chosen.push_back(std::move(instance));
        }
        // The order of the pushes fixes the index, so class 1 lands at 0; a class is pushed even
        // if nothing was chosen.
        Loaded().Classes.push_back(std::move(chosen));
    }
    for (int items : TripletItemCounts())
        Loaded().Triplets.push_back(ReadBinpackFile(dir.filePath(TripletFileName(items))));
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before LoadInstances, which asks for the program's folder, and before any run,
    // since WaitForRun processes its events.
    QCoreApplication application(argc, argv);
    try {
        LoadInstances();
    } catch (const InstanceError &error) {
        // Without a complete set of instances nothing is measured, and the program ends with an
        // error code.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!RunBenchmarks(argc, argv))
        return 1;
    // The reports read the figures the benchmarks stored, so they come last and print nothing for
    // sets that did not run.
    ReportClasses();
    ReportTriplets();
    return 0;
}
