// The main data module's heavy reads: the orders list (two stored procedures
// a row: the totals and the first position) on 1,000 and 10,000 orders of
// three positions, against a bare select of the same orders; and the table
// caches on a generated catalogue of thousands of accessories and articles.
// Targets: the list grows linearly with the orders; the caches build in
// under 0.2 s.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <cstdio>
#include <memory>

namespace {

constexpr int Accessories = 3000;
constexpr int Articles = 2000;
constexpr int Positions = 3;

// One folder with the five databases after a first start, the access
// module logged in, and the orders of the largest list.
struct Session : LoggedInBases {
    int orders = 0;

    Session() { FillCatalogue(); }
    // Accessories with parameters, a tenth of them offer options, and articles.
    void FillCatalogue()
    {
        TECXMLParser tree;
        for (int i = 0; i < 3; ++i) {
            TXMLItem *parameter = tree.Root()->New(QStringLiteral("P"));
            parameter->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("param%1").arg(i));
            parameter->NamedItem(QStringLiteral("Scope"))->SetAsInteger(i % 3);
        }
        const QByteArray parameters = tree.SaveToBytesCompressed(0, 0, 0);
        FbTransaction &catalogue = module->IBTransactionG();
        {
            FbStatement insert(catalogue,
                               QStringLiteral("insert into kompl (id, pid, name, tip, mat, sortid, kuparams) "
                                              "values (?, 1, ?, ?, ?, ?, ?)"));
            for (int id = 1; id <= Accessories; ++id) {
                insert.SetParam(0, id);
                insert.SetParam(1, QStringLiteral("Комплектующее %1").arg(id));
                insert.SetParam(2, id % 10 == 0 ? 11 : 1);
                insert.SetParam(3, QStringLiteral("Группа %1").arg(id % 7));
                insert.SetParam(4, id);
                insert.SetParam(5, parameters);
                insert.Execute();
            }
        }
        {
            FbStatement insert(catalogue,
                               QStringLiteral("insert into articuls (id, articul, wr, w5, orderid, kuparams) "
                                              "values (?, ?, 60, 20, ?, ?)"));
            for (int id = 1; id <= Articles; ++id) {
                insert.SetParam(0, id);
                insert.SetParam(1, QStringLiteral("A-%1").arg(id));
                insert.SetParam(2, id);
                insert.SetParam(3, parameters);
                insert.Execute();
            }
        }
        TBRSRV::CommitTransaction(catalogue);
    }

    // Orders up to Count, each with its positions, a client and a batch.
    void GrowOrders(int Count)
    {
        FbTransaction &t = module->IBTransactionO();
        FbStatement order(t, QStringLiteral("insert into offers (id, ztype, nonakl, clientid, partid, creatorid) "
                                            "values (?, 0, ?, ?, ?, 1)"));
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, zsum, zsumb, zsumi, qq, q, s, "
                                               "profname) values (?, ?, 100, 120, 80, 1, 1, 1.5, 'Профиль')"));
        for (int id = orders + 1; id <= Count; ++id) {
            order.SetParam(0, id);
            order.SetParam(1, id);
            order.SetParam(2, id % 50 + 1);
            order.SetParam(3, id % 20 + 1);
            order.Execute();
            for (int p = 0; p < Positions; ++p) {
                position.SetParam(0, id * Positions + p);
                position.SetParam(1, id);
                position.Execute();
            }
        }
        orders = std::max(orders, Count);
        TBRSRV::CommitTransaction(t);
    }
};

// Made on first use, freed before the application object goes.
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

// Reads the orders of the benchmark's size through a data set on the
// provider, once untimed and then timed under "<what> <count>".
void TimeReads(benchmark::State &state, const char *what, const QString &providerName, const QString &commandText,
               const std::function<void(int count)> &prepare)
{
    Session &session = Shared();
    const int count = int(state.range(0));
    session.GrowOrders(count);
    prepare(count);
    DataSet list;
    list.SetProviderName(providerName);
    if (!commandText.isEmpty())
        list.SetCommandText(commandText.arg(count));
    session.module->AttachProvider(list);
    const std::string key = std::string(what) + ' ' + std::to_string(count);
    int rows = 0;
    const auto read = [&] {
        list.Close();
        list.Open();
        rows = list.RecordCount();
    };
    read();
    for (auto _ : state)
        Timed(state, key.c_str(), read);
    if (rows != count)
        state.SkipWithError("orders are missing");
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_OrdersList(benchmark::State &state)
{
    TimeReads(state, "list", QStringLiteral("dsp_offers"), QString(), [](int count) {
        Shared().module->ReFilterOffersByQuery(QStringLiteral(" id <= ") + QString::number(count));
    });
}

void BM_BareSelect(benchmark::State &state)
{
    TimeReads(state, "bare", QStringLiteral("dsp_bench_offers"), QStringLiteral("select * from offers where id <= %1"),
              [](int) { Shared().module->CreateProvider(dbOrders, QStringLiteral("bench_offers")); });
}

void BM_MakeTableCache(benchmark::State &state)
{
    Session &session = Shared();
    TDM dm(*session.module);
    int articles = 0;
    for (auto _ : state) {
        Timed(state, "cache", [&] { dm.MakeTableCache(); });
        articles = dm.kompl->RecordCount();
    }
    if (articles == 0)
        state.SkipWithError("the accessories were not read");
}

BENCHMARK(BM_OrdersList)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelect)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MakeTableCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    SharedSession().reset();
    const auto &seconds = TimedSeconds();
    const auto ms = [&seconds](const char *key) { return seconds.count(key) ? seconds.at(key) * 1000 : 0.0; };
    if (ms("list 1000") > 0 && ms("list 10000") > 0)
        std::printf("orders list: 1000 orders %.0f ms, 10000 orders %.0f ms, growth %.1f (target about 10, linear)\n",
                    ms("list 1000"), ms("list 10000"), ms("list 10000") / ms("list 1000"));
    if (ms("bare 1000") > 0 && ms("bare 10000") > 0)
        std::printf("orders list against a bare select: %.1f (1000 orders), %.1f (10000 orders)\n",
                    ms("list 1000") / ms("bare 1000"), ms("list 10000") / ms("bare 10000"));
    if (ms("cache") > 0)
        std::printf("table caches of %d accessories and %d articles: %.0f ms, ratio to target %.2f (target < 200 ms)\n",
                    Accessories, Articles, ms("cache"), ms("cache") / 200.0);
    benchmark::Shutdown();
    return 0;
}
