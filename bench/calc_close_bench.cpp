// The orders window's calculation buffer: 200 closings of 500 material lines
// each merged into CalcBufferList, beside the same amounts summed in a plain
// map by profile name. And how long adding a position of 10,000 lines keeps
// the user waiting: the add command over the panel, its writer storing the
// lines on the installed databases (the offer is timed by offer_bench).
// Targets, reported and not gates: the merge under 50 ms, the add under 1 s.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "panel_bench_world.h"

#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "data/results/sc_thread.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "calc/stored/calc_buffer.h"
#include "pricing/closing/position_steps.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int Closings = 200;
constexpr int LinesPerClosing = 500;
constexpr int AddedLines = 10000;

// Lines of many closings: profile names from a catalogue of 2,000, their
// ids following the names, every tenth line without an amount.
MaterialList Lines(int Count, int Seed)
{
    MaterialList list;
    list.Rows.resize(size_t(Count));
    list.Last = Count - 1;
    for (int i = 0; i < Count; ++i) {
        matlist &line = list.Rows[size_t(i)];
        const int profile = (Seed * 7919 + i * 31) % 2000;
        line.id = profile / 3;
        line.prof = QStringLiteral("Профиль %1").arg(profile);
        line.qty = i % 10 == 0 ? 0 : 1 + i % 4;
        line.znach = 500 + i % 1500;
        line.mat_type = i % 3 == 0 ? 1 : 1000;
        line.prize = 10 + i % 50;
        line.inprize = 6;
        line.nor = 1;
    }
    return list;
}

std::vector<MaterialList> ClosedLists()
{
    std::vector<MaterialList> lists;
    for (int c = 0; c < Closings; ++c)
        lists.push_back(Lines(LinesPerClosing, c));
    return lists;
}

void BM_CalcBufferMerge(benchmark::State &state)
{
    const std::vector<MaterialList> lists = ClosedLists();
    for (auto _ : state) {
        CalcBuffer buffer;
        Timed(state, "merge", [&] {
            for (const MaterialList &lines : lists)
                buffer.Merge(lines);
            benchmark::DoNotOptimize(buffer.List().Last); // read once, as the orders window does
        });
    }
}

void BM_PlainMap(benchmark::State &state)
{
    const std::vector<MaterialList> lists = ClosedLists();
    for (auto _ : state) {
        std::map<QString, double> amounts;
        Timed(state, "map", [&] {
            for (const MaterialList &lines : lists) {
                for (int i = 0; i <= lines.Last; ++i) {
                    const matlist &line = lines.Rows[size_t(i)];
                    const double amount = line.qty * line.znach / line.mat_type;
                    if (amount > 0)
                        amounts[line.prof] += amount;
                }
            }
        });
        benchmark::DoNotOptimize(amounts.size());
    }
}

// The installed databases with one order position; the add's steps write
// nothing but the writer's tables of that position.
struct AddSession : LoggedInBases {
    static constexpr int PositionID = 1;
    TECXMLParser record;

    AddSession()
    {
        {
            const TDM dm(*module); // its start adds the report-value tables
        }
        FbTransaction &t = module->IBTransactionO();
        FbExecute(t, QStringLiteral("insert into constructions (id, pid, crce1) values (?, 1, 5)"), {PositionID});
        TBRSRV::CommitTransaction(t);
        record.Root()->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(PositionID);
        record.Root()->NamedItem(QStringLiteral("Constructions_CRC"))->SetAsInteger(5);
    }
    ~AddSession() { WaitForPThreads(); }
};

SharedFixture<AddSession> Shared;

class WriterOnlySteps : public PositionSteps {
public:
    WriterOnlySteps(AddSession &Session, const MaterialList &Lines) : FSession(Session), FLines(Lines) {}

    void CheckAddRights() override {}
    int AppendPosition(int) override { return AddSession::PositionID; }
    void LocatePosition(int) override {}
    void CheckUniform(const UniformityValues &) override {}
    // The writer the save leaves suspended, with the position's lines.
    void SavePosition(PricingPanel &, bool) override
    {
        WriterSnapshot snapshot;
        snapshot.WriterConstructionID = AddSession::PositionID;
        snapshot.CalcRowsSnapshot = FLines;
        TableSwitches switches;
        switches.On[TableSwitches::CalcRows] = true;
        CreateSCThread(*FSession.module, *FSession.record.Root(), std::move(snapshot), switches);
    }
    void PostPosition() override {}
    void ApplyPositions() override {}
    void CancelPositions() override {}
    QString RunWriter() override { return FDatabase.RunWriter(); }
    void DiscardWriter() override { FDatabase.DiscardWriter(); }
    void WatchWriter(std::function<void(const QString &)>) override {}
    void RemoveDetails(int) override {}
    void LogChange(int, int, int) override {}
    void PostOrder() override {}
    int OrderID() const override { return 1; }
    int PositionID() const override { return AddSession::PositionID; }
    int PositionRecNo() const override { return 1; }
    QString PositionPOS() const override { return {}; }

private:
    AddSession &FSession;
    const MaterialList &FLines;
    DatabasePositionSteps FDatabase;
};

void BM_AddPosition(benchmark::State &state)
{
    AddSession &session = Shared.Get();
    PanelBenchWorld world;
    PricingPanel &panel = world.Panel;
    const MaterialList lines = Lines(AddedLines, 1);
    Calc().CalcSpisok = lines;
    WriterOnlySteps steps(session, lines);
    panel.StepsOverride = &steps;
    panel.Action(QStringLiteral("KomPred")).OnExecute = [](PanelControl *) {};
    const MessageDialogHandler previous =
        SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrYes); });
    for (auto _ : state) {
        Timed(state, "add", [&] { panel.Action(QStringLiteral("AddToOfferA")).Execute(); });
        if (!Recalc().AddedToOrder)
            state.SkipWithError("the position was not added");
        Recalc().AddedToOrder = false;
    }
    SetMessageDialogHandler(previous);
}

BENCHMARK(BM_CalcBufferMerge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddPosition)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    std::map<std::string, double> &seconds = TimedSeconds();
    if (seconds["merge"] > 0 && seconds["map"] > 0)
        std::printf("%d closings of %d lines merged: %.3f ms (target under 50 ms), %.2f times the plain map's %.3f ms\n",
                    Closings, LinesPerClosing, seconds["merge"] * 1000, seconds["merge"] / seconds["map"],
                    seconds["map"] * 1000);
    if (seconds["add"] > 0)
        std::printf("adding a position of %d lines blocks %.1f ms (target under 1 s)\n", AddedLines,
                    seconds["add"] * 1000);
    Shared.Release();
    benchmark::Shutdown();
    return 0;
}
