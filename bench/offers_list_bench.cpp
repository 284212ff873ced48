// The orders window's list: opening the orders tab over 10,000 and 100,000
// orders and scrolling to the last row, and moving to an order of 200
// positions, each against the bare query of the same rows in the same run.
// Target, reported and not a gate: within 3 times the bare query, growing
// no worse than linearly. Over 100,000 orders also the tab opened with its
// first page painted, under 300 ms: the first opening in the process (the
// user's first look at the list, with the program's caches, prepared
// statements and columns still to make), before any benchmark of the table,
// and the later ones, each paired with the bare query run right after it;
// and scrolling through the list a page at a time, by the scroll bar and by
// moving the current order, without a step over 50 ms.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/ui/db_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Positions = 200;
// The order that holds the positions.
constexpr int BigOrder = 1;

// The databases after a first start with Orders orders of today and the
// orders window over them.
struct Session : LoggedInBases {
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TViewOffersF> window;
    int Orders = 0;

    explicit Session(int Count) : Orders(Count)
    {
        Fill();
        dm = std::make_unique<TDM>(*module);
        BRSRV = module.get();
        DM = dm.get();
        window = std::make_unique<TViewOffersF>();
    }
    ~Session()
    {
        window.reset();
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
        WaitForPThreads();
    }

    void Fill()
    {
        FbTransaction &t = module->IBTransactionO();
        FbStatement order(t, QStringLiteral("insert into offers (id, ztype, nonakl, notext, actdate) "
                                            "values (?, ?, ?, ?, ?)"));
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        for (int id = 1; id <= Orders; ++id) {
            order.SetParam(0, id);
            order.SetParam(1, 0);
            order.SetParam(2, id);
            order.SetParam(3, QStringLiteral("N-%1").arg(id));
            order.SetParam(4, today);
            order.Execute();
        }
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, pos, zsum, qq, profname) "
                                               "values (?, ?, ?, 100, 1, 'Профиль')"));
        for (int p = 1; p <= Positions; ++p) {
            position.SetParam(0, p);
            position.SetParam(1, BigOrder);
            position.SetParam(2, QStringLiteral("K%1").arg(p));
            position.Execute();
        }
        TBRSRV::CommitTransaction(t);
    }

    // Every value of every row of the statement.
    int FetchAll(const QString &Sql, const QVariantList &Params = {})
    {
        FbStatement query(module->IBTransactionO(), Sql);
        for (int i = 0; i < Params.size(); ++i)
            query.SetParam(i, Params.at(i));
        query.Execute();
        int rows = 0;
        while (query.Fetch()) {
            for (int column = 0; column < query.ColumnCount(); ++column)
                benchmark::DoNotOptimize(query.Value(column));
            ++rows;
        }
        query.Close();
        return rows;
    }
};

std::unique_ptr<Session> &SharedSession()
{
    static std::unique_ptr<Session> session;
    return session;
}

Session &Shared(int Count)
{
    if (!SharedSession() || SharedSession()->Orders != Count) {
        SharedSession().reset();
        SharedSession() = std::make_unique<Session>(Count);
    }
    return *SharedSession();
}

std::string Key(const char *What, int Count)
{
    return std::string(What) + "-" + std::to_string(Count);
}

// The orders tab refreshed and the grid scrolled to its last row.
void BM_OrdersTab(benchmark::State &state)
{
    const int count = int(state.range(0));
    Session &session = Shared(count);
    TViewOffersF &window = *session.window;
    const std::string key = Key("tab", count);
    for (auto _ : state) {
        Timed(state, key.c_str(), [&] {
            window.PageControl1->setCurrentWidget(window.OTab);
            window.RefreshAExecute();
            window.cxGridOffers->View()->scrollToBottom();
            DM->offers->Last();
        });
    }
    if (DM->offers->RecordCount() != count)
        state.SkipWithError("orders are missing");
}

// The same rows through the bare order query.
void BM_BareOrdersQuery(benchmark::State &state)
{
    const int count = int(state.range(0));
    Session &session = Shared(count);
    const QString sql = BRSRV->OffersSQL + QStringLiteral("\nwhere ZTYPE = 0");
    const std::string key = Key("bare", count);
    int rows = 0;
    for (auto _ : state)
        Timed(state, key.c_str(), [&] { rows = session.FetchAll(sql); });
    if (rows != count)
        state.SkipWithError("orders are missing");
}

// The order of 200 positions made current from another order of the list,
// its positions with it.
void BM_OrderOfPositions(benchmark::State &state)
{
    Session &session = Shared(int(state.range(0)));
    TViewOffersF &window = *session.window;
    window.PageControl1->setCurrentWidget(window.OTab);
    for (auto _ : state) {
        DM->offers->Locate(QStringLiteral("ID"), BigOrder + 1);
        Timed(state, "positions", [&] { DM->offers->Locate(QStringLiteral("ID"), BigOrder); });
    }
    if (DM->constructions->RecordCount() != Positions)
        state.SkipWithError("positions are missing");
}

void BM_BarePositionsQuery(benchmark::State &state)
{
    Session &session = Shared(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        Timed(state, "bare-positions",
              [&] { rows = session.FetchAll(QStringLiteral("select * from constructions where pid = ?"), {BigOrder}); });
    if (rows != Positions)
        state.SkipWithError("positions are missing");
}

// The tab opened and its first page painted.
double OpenFirstPage(TViewOffersF &Window)
{
    QElapsedTimer timer;
    timer.start();
    Window.PageControl1->setCurrentWidget(Window.OTab);
    Window.RefreshAExecute();
    Window.cxGridOffers->View()->scrollToTop();
    Window.cxGridOffers->View()->viewport()->grab();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest of Steps page steps, each a move and its painting.
template <typename Step>
double LongestStep(QTableView &View, int Steps, Step step)
{
    double longest = 0;
    for (int i = 0; i < Steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        View.viewport()->grab();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    return longest;
}

// The 100,000 first: they find the session of the first opening.
BENCHMARK(BM_OrdersTab)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareOrdersQuery)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OrdersTab)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareOrdersQuery)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrderOfPositions)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BarePositionsQuery)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int Many = 100000;

// The bare query of the list's rows, timed.
double BareQueryMs(Session &session)
{
    QElapsedTimer timer;
    timer.start();
    session.FetchAll(BRSRV->OffersSQL + QStringLiteral("\nwhere ZTYPE = 0"));
    return double(timer.nsecsElapsed()) / 1e6;
}

// The window shown over 100,000 orders: its first opening of the list in
// this process, the later ones, and scrolling.
void OpeningsAndScrolling()
{
    Session &session = Shared(Many);
    TViewOffersF &window = *session.window;
    window.resize(1200, 800);
    window.show();
    const double first = OpenFirstPage(window);
    const double bareAfterFirst = BareQueryMs(session);
    std::printf("orders tab over %d orders opened with its first page, the first time in the process: %.0f ms "
                "(target under 300 ms): %s; the bare query run next takes %.0f ms (%.0f%% of it)\n",
                Many, first, Outcome(first < 300), bareAfterFirst, 100 * bareAfterFirst / first);
    std::vector<double> later;
    const double share = MedianPairedRatio(
        3, [&] { BareQueryMs(session); }, [&] { later.push_back(OpenFirstPage(window)); });
    std::sort(later.begin(), later.end());
    const double again = later[later.size() / 2];
    std::printf("orders tab over %d orders opened with its first page again: median %.0f ms (target under 300 ms): %s; "
                "first opening %.2f times a later one; the bare query takes %.0f%% of an opening (paired)\n",
                Many, again, Outcome(again < 300), first / again, 100 * share);
    // Of an odd number of pairs the median of the inverse ratios is the inverse of the median.
    std::printf("orders tab over %d orders against the bare query, paired ratio %.2f (target within 3): %s\n", Many,
                1 / share, Outcome(1 / share <= 3));

    QTableView &view = *window.cxGridOffers->View();
    QScrollBar &bar = *view.verticalScrollBar();
    constexpr int Steps = 50;
    const int page = std::max(1, bar.pageStep());
    const double barStep = LongestStep(view, Steps, [&](int) { bar.setValue(bar.value() + page); });
    const int rows = std::max(1, view.viewport()->height() / std::max(1, view.verticalHeader()->defaultSectionSize()));
    const double rowStep = LongestStep(view, Steps, [&](int i) {
        view.setCurrentIndex(view.model()->index((i + 1) * rows, 1));
    });
    const double toEnd = LongestStep(view, 1, [&](int) {
        view.scrollToBottom();
        DM->offers->Last();
    });
    std::printf("the jump to the last of %d orders: %.0f ms (target: no stall over 50 ms): %s\n", Many, toEnd,
                Outcome(toEnd <= 50));
    std::printf("scrolling %d orders a page at a time, %d steps: longest step by the scroll bar %.1f ms, by "
                "the current order %.1f ms (target: none over 50 ms): %s\n",
                Many, Steps, barStep, rowStep, Outcome(barStep <= 50 && rowStep <= 50));
    window.hide();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OpeningsAndScrolling();
    benchmark::RunSpecifiedBenchmarks();
    const auto &seconds = TimedSeconds();
    const auto ms = [&seconds](const std::string &key) { return seconds.count(key) ? seconds.at(key) * 1000 : 0.0; };
    if (ms(Key("tab", 10000)) > 0 && ms(Key("bare", 10000)) > 0) {
        Session &session = Shared(10000);
        TViewOffersF &window = *session.window;
        const double ratio = MedianPairedRatio(
            3,
            [&] {
                window.PageControl1->setCurrentWidget(window.OTab);
                window.RefreshAExecute();
            },
            [&] { BareQueryMs(session); });
        std::printf("orders tab over 10000 orders: %.0f ms, bare query %.0f ms, paired ratio %.2f (target within 3): "
                    "%s\n",
                    ms(Key("tab", 10000)), ms(Key("bare", 10000)), ratio, Outcome(ratio <= 3));
    }
    if (ms("positions") > 0 && ms("bare-positions") > 0) {
        Session &session = Shared(10000);
        const double ratio = MedianPairedRatio(
            9,
            [&] {
                DM->offers->Locate(QStringLiteral("ID"), BigOrder + 1);
                DM->offers->Locate(QStringLiteral("ID"), BigOrder);
            },
            [&] { session.FetchAll(QStringLiteral("select * from constructions where pid = ?"), {BigOrder}); });
        std::printf("order of %d positions: %.2f ms, bare query %.2f ms, paired ratio %.2f (target within 3): %s\n",
                    Positions, ms("positions"), ms("bare-positions"), ratio, Outcome(ratio <= 3));
    }
    SharedSession().reset();
    benchmark::Shutdown();
    return 0;
}
