#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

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
