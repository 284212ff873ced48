// The copy of an order of 50 positions, each with its stored documents and
// a calculation of 40 rows (CopySelectedOffers), against the same rows
// written again by plain insert statements in the same run: the database
// work every copy costs. The difference is the copy's own work: the
// documents rewritten with the new prefix and check values, the data sets.
// Target, reported and not a gate: the copy under 3 times the plain inserts.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "calc/document/man_data.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/loaded_offers.h"
#include "offers/offer_command_host.h"
#include "offers/offer_copy.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Positions = 50;
constexpr int CalcRows = 40;

class QuietHost : public OfferCommandHost {
public:
    void Log(const QString &, int) override {}
    void LockControls() override {}
    void UnlockControls() override {}
    void SetWindowShown(bool) override {}
};

QByteArray Document(const QString &Prefix, int Items)
{
    TECXMLParser document;
    for (int i = 0; i < Items; ++i)
        document.Root()->NamedItem(Prefix + QString::number(i))->SetText(Prefix + QStringLiteral("text"));
    return document.SaveToBytesCompressed(0, 0, 0);
}

QByteArray Info(const QString &Prefix)
{
    TECXMLParser manData;
    for (int i = 0; i < 20; ++i)
        manData.Root()->NamedItem(QStringLiteral("FubData"))->NamedItem(Prefix + QString::number(i))->SetText(Prefix);
    TECXMLParser info;
    info.Root()->NamedItem(QStringLiteral("Pos"))->SetText(Prefix);
    info.Root()->NamedItem(QStringLiteral("ManData"))->SetText(PackManData(manData));
    return info.SaveToBytesCompressed(0, 0, 0);
}

// A construction model of 200 items whose identity element names the
// position and its order.
QByteArray Model(int OrderID, int PositionID)
{
    TECXMLParser model;
    model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
    TXMLItem *crc = model.Root()->NamedItem(QStringLiteral("CRC"));
    crc->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
    crc->NamedItem(QStringLiteral("CID"))->SetAsInteger(PositionID);
    for (int i = 0; i < 200; ++i)
        model.Root()->NamedItem(QStringLiteral("M") + QString::number(i))->SetText(QStringLiteral("Mtext"));
    return model.SaveToBytesCompressed(0, 0, 0);
}

// An order of 50 positions with their documents and calculation rows, the
// data module standing on it.
struct Session : LoggedInBases {
    std::unique_ptr<TDM> dm;
    QuietHost host;
    // The installed orders database holds orders of its own: the bench's
    // order and positions take their IDs from the generators.
    int Order = 0;
    QList<int> PositionIDs;

    Session()
    {
        Fill();
        dm = std::make_unique<TDM>(*module);
        BRSRV = module.get();
        DM = dm.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = ") + QString::number(Order));
        dm->offers->Close();
        dm->offers->Open();
        const quint64 row = dm->offers->GetBookmark();
        TDM::Hooks().SelectedOfferRows = [row] { return QList<quint64>{row}; };
    }
    ~Session()
    {
        TDM::Hooks() = {};
        dm.reset();
        DM = nullptr;
        BRSRV = nullptr;
        WaitForPThreads();
    }

    void Fill()
    {
        FbTransaction &t = module->IBTransactionO();
        Order = module->ReserveOId(QStringLiteral("offers"), 1);
        FbExecute(t, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (?, 0, 1, '1')"), {Order});
        FbStatement position(t, QStringLiteral("insert into constructions (id, pid, pos, offer, info, model) "
                                               "values (?, ?, ?, ?, ?, ?)"));
        FbStatement row(t, QStringLiteral("insert into calcrepU (pid, gid, bid) values (?, ?, ?)"));
        for (int p = 1; p <= Positions; ++p) {
            const int id = module->ReserveOId(QStringLiteral("constructions"), 1);
            PositionIDs.append(id);
            const QString prefix = PositionPrefix(id);
            const QVariantList values = {id, Order, QStringLiteral("K%1").arg(p), Document(prefix, 200), Info(prefix),
                                         Model(Order, id)};
            for (int i = 0; i < values.size(); ++i)
                position.SetParam(i, values.at(i));
            position.Execute();
            for (int r = 0; r < CalcRows; ++r) {
                row.SetParam(0, id);
                row.SetParam(1, r);
                row.SetParam(2, QString(prefix + QString::number(r)));
                row.Execute();
            }
        }
        TBRSRV::CommitTransaction(t);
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

void BM_CopySelectedOffers(benchmark::State &state)
{
    Session &session = Shared();
    OfferCopy copy(*session.dm, session.host);
    for (auto _ : state)
        Timed(state, "copy", [&] { copy.CopySelectedOffers(); });
    if (LoadedOfferIDs().size() != 1)
        state.SkipWithError("the order was not copied");
}

// The rows of one copy written by plain statements: the positions with
// their blobs as they are and the calculation rows.
void BM_PlainInserts(benchmark::State &state)
{
    Session &session = Shared();
    FbTransaction &t = session.module->IBTransactionO();
    for (auto _ : state) {
        Timed(state, "plain", [&] {
            const int order = session.module->ReserveOId(QStringLiteral("offers"), 1);
            FbExecute(t, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, 1)"), {order});
            for (const int source : session.PositionIDs) {
                const int id = session.module->ReserveOId(QStringLiteral("constructions"), 1);
                FbExecute(t, QStringLiteral("insert into constructions (id, pid, pos, offer, info, model) "
                                            "select ?, ?, pos, offer, info, model from constructions where id = ?"),
                          {id, order, source});
                FbExecute(t, QStringLiteral("insert into calcrepU (pid, gid, bid) select ?, gid, bid from calcrepU "
                                            "where pid = ?"),
                          {id, source});
                TBRSRV::CommitTransaction(t);
            }
        });
    }
}

BENCHMARK(BM_PlainInserts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopySelectedOffers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    if (seconds.count("copy") && seconds.count("plain")) {
        const double copy = seconds.at("copy") * 1000;
        const double plain = seconds.at("plain") * 1000;
        std::printf("copy of an order of %d positions: %.1f ms, plain inserts %.1f ms, ratio %.2f "
                    "(target under 3)\n",
                    Positions, copy, plain, copy / plain);
    }
    benchmark::Shutdown();
    return 0;
}
