// The panel's pricing (PrizeCC) over 10,000 material rows of FullSpisok,
// beside one plain pass summing price, cost and weight of the same rows.
// Target, reported and not a gate: the pricing under 50 ms.

#include "bench_support.h"
#include "no_prompt.h"

#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "pricing/pricing_panel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Shared by the fill, both benchmarks and the printed report, so the two timings cover the same
// number of rows.
constexpr int Rows = 10000;

// Lengths in millimetres priced per metre, and pieces; every tenth row has
// no amount and is skipped.
void FillRows(MaterialList &List)
{
    // Both benchmarks refill the one list held by Calc(), and assigning default rows first keeps
    // values of an earlier fill out. Last is the index of the final row, not a count, so loops
    // over the list run to i <= Last.
    List.Rows.assign(Rows, matlist());
    List.Last = Rows - 1;
    for (int i = 0; i < Rows; ++i) {
        matlist &row = List.Rows[size_t(i)];
        row.prof = QStringLiteral("Профиль %1").arg(i % 200);
        row.qty = i % 10 == 0 ? 0 : 1 + i % 4;
        row.znach = i % 3 == 0 ? 1 : 500 + i % 1500;
        // The amount is qty * znach / mat_type. Row 1 gives 2 * 501 / 1000 = 1.002, row 3 gives 4
        // * 1 / 1 = 4, and row 10 gives 0 because its qty is 0.
        row.mat_type = i % 3 == 0 ? 1 : 1000;
        row.recyclers = i % 7;
        row.prize = 1 + i % 50;
        row.inprize = 0.6 * row.prize;
        row.weight = 0.1 * (i % 20);
    }
}

void BM_PrizeCC(benchmark::State &state)
{
    CalcState &calc = Calc();
    FillRows(calc.FullSpisok);
    calc.CalcValid = true;
    NoPrompt prompt;
    PricingPanel panel(calc, prompt);
    for (auto _ : state) {
        // Cleared before every run and outside the timed call, so each iteration starts from
        // prices marked as not valid.
        calc.PriceValid = false;
        Timed(state, "prizecc", [&] { panel.PrizeCCExecute(nullptr); });
        benchmark::DoNotOptimize(calc.MatPriceSum);
    }
}

void BM_PlainPass(benchmark::State &state)
{
    MaterialList &list = Calc().FullSpisok;
    FillRows(list);
    for (auto _ : state) {
        double price = 0, cost = 0, weight = 0;
        Timed(state, "plain", [&] {
            for (int i = 0; i <= list.Last; ++i) {
                const matlist &row = list.Rows[size_t(i)];
                const double amount = row.qty * row.znach / row.mat_type;
                // Price and cost use the amount with the recyclers share added, while weight uses
                // the bare amount.
                if (amount > 0) {
                    const double priced = (1 + row.recyclers / 100) * amount;
                    price += priced * row.prize;
                    cost += priced * row.inprize;
                    weight += amount * row.weight;
                }
            }
        });
        // Without a use of the sums the compiler could drop the whole loop and the baseline would
        // measure nothing.
        benchmark::DoNotOptimize(price);
        benchmark::DoNotOptimize(cost);
        benchmark::DoNotOptimize(weight);
    }
}

BENCHMARK(BM_PrizeCC)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PlainPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    // A benchmark left out by a command-line filter has no entry here and reads as 0, which the
    // check below turns into no report instead of a division by zero.
    const double pricing = TimedSeconds()["prizecc"];
    const double plain = TimedSeconds()["plain"];
    if (pricing > 0 && plain > 0)
        std::printf("PrizeCC over %d rows: %.3f ms (target under 50 ms), %.2f times the plain pass of %.3f ms\n",
                    Rows, pricing * 1000, pricing / plain, plain * 1000);
    benchmark::Shutdown();
    return 0;
}
