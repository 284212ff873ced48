// The recalculation of a selected order of 50 positions (RecalcSelOffers)
// against the same positions opened and saved by the loader directly, one
// after another, in the same run. The loader here reads each stored model
// and saves the position's new price, the work every position costs the
// database whatever the calculation; the difference is the command's own
// work: the change records, the order's row kept and re-read, the flags.
// Target, reported and not a gate: the command's own work under 10 % of
// the positions' work.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "calc/model_file/model_reader.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/calc_warnings.h"
#include "offers/offer_command_host.h"
#include "offers/offer_recalc.h"
#include "offers/offer_updates.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Positions = 50;
constexpr int Order = 1;

class QuietHost : public OfferCommandHost {
public:
    void Log(const QString &, int) override {}
    void LockControls() override {}
    void UnlockControls() override {}
    void SetWindowShown(bool) override {}
};

// The databases with order 1 of 50 positions, the data module on them
// standing on that order, and the loader's stand-in.
struct Session : LoggedInBases {
    std::unique_ptr<TDM> dm;
    QuietHost host;
    CalcWarnings warnings{[](const QString &, int) {}, [] { return QString(); }};
    double price = 0;

    Session()
    {
        Fill();
        dm = std::make_unique<TDM>(*module);
        BRSRV = module.get();
        DM = dm.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        OffersHooks().LoadConstructionFromBase = [this](bool) { SavePosition(); };
        const quint64 row = dm->offers->GetBookmark();
        TDM::Hooks().SelectedOfferRows = [row] { return QList<quint64>{row}; };
    }
    ~Session()
    {
        JoinWriter(WriterThread::Statistics);
        OffersHooks() = {};
        TDM::Hooks() = {};
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
        WaitForPThreads();
    }

    void Fill()
    {
        FbTransaction &t = module->IBTransactionO();
        FbExecute(t, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, 1)"), {Order});
        TECXMLParser model;
        model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        model.Root()->NamedItem(QStringLiteral("ProfSys"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Профиль"));
        const QByteArray stored = model.SaveToBytesCompressed(0, 0, 0);
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, pos, zsumm, model) values (?, ?, ?, 0, ?)"));
        for (int p = 1; p <= Positions; ++p) {
            position.SetParam(0, p);
            position.SetParam(1, Order);
            position.SetParam(2, QStringLiteral("K%1").arg(p));
            position.SetParam(3, stored);
            position.Execute();
        }
        TBRSRV::CommitTransaction(t);
    }

    // A position's model read and its new price saved.
    void SavePosition()
    {
        DataSet &positions = *dm->constructions;
        TECXMLParser model;
        ReadModelDocument(positions.FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
        positions.Edit();
        positions.FieldByName(QStringLiteral("ZSUMM"))->SetAsFloat(++price);
        positions.Post();
        ApplyOrRaise(*dm, positions);
    }
};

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

// Databases of their own: every save renumbers the order's positions by a
// trigger, and the back versions 500 earlier saves leave behind slow the
// next run several times, so the two sides are timed on equal databases.
Session &Fresh()
{
    SharedSession().reset();
    return Shared();
}

void BM_RecalcSelOffers(benchmark::State &state)
{
    Session &session = Fresh();
    OfferRecalc recalc(*session.dm, session.host, session.warnings, false);
    for (auto _ : state)
        Timed(state, "command", [&] { recalc.RecalcSelOffers(QStringLiteral("пересчет"), false, false); });
    JoinWriter(WriterThread::Statistics);
}

void BM_PositionsDirectly(benchmark::State &state)
{
    Session &session = Fresh();
    DataSet &positions = *session.dm->constructions;
    for (auto _ : state) {
        Timed(state, "direct", [&] {
            for (positions.First(); !positions.Eof(); positions.Next())
                session.SavePosition();
        });
    }
    if (positions.RecordCount() != Positions)
        state.SkipWithError("positions are missing");
}

// The two change records the command writes for the order, each through a
// connection of the change log's own.
void BM_ChangeRecords(benchmark::State &state)
{
    Session &session = Shared();
    for (auto _ : state) {
        Timed(state, "records", [&] {
            for (int action : {7, 9}) {
                OffersChangeDoc().Clear();
                session.dm->MakeOfferCH(Order, -1, action);
            }
            JoinWriter(WriterThread::Statistics);
        });
    }
}

BENCHMARK(BM_ChangeRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PositionsDirectly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecalcSelOffers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    SharedSession().reset();
    const auto &seconds = TimedSeconds();
    if (seconds.count("command") && seconds.count("direct")) {
        const double command = seconds.at("command") * 1000;
        const double direct = seconds.at("direct") * 1000;
        std::printf("recalculation of %d positions: %.1f ms, positions directly %.1f ms, own work %.1f %% "
                    "(target under 10 %%)\n",
                    Positions, command, direct, (command - direct) / direct * 100);
        if (seconds.count("records"))
            std::printf("of it the order's two change records: %.1f ms\n", seconds.at("records") * 1000);
    }
    benchmark::Shutdown();
    return 0;
}
