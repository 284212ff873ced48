// The script engine on long work: StringReplace over texts of 8, 16 and 32
// million letters (the time should grow with the text), and the time a loop
// takes to reach the default step limit, plain and raising an error each round.
#include "bench_support.h"
#include "platform/script/script_engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// "ab" repeated: a match every second letter, each replaced by a longer text.
QString LongText(qint64 letters)
{
    return QStringLiteral("ab").repeated(letters / 2);
}

class Replace {
public:
    explicit Replace(qint64 letters)
    {
        FEngine.SetVariable(QStringLiteral("S"), LongText(letters));
        FEngine.SetLines({QStringLiteral("var R: String;"),
                          QStringLiteral("begin R := StringReplace(S, 'a', 'xy', [rfReplaceAll]); end.")});
    }
    qint64 Run()
    {
        if (!FEngine.Execute())
            std::fprintf(stderr, "replace failed: %s\n", qPrintable(FEngine.ErrorMessage()));
        return FEngine.Variable(QStringLiteral("R")).ToString().size();
    }

private:
    ScriptEngine FEngine;
};

void BM_StringReplace(benchmark::State &state)
{
    Replace replace(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(replace.Run());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StringReplace)->Arg(8 << 20)->Arg(16 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// Seconds until the default step limit stops the loop.
double SecondsToTheStepLimit(const QString &loop)
{
    ScriptEngine engine;
    engine.SetLines({QStringLiteral("begin"), QStringLiteral("  while true do"), loop, QStringLiteral("end.")});
    engine.Compile();
    QElapsedTimer timer;
    timer.start();
    const bool done = engine.Execute();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (done || !engine.Error() || engine.Error()->RawMessage() != QStringLiteral("{Выполнение скрипта прервано}"))
        std::fprintf(stderr, "the loop was not stopped by the step limit\n");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    for (const qint64 millions : {8, 16, 32}) {
        Replace replace(millions << 20);
        const double ns = MedianNanoseconds(3, [&] { benchmark::DoNotOptimize(replace.Run()); });
        std::printf("StringReplace over %lld Mi letters: %.0f ms (%.1f ms a Mi letters)\n", millions, ns / 1e6,
                    ns / 1e6 / double(millions));
    }
    std::printf("plain loop to the step limit: %.1f s\n", SecondsToTheStepLimit(QStringLiteral("    ;")));
    std::printf("raise and catch each round to the step limit: %.1f s (target: a few seconds)\n",
                SecondsToTheStepLimit(QStringLiteral("    try raise Exception.Create('x'); except end;")));
    return 0;
}
