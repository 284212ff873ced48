// Comparing a position's material list with the list of its conversion to
// the graphic editor: every row of the first list looks for its match in
// the second, so the cost grows with the square of the rows. The argument
// is the number of rows; the converted list holds the same rows in reverse
// order (each match is found last), the worst case of an equal position.
// Target (reported, not a gate): 1,000 rows, a large product, under 10 ms.

#include "offers/design_check.h"

#include <benchmark/benchmark.h>

namespace {

DesignResult Rows(int Count, bool Reversed)
{
    DesignResult result;
    result.Price = 1234.56;
    for (int i = 0; i < Count; ++i) {
        const int n = Reversed ? Count - 1 - i : i;
        result.Rows << DesignSpecRow{n % 97, 100.0 + n, 1 + n % 3};
    }
    return result;
}

void BM_CompareEqualPositions(benchmark::State &state)
{
    const DesignResult classic = Rows(int(state.range(0)), false);
    const DesignResult converted = Rows(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareDesigns(classic, converted));
}
BENCHMARK(BM_CompareEqualPositions)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
