// The start of a report (the logo, the selections collected again, the
// variables, the named data sets and the script functions registered into a
// fresh engine) and the walk of constructions_selected over 1, 10 and 100
// selected orders of 10 positions each.
// Targets: the start under 20 ms; the walk growing linearly with the
// positions (one prepared statement reads the positions of every order).
// The baseline: the data module moved to the same orders and positions
// directly.

#include "bench_support.h"
#include "logged_in_bases.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/report/report.h"
#include "platform/script/script_engine.h"
#include "reports/calc_buffer.h"
#include "reports/report_data_sets.h"
#include "reports/report_start.h"
#include "reports/script/scripts_cu.h"
#include "reports/script/scripts_cu_db.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int Orders = 100;
constexpr int PositionsPerOrder = 10;
// The work a position may grow by from 10 to 100 orders and still count as
// linear: the orders list itself is searched from its top.
constexpr double LinearGrowth = 1.25;

// The databases with 100 orders of 10 positions, the main data module
// showing them, the logo table and the report data sets of the host.
struct Session : LoggedInBases {
    std::unique_ptr<TDM> dm;
    DataSet logo;
    std::array<DataSet *, 15> vt{};
    std::unique_ptr<ReportDataSets> sets;
    std::unique_ptr<ReportSelections> selections;
    QList<quint64> selected;
    QString logoHex;

    Session()
    {
        FillOrders();
        dm = std::make_unique<TDM>(*module);
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID <= %1").arg(Orders));
        dm->offers->Close();
        dm->offers->Open();
        logo.FieldDefs().Add(QStringLiteral("LOGO"), FieldType::Blob);
        logo.CreateDataSet();
        QImage picture(200, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        logoHex = QString::fromLatin1(png.toHex());
        sets = std::make_unique<ReportDataSets>(*dm, nullptr, &logo, vt, nullptr);
        selections = std::make_unique<ReportSelections>(*dm, nullptr);
        TDM::Hooks().SelectedOfferRows = [this] { return selected; };
    }
    ~Session()
    {
        TDM::Hooks().SelectedOfferRows = nullptr;
        selections.reset();
        sets.reset();
        dm.reset();
        WaitForPThreads();
    }

    void FillOrders()
    {
        FbTransaction &t = module->IBTransactionO();
        FbStatement order(t, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)"));
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, pos) values (?, ?, ?)"));
        for (int id = 1; id <= Orders; ++id) {
            order.SetParam(0, id);
            order.SetParam(1, id);
            order.Execute();
            for (int p = 1; p <= PositionsPerOrder; ++p) {
                position.SetParam(0, id * 1000 + p);
                position.SetParam(1, id);
                position.SetParam(2, QString::number(p));
                position.Execute();
            }
        }
        TBRSRV::CommitTransaction(t);
    }

    // The first Count orders of the list as the grid's selection.
    void Select(int Count)
    {
        selected.clear();
        for (int id = 1; id <= Count; ++id)
            if (dm->offers->Locate(QStringLiteral("ID"), id))
                selected << dm->offers->GetBookmark();
    }
};

SharedFixture<Session> shared;

void BM_ReportStart(benchmark::State &state)
{
    Session &session = shared.Get();
    session.Select(10);
    ReportStartValues values;
    values.FDIR = session.dir.path() + u'/';
    values.CurrentUserName = QStringLiteral("bench");
    for (auto _ : state) {
        Report report;
        Timed(state, "start", [&] {
            LoadReportLogo(session.logo, session.logoHex, session.dir.path(), QString());
            session.selections->Reset();
            ScriptEngine &engine = report.Engine();
            engine.AddClass(QStringLiteral("TECXMLParser"), QStringLiteral("TComponent"));
            engine.AddObject(QStringLiteral("OPT"), &OptResultDoc(), QStringLiteral("TECXMLParser"));
            engine.AddObject(QStringLiteral("OPTHistory"), &ReportCalculation().OPTHistory(), QStringLiteral("TECXMLParser"));
            SetReportStartVariables(engine, values, OptResultDoc(), true);
            AddReportDataSets(report, *session.sets, *session.selections);
            AddScriptFunctions(engine);
            RegisterScriptDBFunctions(engine);
        });
        if (!report.FindDataSource(QStringLiteral("constructions_selected")))
            state.SkipWithError("the data sets are missing");
    }
}

void BM_ConstructionsSelected(benchmark::State &state)
{
    Session &session = shared.Get();
    const int orders = int(state.range(0));
    session.Select(orders);
    const std::string key = "walk" + std::to_string(orders);
    int walked = 0;
    for (auto _ : state) {
        session.selections->Reset();
        session.dm->offers->Locate(QStringLiteral("ID"), Orders);
        UserDataSource &walk = session.selections->constructions_selected;
        walked = 0;
        Timed(state, key.c_str(), [&] {
            for (walk.First(); !walk.Eof(); walk.Next())
                ++walked;
        });
    }
    if (walked != orders * PositionsPerOrder)
        state.SkipWithError("positions are missing");
}

// The baseline: the data module moved to the same orders and positions by
// their IDs, without the selection.
void BM_PositionsDirectly(benchmark::State &state)
{
    Session &session = shared.Get();
    const int orders = int(state.range(0));
    const std::string key = "direct" + std::to_string(orders);
    int found = 0;
    for (auto _ : state) {
        session.dm->offers->Locate(QStringLiteral("ID"), Orders);
        found = 0;
        Timed(state, key.c_str(), [&] {
            for (int id = 1; id <= orders; ++id)
                for (int p = 1; p <= PositionsPerOrder; ++p)
                    found += session.dm->offers->Locate(QStringLiteral("ID"), id) &&
                             session.dm->constructions->Locate(QStringLiteral("ID"), id * 1000 + p);
        });
    }
    if (found != orders * PositionsPerOrder)
        state.SkipWithError("positions are missing");
}

BENCHMARK(BM_ReportStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// Enough runs that the short walks are not lost in the noise of a busy machine.
BENCHMARK(BM_ConstructionsSelected)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_PositionsDirectly)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    shared.Release();
    const auto &seconds = TimedSeconds();
    if (seconds.count("start"))
        std::printf("report start: %.2f ms (target under 20 ms, ratio %.2f): %s\n", seconds.at("start") * 1000,
                    seconds.at("start") * 1000 / 20, Outcome(seconds.at("start") * 1000 < 20));
    for (int orders : {1, 10, 100}) {
        const std::string walk = "walk" + std::to_string(orders);
        const std::string direct = "direct" + std::to_string(orders);
        if (!seconds.count(walk) || !seconds.count(direct))
            continue;
        const double positions = orders * PositionsPerOrder;
        std::printf("constructions_selected over %d orders: %.3f ms a position, the data module alone %.3f ms "
                    "(ratio %.2f)\n",
                    orders, seconds.at(walk) * 1000 / positions, seconds.at(direct) * 1000 / positions,
                    seconds.at(walk) / seconds.at(direct));
    }
    if (seconds.count("walk10") && seconds.count("walk100")) {
        const double growth = seconds.at("walk100") / seconds.at("walk10") / 10;
        std::printf("growth from 10 to 100 orders: %.2f times the work a position (target: linear, at most %.2f): "
                    "%s\n",
                    growth, LinearGrowth, Outcome(growth <= LinearGrowth));
    }
    benchmark::Shutdown();
    return 0;
}
