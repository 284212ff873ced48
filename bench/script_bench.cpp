// The script engine against Lua 5.4 on the same work: 100,000 rows of
// four-element arrays built, then scanned through a script function minr
// with a string accumulated; a text built one letter at a time
// (`s := s + Chr(...)`, against Lua's table buffer); and the compile of a
// 2,000-line script.
#include "bench_support.h"
#include "lua_chunk.h"
#include "platform/script/script_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// Runs equal work in the script engine and in Lua and prints the ratios of their times. Small
// wrapper classes load a program once and give back its results from Run, so the benchmarks and
// main time the same calls. CheckSameResults comes first in main and ends the program with 1 if
// the two sides disagree, so no times are printed for unequal work. After the registered
// benchmarks, main measures again with medians for its own summary against the targets.
const char *const ScanScript = R"(
var Rows: array of Variant;
    Total: Double;
    Text: String;

function minr(a, b: Real): Real;
begin
  if a < b then Result := a else Result := b;
end;

procedure Build;
var i: Integer; row: Variant;
begin
  SetLength(Rows, 100000);
  for i := 0 to 99999 do begin
    row := VarArrayCreate([0, 3], varVariant);
    row[0] := i;
    row[1] := i * 0.5;
    row[2] := i mod 7;
    row[3] := 'r' + IntToStr(i);
    Rows[i] := row;
  end;
end;

procedure Scan;
var i: Integer; m: Real; row: Variant;
begin
  for i := 0 to 99999 do begin
    row := Rows[i];
    m := minr(row[1], row[2]);
    Total := Total + m;
    if i mod 100 = 0 then Text := Text + row[3] + '=' + IntToStr(Trunc(m)) + ';';
  end;
end;

begin
  Build;
  Scan;
end.
)";

// The same program with Lua's indexes from 1, so row[2] and row[3] here are row[1] and row[2] of
// the script. math.floor gives an integer, so row 100 adds "r100=2;" in both: the smaller of 50
// and 100 mod 7 = 2. One row in 100 adds a piece, 1,000 pieces in all.
const char *const LuaScan = R"(
local function minr(a, b)
  if a < b then return a else return b end
end
local rows = {}
for i = 0, 99999 do
  rows[i] = {i, i * 0.5, i % 7, 'r' .. i}
end
local total, text = 0.0, ''
for i = 0, 99999 do
  local row = rows[i]
  local m = minr(row[2], row[3])
  total = total + m
  if i % 100 == 0 then text = text .. row[4] .. '=' .. math.floor(m) .. ';' end
end
return total, text
)";

// What both sides hand back for the comparison. A Lua run that fails returns it with its defaults,
// 0 and an empty text.
struct ScanResult {
    double total = 0;
    QString text;
};

class ScriptScan {
public:
    ScriptScan() { FEngine.SetLines(QString::fromUtf8(ScanScript).split(QLatin1Char('\n'))); }
    // Has to be called before Run. It is kept apart so that the benchmark can compile once and
    // time only the execution.
    bool Compile() { return FEngine.Compile(); }
    ScanResult Run()
    {
        // A failure is only reported; Run still returns what the variables hold, and it is the
        // comparison in CheckSameResults that stops the program.
        if (!FEngine.Execute())
            std::fprintf(stderr, "script failed: %s\n", qPrintable(FEngine.ErrorMessage()));
        return {FEngine.Variable(QStringLiteral("Total")).ToDouble(), FEngine.Variable(QStringLiteral("Text")).ToString()};
    }

private:
    ScriptEngine FEngine;
};

class LuaRun {
public:
    explicit LuaRun(const char *chunk) : FChunk(chunk) {}

    ScanResult Run()
    {
        ScanResult result;
        // Asks for two results. They lie on the stack in the order of the return statement, total
        // at -2 and text at -1.
        if (!FChunk.Run(2))
            return result;
        lua_State *state = FChunk.State();
        result.total = lua_tonumber(state, -2);
        // Copied into a QString before the pop, because Lua keeps the string's memory valid only
        // while the value is still referenced.
        result.text = QString::fromUtf8(lua_tostring(state, -1));
        // Leaves the stack as it was before the run; without it every iteration would add two
        // values.
        lua_pop(state, 2);
        return result;
    }

private:
    LuaChunk FChunk;
};

// A text of Count letters appended one at a time, as a report script builds
// a CSV or HTML body.
QString AppendScript(int Count)
{
    // The upper bound is inclusive, hence Count - 1: 1000 gives "0 to 999". The letters go round
    // the alphabet, i = 25 giving Z and i = 26 giving A again.
    return QStringLiteral("var Text: String; i: Integer;\n"
                          "begin\n"
                          "  for i := 0 to %1 do Text := Text + Chr(65 + i mod 26);\n"
                          "end.")
        .arg(Count - 1);
}

// Lua's idiom for the same text: a table of pieces joined once.
QByteArray LuaAppend(int Count)
{
    return QByteArrayLiteral("local t = {}\n"
                             "for i = 0, ") +
           QByteArray::number(Count - 1) +
           QByteArrayLiteral(" do t[#t + 1] = string.char(65 + i % 26) end\n"
                             "return table.concat(t)\n");
}

class ScriptAppend {
public:
    explicit ScriptAppend(int Count)
    {
        FEngine.SetLines(AppendScript(Count).split(QLatin1Char('\n')));
        // Compiled in the constructor, so the timed Run is execution alone.
        if (!FEngine.Compile())
            std::fprintf(stderr, "append script: %s\n", qPrintable(FEngine.ErrorMessage()));
    }
    QString Run()
    {
        if (!FEngine.Execute())
            std::fprintf(stderr, "append script failed: %s\n", qPrintable(FEngine.ErrorMessage()));
        return FEngine.Variable(QStringLiteral("Text")).ToString();
    }

private:
    ScriptEngine FEngine;
};

class LuaAppendRun {
public:
    explicit LuaAppendRun(int Count) : FSource(LuaAppend(Count)), FChunk(FSource.constData()) {}
    QString Run()
    {
        // The chunk returns only the joined text, so one result is asked for and one is popped.
        if (!FChunk.Run(1))
            return {};
        const QString text = QString::fromLatin1(lua_tostring(FChunk.State(), -1));
        lua_pop(FChunk.State(), 1);
        return text;
    }

private:
    // Must stay declared before FChunk. Members are initialised in the order of declaration, and
    // FChunk's constructor is given a pointer into these bytes.
    QByteArray FSource;
    LuaChunk FChunk;
};

// 200 functions of ten lines each.
QStringList LongScript()
{
    // Ten lines for each of 200 functions and three for the main block make 2,003 lines. Each
    // function calls the one before it, and F0 calls itself through std::max(0, k - 1), so every
    // name is already declared where it is used. The script is only compiled here, never executed.
    QStringList lines;
    for (int k = 0; k < 200; ++k) {
        lines << QStringLiteral("function F%1(a: Integer; b: Real = 1.5): Real;").arg(k)
              << QStringLiteral("var i: Integer; s: String;") << QStringLiteral("begin")
              << QStringLiteral("  Result := 0;") << QStringLiteral("  for i := 1 to a do begin")
              << QStringLiteral("    if i mod 3 = 0 then s := s + IntToStr(i) else Result := Result + b * i;")
              << QStringLiteral("  end;")
              << QStringLiteral("  case a of 1..3: Result := Result / 2; else Result := Result - F%1(a - 1); end;")
                     .arg(std::max(0, k - 1))
              << QStringLiteral("  if s <> '' then Result := Result + Length(s);") << QStringLiteral("end;");
    }
    lines << QStringLiteral("begin") << QStringLiteral("  F199(3);") << QStringLiteral("end.");
    return lines;
}

// The results are compared before anything is timed, so a ratio always refers to equal work.
bool CheckSameResults()
{
    ScriptScan script;
    LuaRun lua(LuaScan);
    if (!script.Compile())
        return false;
    const ScanResult ours = script.Run();
    const ScanResult theirs = lua.Run();
    // Exact comparison of doubles works here because every term is a multiple of 0.5 and the sum
    // stays far below the limit of exact doubles.
    if (ours.total != theirs.total || ours.text != theirs.text) {
        std::fprintf(stderr, "mismatch: %.3f / %.3f, texts of %lld and %lld letters\n", ours.total, theirs.total,
                     qint64(ours.text.size()), qint64(theirs.text.size()));
        return false;
    }
    const QString ourText = ScriptAppend(1000).Run();
    const QString luaText = LuaAppendRun(1000).Run();
    // The length is tested as well, since two failed runs would both give an empty text and pass
    // as equal.
    if (ourText.size() != 1000 || ourText != luaText) {
        std::fprintf(stderr, "appended texts differ: %lld and %lld letters\n", qint64(ourText.size()),
                     qint64(luaText.size()));
        return false;
    }
    ScriptEngine engine;
    engine.SetLines(LongScript());
    // A compile that stopped at an error would look fast, so the long script has to compile fully
    // before it is timed.
    if (!engine.Compile()) {
        std::fprintf(stderr, "long script: %s at %d\n", qPrintable(engine.ErrorMessage()), engine.ErrorLine());
        return false;
    }
    return true;
}

void BM_ScriptBuildAndScan(benchmark::State &state)
{
    ScriptScan script;
    // Outside the loop, so compiling does not count towards the time.
    script.Compile();
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Run());
}
BENCHMARK(BM_ScriptBuildAndScan)->Unit(benchmark::kMillisecond);

void BM_LuaBuildAndScan(benchmark::State &state)
{
    LuaRun lua(LuaScan);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Run());
}
BENCHMARK(BM_LuaBuildAndScan)->Unit(benchmark::kMillisecond);

void BM_ScriptAppend(benchmark::State &state)
{
    ScriptAppend script(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Run());
}
// Four times the letters between the two sizes, which lets the growth of the time be read off
// directly.
BENCHMARK(BM_ScriptAppend)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LuaAppend(benchmark::State &state)
{
    LuaAppendRun lua(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Run());
}
BENCHMARK(BM_LuaAppend)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ScriptCompile2000Lines(benchmark::State &state)
{
    const QStringList lines = LongScript();
    for (auto _ : state) {
        // A new engine for each iteration, so creating it and handing over the lines are part of
        // the measured time.
        ScriptEngine engine;
        engine.SetLines(lines);
        benchmark::DoNotOptimize(engine.Compile());
    }
}
BENCHMARK(BM_ScriptCompile2000Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!CheckSameResults())
        return 1;
    if (!RunBenchmarks(argc, argv))
        return 1;
    // The registered benchmarks are finished; what follows is timed separately for the printed
    // summary.
    benchmark::Shutdown();
    ScriptScan script;
    script.Compile();
    LuaRun lua(LuaScan);
    // The median of five runs, in nanoseconds; dividing by 1e6 when printing gives milliseconds.
    const double ours = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(script.Run()); });
    const double theirs = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(lua.Run()); });
    const QStringList lines = LongScript();
    const double compile = MedianNanoseconds(5, [&] {
        ScriptEngine engine;
        engine.SetLines(lines);
        benchmark::DoNotOptimize(engine.Compile());
    });
    std::printf("build and scan of 100,000 rows: script %.1f ms, Lua %.1f ms, ratio %.2f (target <= 4.0)\n",
                ours / 1e6, theirs / 1e6, ours / theirs);
    std::printf("compile of %lld lines: %.2f ms (target < 20 ms)\n", qint64(lines.size()), compile / 1e6);

    ScriptAppend quarter(250000);
    ScriptAppend million(1000000);
    LuaAppendRun luaMillion(1000000);
    const double appends = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(million.Run()); });
    // Linear work gives a ratio of 4 for four times the letters, and copying the whole text on
    // each append would tend towards 16. The limit of 4.5 leaves one eighth for noise.
    const double growth = MedianPairedRatio(9, [&] { benchmark::DoNotOptimize(million.Run()); },
                                            [&] { benchmark::DoNotOptimize(quarter.Run()); });
    const double toLua = MedianPairedRatio(5, [&] { benchmark::DoNotOptimize(million.Run()); },
                                           [&] { benchmark::DoNotOptimize(luaMillion.Run()); });
    std::printf("1,000,000 appends of a letter: %.0f ms; from 250,000 to 1,000,000 the time grows %.2f times "
                "(target at most 4.5, linear): %s; against Lua's table buffer, paired ratio %.2f\n",
                appends / 1e6, growth, Outcome(growth <= 4.5), toLua);
    return 0;
}
