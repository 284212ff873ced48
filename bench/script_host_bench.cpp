// The script host against Lua 5.4 on the same work: 100,000 calls of a host
// function minr registered from C++, and one walk over a CALC table of
// 100,000 rows of 11 entries that C++ sets before the run.
#include "bench_support.h"
#include "lua_chunk.h"
#include "platform/script/script_engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Measures what crossing between C++ and a script costs, with Lua as the yardstick: calls of a C++
// function from a loop, and a walk over a table filled from C++. ScriptRun and LuaRun each
// register their own minr, take the CALC table when the program needs one, and return an Outcome
// from Run. Both tables get their numbers from Entry, so the totals can be compared exactly.
// CheckSameResults must succeed before main goes on to the benchmarks and its summary.
constexpr int Rows = 100000;
constexpr int Entries = 11; // ten numbers and a name

const char *const CallsScript = R"(
var i: Integer; Total: Double;
begin
  for i := 0 to 99999 do
    Total := Total + minr(i * 0.5, i mod 7);
end.
)";

// Returns one value although LuaRun asks for two; the second arrives as nil and is read as 0
// letters.
const char *const LuaCalls = R"(
local total = 0.0
for i = 0, 99999 do
  total = total + minr(i * 0.5, i % 7)
end
return total
)";

// CALC is not declared here; it comes from SetCalc. Entries 0 to 9 are summed and entry 10, the
// name, adds its length.
const char *const WalkScript = R"(
var i, j, Letters: Integer; Total: Double; row: Variant;
begin
  for i := 0 to VarArrayHighBound(CALC, 1) do begin
    row := CALC[i];
    for j := 0 to 9 do
      Total := Total + row[j];
    Letters := Letters + Length(row[10]);
  end;
end.
)";

// Rows keep their index from 0, while the cells count from 1. #CALC counts the entries from 1
// upwards and gives 99,999, so the loop from 0 covers all 100,000 rows.
const char *const LuaWalk = R"(
local total, letters = 0.0, 0
for i = 0, #CALC do
  local row = CALC[i]
  for j = 1, 10 do
    total = total + row[j]
  end
  letters = letters + #row[11]
end
return total, letters
)";

double Entry(int row, int entry)
{
    // Row 3, entry 2 gives 0.75 + 2 = 2.75. Multiples of a quarter are exact in a double, so the
    // order of adding cannot change the total.
    return row * 0.25 + entry;
}

ScriptValue MakeCalc()
{
    // The bounds are inclusive, 0 to 99,999, which is why the script can loop up to
    // VarArrayHighBound.
    ScriptValue calc = MakeScriptArray({{0, Rows - 1}});
    ScriptArray &rows = calc.MutableArray();
    for (qint64 i = 0; i < Rows; ++i) {
        ScriptValue row = MakeScriptArray({{0, Entries - 1}});
        ScriptArray &cells = row.MutableArray();
        // Fills entries 0 to 9 and leaves the last one, index 10, for the name.
        for (qint64 j = 0; j < Entries - 1; ++j)
            cells.At(&j, 1) = Entry(int(i), int(j));
        const qint64 name = Entries - 1;
        cells.At(&name, 1) = QStringLiteral("row%1").arg(i);
        // Moved because the row is finished and not needed again. The reference cells belongs to
        // row and must not be used after this line.
        rows.At(&i, 1) = std::move(row);
    }
    return calc;
}

void MakeLuaCalc(lua_State *state)
{
    // Sized in advance so that the table does not have to grow while it is filled.
    lua_createtable(state, Rows, 0);
    for (int i = 0; i < Rows; ++i) {
        lua_createtable(state, Entries, 0);
        for (int j = 0; j < Entries - 1; ++j) {
            lua_pushnumber(state, Entry(i, j));
            // Takes the number off the stack and stores it in the table below it, shifting entry 0
            // to Lua's index 1.
            lua_rawseti(state, -2, j + 1);
        }
        // Lua makes its own copy of the string, so the temporary bytes need to last only until the
        // call returns.
        lua_pushstring(state, QStringLiteral("row%1").arg(i).toUtf8().constData());
        lua_rawseti(state, -2, Entries);
        lua_rawseti(state, -2, i);
    }
    // Names the finished table and takes it off the stack, which is then as it was at the start.
    lua_setglobal(state, "CALC");
}

struct Outcome {
    double total = 0;
    qint64 letters = 0;
};

class ScriptRun {
public:
    explicit ScriptRun(const char *text)
    {
        // The header gives the script the name and the parameter types; the arguments reach the
        // lambda in that order.
        FEngine.AddFunction(QStringLiteral("function minr(a,b:real):real;"),
                            [](const QString &, std::vector<ScriptValue> &args) {
                                return ScriptValue(std::min(args[0].Double(), args[1].Double()));
                            });
        FEngine.SetLines(QString::fromUtf8(text).split(QLatin1Char('\n')));
    }
    // Called before Compile wherever it is used here, as the script does not declare CALC itself.
    void SetCalc(const ScriptValue &calc) { FEngine.SetVariable(QStringLiteral("CALC"), calc); }
    bool Compile() { return FEngine.Compile(); }
    Outcome Run()
    {
        if (!FEngine.Execute())
            std::fprintf(stderr, "script failed: %s\n", qPrintable(FEngine.ErrorMessage()));
        return {FEngine.Variable(QStringLiteral("Total")).ToDouble(), FEngine.Variable(QStringLiteral("Letters")).ToInteger()};
    }

private:
    ScriptEngine FEngine;
};

int LuaMinr(lua_State *state)
{
    // Lua numbers its arguments from 1, and the returned 1 is the count of results left on the
    // stack.
    lua_pushnumber(state, std::min(lua_tonumber(state, 1), lua_tonumber(state, 2)));
    return 1;
}

class LuaRun {
public:
    // Registered as a global of this chunk's own state, so it has to be there before Run looks it
    // up.
    explicit LuaRun(const char *chunk) : FChunk(chunk) { lua_register(FChunk.State(), "minr", LuaMinr); }

    void SetCalc() { MakeLuaCalc(FChunk.State()); }
    Outcome Run()
    {
        Outcome outcome;
        if (!FChunk.Run(2))
            return outcome;
        lua_State *state = FChunk.State();
        outcome.total = lua_tonumber(state, -2);
        // A nil here means that the chunk had no second result, as in LuaCalls.
        outcome.letters = lua_isnil(state, -1) ? 0 : qint64(lua_tointeger(state, -1));
        lua_pop(state, 2);
        return outcome;
    }

private:
    LuaChunk FChunk;
};

bool Same(const char *what, const Outcome &ours, const Outcome &theirs)
{
    // Both fields must be equal. For the walk the letters come to 788,890: 3 for "row" in each of
    // 100,000 names plus 488,890 digits.
    if (ours.total == theirs.total && ours.letters == theirs.letters)
        return true;
    std::fprintf(stderr, "%s mismatch: %.3f / %.3f, %lld / %lld letters\n", what, ours.total, theirs.total,
                 ours.letters, theirs.letters);
    return false;
}

bool CheckSameResults()
{
    ScriptRun calls(CallsScript);
    LuaRun luaCalls(LuaCalls);
    // The order matters: the script runs only if it has compiled.
    if (!calls.Compile() || !Same("calls", calls.Run(), luaCalls.Run()))
        return false;
    ScriptRun walk(WalkScript);
    walk.SetCalc(MakeCalc());
    LuaRun luaWalk(LuaWalk);
    luaWalk.SetCalc();
    return walk.Compile() && Same("walk", walk.Run(), luaWalk.Run());
}

void BM_ScriptHostCalls(benchmark::State &state)
{
    ScriptRun script(CallsScript);
    script.Compile();
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Run());
}
BENCHMARK(BM_ScriptHostCalls)->Unit(benchmark::kMillisecond);

void BM_LuaHostCalls(benchmark::State &state)
{
    LuaRun lua(LuaCalls);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Run());
}
BENCHMARK(BM_LuaHostCalls)->Unit(benchmark::kMillisecond);

void BM_ScriptCalcWalk(benchmark::State &state)
{
    ScriptRun script(WalkScript);
    // The table is built once before the loop, so only the walk over it is timed.
    script.SetCalc(MakeCalc());
    script.Compile();
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Run());
}
BENCHMARK(BM_ScriptCalcWalk)->Unit(benchmark::kMillisecond);

void BM_LuaCalcWalk(benchmark::State &state)
{
    LuaRun lua(LuaWalk);
    lua.SetCalc();
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Run());
}
BENCHMARK(BM_LuaCalcWalk)->Unit(benchmark::kMillisecond);

void BM_ScriptCalcSet(benchmark::State &state)
{
    for (auto _ : state) {
        // Creating the engine and loading the script are timed too, so this reads higher than the
        // figure main prints, which covers MakeCalc alone.
        ScriptRun script(WalkScript);
        script.SetCalc(MakeCalc());
    }
}
BENCHMARK(BM_ScriptCalcSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Different results end the program with 1 before any time is taken.
    if (!CheckSameResults())
        return 1;
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    // First, while the heap is fresh, as the host sets it before a run.
    const double setCalc = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(MakeCalc()); });

    ScriptRun calls(CallsScript);
    calls.Compile();
    LuaRun luaCalls(LuaCalls);
    // Compiling is already done, so the five runs contain only the loop and its 100,000 calls.
    const double ourCalls = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(calls.Run()); });
    const double luaCallTime = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(luaCalls.Run()); });

    ScriptRun walk(WalkScript);
    walk.SetCalc(MakeCalc());
    walk.Compile();
    LuaRun luaWalk(LuaWalk);
    luaWalk.SetCalc();
    const double ourWalk = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(walk.Run()); });
    const double luaWalkTime = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(luaWalk.Run()); });

    // The ratio is script time over Lua time, so 4.0 means that the script took four times as
    // long.
    std::printf("100,000 host calls of minr: script %.1f ms, Lua %.1f ms, ratio %.2f (target <= 4.0)\n",
                ourCalls / 1e6, luaCallTime / 1e6, ourCalls / luaCallTime);
    std::printf("walk of CALC, 100,000 x 11: script %.1f ms (target < 300 ms), Lua %.1f ms, ratio %.2f; "
                "setting it from C++ %.1f ms\n",
                ourWalk / 1e6, luaWalkTime / 1e6, ourWalk / luaWalkTime, setCalc / 1e6);
    return 0;
}
