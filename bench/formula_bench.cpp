// Reading and evaluating catalogue-like formulas once each, against muparser
// setting the same formula in its own syntax and evaluating it once.
#include "bench_support.h"
#include "foundation/formula/expression_evaluator.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One expression in two notations. Ours separates arguments with semicolons, accepts a decimal
// comma, and writes AND, OR or their Russian forms where muparser has && and ||. A new entry must
// give the same value in both, or CheckFormulas stops the program.
struct Formula {
    QString ours;
    std::string muparser;
};

// Conditions, quantity rules and price formulas as they reach the evaluator,
// with the sizes and parameters already substituted.
const std::vector<Formula> &Formulas()
{
    // Static, so the strings are built on the first call, which CheckFormulas makes before any
    // timing starts.
    static const std::vector<Formula> formulas = {
        {QStringLiteral("1350>1200 OR 1480>1500"), "1350>1200 || 1480>1500"},
        {QStringLiteral("1350 >= 600 И 1350 <= 2400 И 1480 >= 400 И 1480 <= 2600"),
         "1350>=600 && 1350<=2400 && 1480>=400 && 1480<=2600"},
        {QStringLiteral("min(1350;1480)/2-58"), "min(1350,1480)/2-58"},
        {QStringLiteral("max(0;(1350-2*62)/1000*2+(1480-2*62)/1000*2)"),
         "max(0,(1350-2*62)/1000*2+(1480-2*62)/1000*2)"},
        {QStringLiteral("iif(1350>1200;2;1)*(1480-124)/1000"),
         "(1350>1200 ? 2 : 1)*(1480-124)/1000"},
        {QStringLiteral("rup((1350-124)/600)"), "rup((1350-124)/600)"},
        {QStringLiteral("(1350*1480)/1000000*1,15+0,35"), "(1350*1480)/1000000*1.15+0.35"},
        {QStringLiteral("in(3;1;3;5) AND 1350>800"), "(3==1 || 3==3 || 3==5) && 1350>800"},
        {QStringLiteral("round(1350/3)"), "rint(1350/3)"},
        {QStringLiteral("iif(1480>2000;3;iif(1480>1200;2;1))"),
         "1480>2000 ? 3 : (1480>1200 ? 2 : 1)"},
        {QStringLiteral("2<>1 and (1350-62*2)*(1480-62*2)/1000000 > 0.5"),
         "2!=1 && (1350-62*2)*(1480-62*2)/1000000 > 0.5"},
        {QStringLiteral("abs(1350-1480)<=150 ИЛИ sqrt(1350*1350+1480*1480)<2500"),
         "abs(1350-1480)<=150 || sqrt(1350*1350+1480*1480)<2500"},
        {QStringLiteral("(1350+1480)*2/1000*1.05*245.5+max(2;rup(1350/700))*38"),
         "(1350+1480)*2/1000*1.05*245.5+max(2,rup(1350/700))*38"},
        {QStringLiteral("12 = 12 or 12 = 14 or 12 = 16"), "12==12 || 12==14 || 12==16"},
    };
    return formulas;
}

// Gives muparser the rup function that the formulas use: (1350 - 124) / 600 is about 2.04 and
// becomes 3. A plain function with one signature also avoids choosing among the overloads of
// std::ceil when it is registered.
double RoundUp(double x)
{
    return std::ceil(x);
}

// Takes the whole pair, as MuParser::Evaluate does, so the same timing template can run either
// side.
double EvaluateOurs(const Formula &formula)
{
    return EvaluateExpression(formula.ours);
}

// Keeps one parser for many formulas, so creating it and registering rup are not charged to each
// evaluation.
class MuParser {
public:
    MuParser() { FParser.DefineFun("rup", RoundUp); }
    double Evaluate(const Formula &formula)
    {
        // Setting the expression discards the previously parsed one, so each call pays for reading
        // the formula as well as evaluating it.
        FParser.SetExpr(formula.muparser);
        return FParser.Eval();
    }

private:
    mu::Parser FParser;
};

// Both sides must read every formula and agree, so a failing baseline cannot
// look fast.
bool CheckFormulas()
{
    MuParser muparser;
    for (const Formula &formula : Formulas()) {
        // The two sides throw different exception types, so each has its own handler, and the
        // message tells which side could not read the formula.
        try {
            const double ours = EvaluateOurs(formula);
            const double baseline = muparser.Evaluate(formula);
            // The tolerance is relative for results above 1 and absolute below. The price formula
            // gives about 1535, so it may differ by about 1.5e-6, while a condition yielding 0 or
            // 1 gets 1e-9.
            if (std::fabs(ours - baseline) > 1e-9 * std::max(1.0, std::fabs(ours))) {
                std::fprintf(stderr, "mismatch: %s = %g, muparser %g\n",
                             qPrintable(formula.ours), ours, baseline);
                return false;
            }
        } catch (const Exception &e) {
            std::fprintf(stderr, "ours failed on %s: %s\n", qPrintable(formula.ours), e.what());
            return false;
        } catch (const mu::Parser::exception_type &e) {
            std::fprintf(stderr, "muparser failed on %s: %s\n", formula.muparser.c_str(),
                         e.GetMsg().c_str());
            return false;
        }
    }
    return true;
}

void BM_Ours(benchmark::State &state)
{
    for (auto _ : state) {
        for (const Formula &formula : Formulas())
            benchmark::DoNotOptimize(EvaluateOurs(formula));
    }
    // One iteration runs the whole list, so the items are single formulas and the reported rate is
    // per formula, not per pass.
    state.SetItemsProcessed(state.iterations() * qint64(Formulas().size()));
}
BENCHMARK(BM_Ours);

void BM_MuParser(benchmark::State &state)
{
    // Built before the timed loop, so only reading and evaluating are measured.
    MuParser muparser;
    for (auto _ : state) {
        for (const Formula &formula : Formulas())
            benchmark::DoNotOptimize(muparser.Evaluate(formula));
    }
    state.SetItemsProcessed(state.iterations() * qint64(Formulas().size()));
}
BENCHMARK(BM_MuParser);

// Returns nanoseconds for one formula. A sample makes 2000 passes over 14 formulas, 28,000
// evaluations, so the cost of reading the clock is spread thin. The division takes the list's
// current size, so adding formulas needs no change here.
template <typename Evaluate>
double MedianNanosecondsPerFormula(Evaluate evaluate)
{
    constexpr int Passes = 2000;
    return MedianNanoseconds(7, [&] {
               for (int pass = 0; pass < Passes; ++pass) {
                   for (const Formula &formula : Formulas())
                       benchmark::DoNotOptimize(evaluate(formula));
               }
           }) /
           (Passes * double(Formulas().size()));
}

} // namespace

// A mismatch or an unreadable formula returns 1 before any benchmark runs. The closing ratio is
// measured apart from the registered benchmarks, with the same template for both sides, and does
// not affect the exit code.
int main(int argc, char **argv)
{
    if (!CheckFormulas())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MuParser muparser;
    const double ours = MedianNanosecondsPerFormula(EvaluateOurs);
    const double baseline =
        MedianNanosecondsPerFormula([&muparser](const Formula &f) { return muparser.Evaluate(f); });
    std::printf("read and evaluate once, per formula: ours %.0f ns, muparser %.0f ns, "
                "ratio %.2f (target <= 1.0)\n",
                ours, baseline, ours / baseline);
    return 0;
}
