// The background writer of a position's results for 20,000 material lines
// and eight spec buffers of 2,500 lines, against a bare loop of prepared
// inserts of the Firebird layer over the same values in one transaction.
// Target: the writer at most 1.5 times the bare loop.

#include "bench_support.h"
#include "logged_in_bases.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "data/results/sc_thread.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Stores the same result rows of one position in Firebird in two ways and prints how many times
// longer the background writer takes. Lines makes the synthetic material rows, and one shared
// Session holds the databases, the snapshot and the XML record. BM_Writer starts the writer thread
// and joins it, while BM_BareInsertLoop runs BareLoop, and both end by comparing StoredRows with
// Rows. The times are kept under the keys writer and bare, which main reads once the benchmarks
// are over.
constexpr int PositionID = 1;
constexpr int CalcLines = 20000;
constexpr int SpecLines = 2500;
// The rows both tables together must hold after a run. With the eight spec buffers this is 20,000
// + 8 * 2,500 = 40,000.
constexpr int Rows = CalcLines + WriterSnapshot::SpecBufferCount * SpecLines;

// The values are derived from the row number alone, so both benchmarks store the same data on
// every run. The small moduli repeat each value many times over the list.
MaterialList Lines(int count, int first)
{
    MaterialList list;
    list.Rows.resize(std::size_t(count));
    // Last is the highest valid index, not the count, so loops over the list run while i <= Last.
    // An empty list would have Last = -1 and be passed over.
    list.Last = count - 1;
    for (int i = 0; i < count; ++i) {
        matlist &line = list.Rows[std::size_t(i)];
        // Ids cycle through 300 values. With first = 2000, row 299 gets 2299 and row 300 starts
        // again at 2000.
        line.id = first + i % 300;
        line.opid = i % 40;
        line.znach = 1.25 + i % 7;
        line.qty = 1 + i % 4;
        line.recyclers = 5;
        line.prize = 100 + i % 17;
        line.inprize = 60;
        line.redid = i % 12;
        line.rznach = QStringLiteral("L=%1").arg(1000 + i % 500);
        // Two numbers parted by a comma, such as "7, 8" for row 7. BareLoop stores the part before
        // the comma in BID and the whole text in BID_BLOB.
        line.pid = QStringLiteral("%1, %2").arg(i).arg(i + 1);
        line.nor = 1;
        line.nos = i % 3;
        line.nop = i % 5;
        line.tn1 = i % 6;
        line.a1 = 45;
        line.a2 = 90;
    }
    return list;
}

// The databases after a first start with one position, and its snapshot.
struct Session : LoggedInBases {
    WriterSnapshot snapshot;
    TECXMLParser record;

    Session()
    {
        // The main data module's start adds the report-value tables.
        {
            const TDM dm(*module);
        }
        FbTransaction &t = module->IBTransactionO();
        FbExecute(t, QStringLiteral("insert into constructions (id, pid, crce1) values (?, 1, 5)"), {PositionID});
        // Other connections see the new position only after this commit.
        TBRSRV::CommitTransaction(t);
        snapshot.WriterConstructionID = PositionID;
        snapshot.WriterDiscounts = {5, 0, 10, 0, 0, 0, 0, 0, 0};
        snapshot.CalcRowsSnapshot = Lines(CalcLines, 1);
        // Buffer 0 has the ids 1000 to 1299, buffer 1 the ids 2000 to 2299 and so on, so the
        // buffers share no id with each other or with the calc rows, which use 1 to 300.
        for (int b = 0; b < WriterSnapshot::SpecBufferCount; ++b)
            snapshot.SpecBuffers[std::size_t(b)] = Lines(SpecLines, 1000 * (b + 1));
        record.Root()->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(PositionID);
        // The same 5 that was inserted as crce1 above; the two have to be changed together.
        record.Root()->NamedItem(QStringLiteral("Constructions_CRC"))->SetAsInteger(5);
    }
    // The wait is in the destructor's body, so it comes before the snapshot, the record and the
    // databases of the base class are destroyed.
    ~Session() { WaitForPThreads(); }

    int StoredRows()
    {
        FbTransaction &t = module->IBTransactionO();
        // rdb$database is Firebird's one-row system table, so the query gives a single row with
        // the sum of both counts.
        const int rows = FbSelectValue(t,
                                       QStringLiteral("select (select count(*) from calcrep where pid=?) + "
                                                      "(select count(*) from calcrepu where pid=?) from rdb$database"),
                                       {PositionID, PositionID})
                             .toInt();
        // Ends the read, so that a later call is not tied to this transaction's view of the
        // tables.
        TBRSRV::CommitTransaction(t);
        return rows;
    }
};

SharedFixture<Session> Shared;

void BM_Writer(benchmark::State &state)
{
    Session &session = Shared.Get();
    TableSwitches switches;
    // Calc rows and spec rows are switched on because these are the two kinds that BareLoop writes
    // too.
    switches.On[TableSwitches::CalcRows] = true;
    switches.On[TableSwitches::SpecRows] = true;
    for (auto _ : state) {
        Timed(state, "writer", [&] {
            // The time covers creating the thread, starting it and waiting for its end. A text
            // that is not empty from JoinWriter counts as a failure.
            CreateSCThread(*session.module, *session.record.Root(), session.snapshot, switches).start();
            if (!JoinWriter(WriterThread::Save).isEmpty())
                state.SkipWithError("the writer failed");
        });
    }
    // The count has to match exactly. If a run added its rows without removing the earlier ones,
    // five runs would leave 200,000 instead of 40,000.
    if (session.StoredRows() != Rows)
        state.SkipWithError("rows missing after the writer");
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The same deletes and rows, values bound by position, on a connection of its own.
void BareLoop(const ConnectionSettings &orders, const WriterSnapshot &snapshot)
{
    // BareLoop is called inside the timed part, so opening the connection and preparing the
    // statements count towards the baseline.
    FbConnection base;
    orders.ApplyTo(base);
    base.Open();
    FbTransaction &t = base.DefaultTransaction();
    FbExecute(t, QStringLiteral("delete from calcrep where pid=?"), {PositionID});
    FbExecute(t, QStringLiteral("delete from calcrepu where pid=?"), {PositionID});
    FbStatement calcrep(
        t, QStringLiteral("insert into calcrep (pid,gid,ZVALUE,PRICE,PRICEP,PRICEU) values (?,?,?,?,?,?)"));
    const MaterialList &rows = snapshot.CalcRowsSnapshot;
    for (int i = 0; i <= rows.Last; ++i) {
        const matlist &line = rows.Rows[std::size_t(i)];
        calcrep.SetParam(0, PositionID);
        calcrep.SetParam(1, line.id);
        // recyclers acts as a percentage put on top of znach * qty.
        calcrep.SetParam(2, (line.recyclers / 100 + 1) * line.znach * line.qty);
        calcrep.SetParam(3, line.inprize);
        calcrep.SetParam(4, line.prize);
        calcrep.SetParam(5, QVariant());
        calcrep.Execute();
    }
    FbStatement calcrepu(t,
                         QStringLiteral("insert into calcrepu (pid,gid,g_pid,ZVALUE,RVALUE,ZQTY,ST,NOR,NOS,NOP,"
                                        "NOK,P,BID,PTYPE,A1,A2,BID_BLOB) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int b = 0; b < WriterSnapshot::SpecBufferCount; ++b) {
        const MaterialList &spec = snapshot.SpecBuffers[std::size_t(b)];
        for (int i = 0; i <= spec.Last; ++i) {
            const matlist &line = spec.Rows[std::size_t(i)];
            // The order must follow the column list of the insert, since the values are bound by
            // position. ST receives the number of the spec buffer.
            const QVariant values[] = {PositionID,
                                       line.id,
                                       line.opid,
                                       line.znach,
                                       line.rznach,
                                       line.qty,
                                       b,
                                       line.nor,
                                       line.nos,
                                       line.nop,
                                       line.nok,
                                       line.prize,
                                       line.pid.section(QLatin1Char(','), 0, 0),
                                       line.tn1,
                                       line.a1,
                                       line.a2,
                                       line.pid};
            // 17 is the number of columns, of question marks and of entries in values; a new
            // column changes all of them.
            for (int p = 0; p < 17; ++p)
                calcrepu.SetParam(p, values[p]);
            calcrepu.Execute();
        }
    }
    // The deletes and all the inserts become visible together, in this one commit.
    t.Commit();
}

void BM_BareInsertLoop(benchmark::State &state)
{
    Session &session = Shared.Get();
    // The settings are read once outside the timed part; only their use in BareLoop is measured.
    const ConnectionSettings orders = ConnectionSettings::Of(session.module->IBDatabase_SC());
    for (auto _ : state)
        Timed(state, "bare", [&] { BareLoop(orders, session.snapshot); });
    if (session.StoredRows() != Rows)
        state.SkipWithError("rows missing after the bare loop");
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Registered before the writer, so in the default order the writer begins with tables already
// filled by the last bare run.
BENCHMARK(BM_BareInsertLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Writer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    // Called while app still exists. Shared is a global, so its own destructor runs only after
    // main has returned and app is gone.
    Shared.Release();
    const auto &seconds = TimedSeconds();
    // A benchmark filter on the command line can leave out either one, and then there is no ratio
    // to print.
    if (seconds.count("writer") && seconds.count("bare")) {
        const double writer = seconds.at("writer");
        const double bare = seconds.at("bare");
        // The times are in seconds: 0.5 s for 40,000 rows would print as 500 ms and 80,000 rows/s.
        std::printf("writer: %d rows in %.0f ms, %.0f rows/s; bare prepared loop %.0f ms, %.0f rows/s; "
                    "writer / bare %.2f (target at most 1.5)\n",
                    Rows, writer * 1000, Rows / writer, bare * 1000, Rows / bare, writer / bare);
    }
    benchmark::Shutdown();
    return 0;
}
