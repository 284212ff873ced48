#pragma once

#include "../tests/common/peak_memory.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Google Benchmark's start: reads its options and runs the benchmarks they
// choose; false when an option is not understood.
inline bool RunBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    return true;
}

// The median of several timed runs, for the ratio lines the benchmarks print
// after Google Benchmark's own table. Prepare runs untimed before each run.
template <typename Prepare, typename Run>
double MedianNanoseconds(int runs, Prepare prepare, Run run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto prepared = prepare();
        QElapsedTimer timer;
        timer.start();
        run(prepared);
        times.push_back(double(timer.nsecsElapsed()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Run>
double MedianNanoseconds(int runs, Run run)
{
    return MedianNanoseconds(runs, [] { return 0; }, [&run](int) { run(); });
}

// The median ratio of two pieces of work run in turn, a then b: a machine
// whose speed drifts during the runs slows both of a pair alike, so the
// ratio holds where two medians taken one after the other would not.
template <typename WorkA, typename WorkB>
double MedianPairedRatio(int pairs, WorkA a, WorkB b)
{
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double first = MedianNanoseconds(1, a);
        ratios.push_back(first / MedianNanoseconds(1, b));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Mean seconds per iteration of each key timed with Timed, for the ratio lines.
inline std::map<std::string, double> &TimedSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// Times one iteration by hand (for benchmarks registered with UseManualTime,
// so the set-up of each iteration stays out) and keeps the mean per key.
template <typename Work>
void Timed(benchmark::State &state, const char *key, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    TimedSeconds()[key] += elapsed.count() / double(state.max_iterations);
}

// One object shared by the benchmarks of a program: made on first use, and
// freed by Release before the program ends (and the database engine with it).
template <class T>
class SharedFixture {
public:
    T &Get()
    {
        if (!FObject)
            FObject = std::make_unique<T>();
        return *FObject;
    }
    void Release() { FObject.reset(); }

private:
    std::unique_ptr<T> FObject;
};

// Times work on the fixture's object in each iteration, under key; a
// fixture that cannot be made, or work that fails, skips the benchmark with
// its error. Returns the object, or null when it could not be made.
template <class T, typename Work>
T *TimedOnFixture(benchmark::State &state, SharedFixture<T> &fixture, const char *key, Work work)
{
    try {
        T &object = fixture.Get();
        for (auto _ : state)
            Timed(state, key, [&] { work(object); });
        return &object;
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

// The word a target line ends with.
inline const char *Outcome(bool Met)
{
    return Met ? "met" : "missed";
}
