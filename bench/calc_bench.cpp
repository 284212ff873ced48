// The calculation data module's catalogue cache of 10,000 and 50,000
// generated goods (the sorted lists by name and by ID built from t_parts),
// against the bare read of the same rows through the Firebird layer.
// Target: the cache costs at most 3 times the bare read and grows no worse
// than n log n. The whole start of the module (reading the goods as it does,
// and the cache) is timed beside them.

#include "bench_support.h"
#include "first_start_bases.h"
#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The databases of a first start with Rows generated goods, and the module on them.
class Catalogue {
public:
    explicit Catalogue(int Rows)
    {
        Generate(Rows);
        FModule_ = std::make_unique<TDMr>(FBases.Module());
    }

    TBRSRV &Module() { return FBases.Module(); }
    TDMr &DMr() { return *FModule_; }

private:
    // Names repeat every 997 rows, as families of articles do; a third of
    // the objects carry parameters and a device.
    void Generate(int Rows)
    {
        FbTransaction &transaction = FBases.Module().IBTransactionG();
        FbStatement insert(transaction, QStringLiteral("insert into goods (ID, MAT_NAME, ARTICUL, PARAMS, MAT_TYPE, "
                                                       "GOODP_O5, EDIZM, MATGROUP, DEVNAME, DEVPRIORITY) "
                                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= Rows; ++id) {
            const bool parametrised = id % 3 == 0;
            insert.SetParam(0, id);
            insert.SetParam(1, QStringLiteral("Профиль %1-%2").arg(id % 997).arg(id / 997));
            insert.SetParam(2, QStringLiteral("ART%1").arg(id, 6, 10, QLatin1Char('0')));
            insert.SetParam(3, parametrised ? QStringLiteral("ШИРИНА=600,ВЫСОТА=%1,A=1").arg(id) : QVariant());
            insert.SetParam(4, 1000.0);
            insert.SetParam(5, id * 0.01);
            insert.SetParam(6, QStringLiteral("м"));
            insert.SetParam(7, QStringLiteral("Профили"));
            insert.SetParam(8, parametrised ? QStringLiteral("Линия %1").arg(id % 5) : QVariant());
            insert.SetParam(9, parametrised ? id % 7 : QVariant());
            insert.Execute();
        }
        transaction.CommitRetaining();
    }

    FirstStartBases FBases;
    std::unique_ptr<TDMr> FModule_;
};

// Made on first use, freed before the program ends (and Firebird with it).
std::map<int, std::unique_ptr<Catalogue>> &Catalogues()
{
    static std::map<int, std::unique_ptr<Catalogue>> catalogues;
    return catalogues;
}

Catalogue &CatalogueOf(int Rows)
{
    std::unique_ptr<Catalogue> &catalogue = Catalogues()[Rows];
    if (!catalogue)
        catalogue = std::make_unique<Catalogue>(Rows);
    return *catalogue;
}

std::string Key(const char *Kind, int Rows)
{
    return std::string(Kind) + " " + std::to_string(Rows);
}

void BM_CatalogueCache(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TDMr &dmr = CatalogueOf(rows).DMr();
    const std::string key = Key("cache", rows);
    for (auto _ : state)
        Timed(state, key.c_str(), [&] { dmr.BuildCatalogueCache(); });
    TXMLItem *root = dmr.CatalogueCache.Root();
    if (root->NamedItem(QStringLiteral("1"))->SubItemCount() != rows ||
        root->NamedItem(QStringLiteral("2"))->SubItemCount() != rows)
        state.SkipWithError("the cache does not hold every object");
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_BareRead(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Catalogue &catalogue = CatalogueOf(rows);
    const std::string key = Key("bare", rows);
    int read = 0;
    for (auto _ : state) {
        read = 0;
        Timed(state, key.c_str(), [&] {
            FbStatement select(catalogue.Module().IBTransactionG(), QStringLiteral("select * from goods order by ID"));
            select.Execute();
            const int columns = select.ColumnCount();
            while (select.Fetch()) {
                for (int i = 0; i < columns; ++i)
                    benchmark::DoNotOptimize(select.Value(i));
                ++read;
            }
        });
    }
    if (read != rows)
        state.SkipWithError("rows missing in the read");
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ModuleStart(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TDMr &dmr = CatalogueOf(rows).DMr();
    const std::string key = Key("start", rows);
    for (auto _ : state)
        Timed(state, key.c_str(), [&] { dmr.DataModuleCreate(); });
    if (dmr.t_parts->RecordCount() != rows)
        state.SkipWithError("the module did not read every object");
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_CatalogueCache)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareRead)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModuleStart)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    Catalogues().clear();
    const auto &seconds = TimedSeconds();
    const auto time = [&seconds](const char *kind, int rows) {
        const auto found = seconds.find(Key(kind, rows));
        return found == seconds.end() ? 0.0 : found->second;
    };
    for (int rows : {10000, 50000}) {
        if (time("cache", rows) > 0 && time("bare", rows) > 0)
            std::printf("%d goods: cache %.0f ms, bare read %.0f ms, ratio %.2f (target <= 3.00); "
                        "module start %.0f ms\n",
                        rows, time("cache", rows) * 1000, time("bare", rows) * 1000,
                        time("cache", rows) / time("bare", rows), time("start", rows) * 1000);
    }
    if (time("cache", 10000) > 0 && time("cache", 50000) > 0) {
        const double nLogN = 50000 * std::log(50000.0) / (10000 * std::log(10000.0));
        std::printf("cache growth 10000 -> 50000: %.2f times (n log n: %.2f)\n",
                    time("cache", 50000) / time("cache", 10000), nLogN);
    }
    benchmark::Shutdown();
    return 0;
}
