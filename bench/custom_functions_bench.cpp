// The registration of the host's objects and functions into a fresh engine,
// as every starting report and script run does once, against registering
// only the script library and its database functions into one.
#include "bench_support.h"

#include "platform/script/script_engine.h"
#include "reports/custom_functions.h"
#include "reports/script/scripts_cu.h"
#include "reports/script/scripts_cu_db.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

void HostRegistration()
{
    ScriptEngine engine;
    AddCustomFunctions(engine, nullptr);
    benchmark::DoNotOptimize(engine.KnowsClass(QStringLiteral("TReportsF")));
}

void LibraryRegistration()
{
    ScriptEngine engine;
    AddScriptFunctions(engine);
    RegisterScriptDBFunctions(engine);
    benchmark::DoNotOptimize(engine.KnowsClass(QStringLiteral("TFSD")));
}

void BM_HostRegistration(benchmark::State &state)
{
    for (auto _ : state)
        HostRegistration();
}
BENCHMARK(BM_HostRegistration)->Unit(benchmark::kMicrosecond);

void BM_LibraryRegistration(benchmark::State &state)
{
    for (auto _ : state)
        LibraryRegistration();
}
BENCHMARK(BM_LibraryRegistration)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    const double host = MedianNanoseconds(21, HostRegistration);
    const double library = MedianNanoseconds(21, LibraryRegistration);
    std::printf("host functions into a fresh engine: %.2f ms, library alone %.2f ms, ratio %.2f "
                "(target: well inside the 20 ms of a report start)\n",
                host / 1e6, library / 1e6, host / library);
    return 0;
}
