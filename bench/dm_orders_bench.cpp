// The main data module's report rows of a material list (10,000 entries, in
// detail and in summed mode) and the positions of an order of 50 positions
// read through the offers file cache against a read from the database.
// Targets: 10,000 rows in under 0.1 s; a cache hit at least 5 times faster
// than the database read.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Entries = 10000;
// At most 1000, or the position ids of the first order would run into those of the second.
constexpr int PositionsPerOrder = 50;

// The databases after a first start, two orders of 50 positions and the
// main data module showing them.
struct Session : LoggedInBases {
    std::unique_ptr<TDM> dm;

    // The orders are committed before the module is made. The offers list is then closed and
    // opened again so that it is read with the new filter, which leaves just the two orders to
    // move between.
    Session()
    {
        FillOrders();
        dm = std::make_unique<TDM>(*module);
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
    }
    // The data module works on the base class's module, so it goes first, and the threads are
    // waited for next. Both happen before the base destructor runs.
    ~Session()
    {
        dm.reset();
        WaitForPThreads();
    }

    void FillOrders()
    {
        FbTransaction &t = module->IBTransactionO();
        FbStatement order(t, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)"));
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, pos, zsum, zsumb, qq, profname, "
                                               "furnname, c0) values (?, ?, ?, 100, 120, 1, 'Профиль', 'Фурнитура', ?)"));
        // Each position carries 2,000 bytes of model data, so a read moves more than a few short
        // columns.
        const QByteArray model(2000, 'm');
        for (int id = 1; id <= 2; ++id) {
            order.SetParam(0, id);
            order.SetParam(1, id);
            order.Execute();
            for (int p = 1; p <= PositionsPerOrder; ++p) {
                // Order 1 gets the ids 1001 to 1050 and order 2 gets 2001 to 2050, so the keys do
                // not collide.
                position.SetParam(0, id * 1000 + p);
                position.SetParam(1, id);
                // The outer QString forces a plain string even where Qt's string builder makes +
                // return an expression type.
                position.SetParam(2, QString(QStringLiteral("K") + QString::number(p)));
                position.SetParam(3, model);
                position.Execute();
            }
        }
        TBRSRV::CommitTransaction(t);
    }
};

// Hands out the pointer itself, so that main can free the session at a moment of its choosing.
std::unique_ptr<Session> &SharedSession()
{
    static std::unique_ptr<Session> session;
    return session;
}

Session &Shared()
{
    if (!SharedSession())
        SharedSession() = std::make_unique<Session>();
    return *SharedSession();
}

// Ids and articles repeat every 300 entries, while the price follows a cycle of 17. Entries 0 and
// 300 share id 1 but cost 100 and 111; entries 0 and 5100 agree in every field set here.
arrayofmatlist MaterialList()
{
    arrayofmatlist list(Entries);
    for (int i = 0; i < Entries; ++i) {
        matlist &entry = list[size_t(i)];
        entry.id = i % 300 + 1;
        entry.prof = QStringLiteral("Профиль %1").arg(i % 300);
        entry.articul = QStringLiteral("A-%1").arg(i % 300);
        entry.prize = 100 + i % 17;
        entry.inprize = 60;
        entry.kurs = i % 12;
        entry.znach = 1.25;
        entry.qty = 1 + i % 4;
        entry.mat_type = 1;
        entry.recyclers = 5;
        entry.nor = 1;
        entry.nos = i % 3;
        entry.nop = i % 5;
        entry.pid = QStringLiteral("1, 2, 3");
        entry.vh = QStringLiteral("v");
    }
    return list;
}

void BM_LoadSpisokInCUDataSet(benchmark::State &state)
{
    Session &session = Shared();
    const bool summed = state.range(0) != 0;
    DataSet &target = *session.dm->calculation_buffer;
    arrayofmatlist list = MaterialList();
    for (auto _ : state) {
        // Emptied outside the timed part: the rows of the previous iteration must not add up, and
        // clearing them is not what is measured.
        target.EmptyDataSet();
        Timed(state, summed ? "summed" : "detail",
              [&] { session.dm->LoadSpisokInCUDataSet(Entries - 1, list, summed, target); });
    }
    // One row per entry is expected in summed mode too, even though the list repeats its ids.
    if (target.RecordCount() != Entries)
        state.SkipWithError("rows are missing");
    state.SetItemsProcessed(state.iterations() * Entries);
}

// Moves between the two orders; each move reads the positions of the order
// moved to, from the database or from the cache.
void TimeOrderReads(benchmark::State &state, const char *key, bool cached)
{
    Session &session = Shared();
    TDM &dm = *session.dm;
    // Switched on before the two untimed moves, so that they can fill the cache for both orders.
    if (cached)
        dm.EnableOffersCache();
    int order = 1;
    const auto move = [&] {
        // Flips between 1 and 2: 3 - 1 is 2 and 3 - 2 is 1. Every move therefore leaves the
        // current order, and none is a repeated search for the same one.
        order = 3 - order;
        dm.offers->Locate(QStringLiteral("ID"), order);
    };
    // Both orders visited once: in the cache when it is used.
    move();
    move();
    for (auto _ : state)
        Timed(state, key, move);
    // Checks the order reached last; with an even number of moves that is order 1.
    if (dm.constructions->RecordCount() != PositionsPerOrder)
        state.SkipWithError("positions are missing");
    // The session is shared, so the cache is switched off again for whatever benchmark runs next.
    if (cached)
        dm.DisableOffersCache();
}

void BM_OrderFromDatabase(benchmark::State &state)
{
    TimeOrderReads(state, "database", false);
}

void BM_OrderFromCache(benchmark::State &state)
{
    TimeOrderReads(state, "cache", true);
}

// Argument 0 selects the detail mode and 1 the summed mode; the same numbers decide the key under
// which the time is kept.
BENCHMARK(BM_LoadSpisokInCUDataSet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// A single move is short, hence 200 iterations here against 5 for the material list.
BENCHMARK(BM_OrderFromDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OrderFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    // A function's static object would outlive main and with it the application object, so the
    // session is freed here while the application still exists.
    SharedSession().reset();
    const auto &seconds = TimedSeconds();
    // Turns seconds into milliseconds and gives 0 for a benchmark that did not run; the conditions
    // below then skip its line and avoid dividing by zero.
    const auto ms = [&seconds](const char *key) { return seconds.count(key) ? seconds.at(key) * 1000 : 0.0; };
    for (const char *mode : {"detail", "summed"})
        if (ms(mode) > 0)
            std::printf("material-list rows, %s mode: %d entries %.1f ms, ratio to target %.2f (target < 100 ms)\n",
                        mode, Entries, ms(mode), ms(mode) / 100.0);
    // The factor is database time over cache time: 10 ms against 2 ms prints 5.0, just on target.
    if (ms("cache") > 0 && ms("database") > 0)
        std::printf("order of %d positions: database %.2f ms, file cache %.2f ms, cache %.1f times faster "
                    "(target at least 5)\n",
                    PositionsPerOrder, ms("database"), ms("cache"), ms("database") / ms("cache"));
    benchmark::Shutdown();
    return 0;
}
