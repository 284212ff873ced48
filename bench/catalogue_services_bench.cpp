// "Исключить дубли объектов" and the rewrite of parameter names (mode 1) on
// a catalogue of 2,500 and 5,000 objects with three content rows each, one
// object in ten sharing its name, against one select of the same rows in the
// same run (the baseline). Target, reported and not a gate: growth linear in
// the objects (the 5,000-object run within 2.5 times the 2,500-object run).

#include "bench_support.h"
#include "logged_in_bases.h"
#include "catalogue/services/catalogue_conversion.h"
#include "catalogue/services/object_maintenance.h"
#include "data/brsrv.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Fill writes this many content rows per object and the checks count on it: BM_Select expects
// objects * (1 + 3) rows, 10,000 for 2,500 objects, so the rows and the checks change together.
constexpr int LinksPerObject = 3;

// One set of bases serves all the benchmarks, so a catalogue stays in place until the next Fill
// replaces it.
SharedFixture<LoggedInBases> Bases;

FbTransaction &Catalogue()
{
    return Bases.Get().module->IBTransactionG();
}

// The catalogue of Objects objects in their older form: the last tenth
// repeat earlier names in capitals.
void Fill(int Objects)
{
    // The links go before the goods, because their g_pid and g_id hold goods ids.
    FbTransaction &t = Catalogue();
    FbExecute(t, QStringLiteral("delete from links"));
    FbExecute(t, QStringLiteral("delete from goods"));
    // For 2,500 objects this is 2,250: ids 2,251 to 2,500 then take the names of ids 1 to 250.
    const int unique = Objects - Objects / 10;
    FbStatement object(t, QStringLiteral("insert into goods (id, pid, mat_name, mat_type, params, mat_expr, mat_rule) "
                                         "values (?, 1, ?, 0, 'Q=[Q]*2,W=[W],H', '[W]*[H]', '[Q]>1 AND NOT([L]<100)')"));
    for (int id = 1; id <= Objects; ++id) {
        object.SetParam(0, id);
        // Id 2,251 of 2,500 becomes "ОБЪЕКТ 1", which differs from the name of id 1 in letter case
        // alone, so the duplicates are found only by a comparison that ignores case.
        object.SetParam(1, id <= unique ? QStringLiteral("объект %1").arg(id)
                                        : QStringLiteral("ОБЪЕКТ %1").arg(id - unique));
        object.Execute();
    }
    FbStatement link(t, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params, confexpr) "
                                       "values (?, ?, ?, 0, 'L=[L],Q=[W]', '[H]>0 AND [W]<2000')"));
    for (int id = 1; id <= Objects * LinksPerObject; ++id) {
        link.SetParam(0, id);
        // Links 1 to 3 belong to object 1, links 4 to 6 to object 2, and so on.
        link.SetParam(1, (id - 1) / LinksPerObject + 1);
        // The remainder walks round the catalogue: of 2,500 objects, link 1 uses object 2, link
        // 2,499 uses object 2,500 and link 2,500 uses object 1, so each object is used by three
        // links.
        link.SetParam(2, id % Objects + 1);
        link.Execute();
    }
    TBRSRV::CommitTransaction(t);
}

// Fetches the rows of both queries to the end, so that the baseline pays for reading them and not
// just for starting the select. The left join keeps a link even if its g_id finds no object.
int SelectAll()
{
    int rows = 0;
    for (const char *sql : {"select id, mat_name, params, mat_expr, mat_rule, mat_rule1 from goods",
                            "select l.id, l.params, l.confexpr, g.mat_name from links l left join goods g on g.id = l.g_id"}) {
        FbStatement query(Catalogue(), QString::fromLatin1(sql));
        query.Execute();
        while (query.Fetch())
            ++rows;
    }
    return rows;
}

// Names a timing, such as "select/2500". Report looks the timings up by the same text, so the
// names passed here and there must agree.
std::string Key(const char *Name, int Objects)
{
    return std::string(Name) + "/" + std::to_string(Objects);
}

void BM_Select(benchmark::State &state)
{
    const int objects = int(state.range(0));
    // One filling is enough for all the iterations, since the select changes nothing; the two
    // benchmarks below alter the rows and must refill inside the loop.
    Fill(objects);
    for (auto _ : state) {
        int rows = 0;
        Timed(state, Key("select", objects).c_str(), [&rows] { rows = SelectAll(); });
        if (rows != objects * (1 + LinksPerObject))
            state.SkipWithError("the rows were not read");
    }
}

void BM_ExcludeDuplicates(benchmark::State &state)
{
    const int objects = int(state.range(0));
    for (auto _ : state) {
        // Refilled outside the timed part: after one run the repeated names are gone, and a second
        // run would find nothing to rename.
        Fill(objects);
        ObjectMaintenance maintenance(*Bases.Get().module, {});
        int renamed = 0;
        Timed(state, Key("duplicates", objects).c_str(), [&] { renamed = maintenance.ExcludeDuplicates(); });
        // Fill repeats exactly objects / 10 names, so 250 renamed objects are expected of 2,500.
        if (renamed != objects / 10)
            state.SkipWithError("the duplicates were not renamed");
    }
}

void BM_RewriteParameterNames(benchmark::State &state)
{
    const int objects = int(state.range(0));
    for (auto _ : state) {
        Fill(objects);
        ObjectMaintenance maintenance(*Bases.Get().module, {});
        // The conversion is built over the maintenance object, which is declared first and so
        // outlives it.
        CatalogueConversion conversion(maintenance, {});
        Timed(state, Key("rewrite", objects).c_str(), [&] {
            conversion.RewriteObjects();
            conversion.RewriteLinks();
        });
        // Fill stored 'L=[L],Q=[W]' in each link; the rewrite must turn L into Длина, Q into Кво
        // and W into Ширина, both as a name and inside brackets. All 7,500 links of 2,500 objects
        // have to match.
        if (FbSelectValue(Catalogue(), QStringLiteral("select count(*) from links where params = 'Длина=[Длина],Кво=[Ширина]'"))
                .toInt() != objects * LinksPerObject)
            state.SkipWithError("the links were not rewritten");
    }
}

BENCHMARK(BM_Select)->Arg(2500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExcludeDuplicates)->Arg(2500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewriteParameterNames)->Arg(2500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void Report(const char *Name, const char *Caption)
{
    const auto &seconds = TimedSeconds();
    // A benchmark left out by a command-line filter has no entry and reads as 0.
    const auto at = [&seconds](const std::string &Key) {
        const auto found = seconds.find(Key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double small = at(Key(Name, 2500));
    const double large = at(Key(Name, 5000));
    const double select = at(Key("select", 5000));
    // Without all three timings there is nothing to compare, and the divisions below would be by
    // zero.
    if (small <= 0 || large <= 0 || select <= 0)
        return;
    std::printf("%s over 5000 objects and %d links: %.0f ms, one select of the rows %.1f ms, ratio %.2f; "
                "growth from 2500 objects %.2f (target: linear, < 2.5)\n",
                Caption, 5000 * LinksPerObject, large * 1000, select * 1000, large / select, large / small);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    Report("duplicates", "excluding duplicate objects");
    Report("rewrite", "rewriting parameter names (mode 1)");
    // The bases are let go here, while the application object still exists, and not left to the
    // destruction of statics after main.
    Bases.Release();
    benchmark::Shutdown();
    return 0;
}
