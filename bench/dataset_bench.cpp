// Loading 100,000 rows into a data set, changing 10,000 of them and applying
// the changes, against the same reads and writes done with bare statements of
// the Firebird layer. Each path has its own database file with the same rows.
// Target: the data-set path costs at most 1.3 times the bare path.

#include "bench_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Both files are filled with this many rows, and the item counters divide by it, so the two paths
// stay comparable when it changes.
constexpr int Rows = 100000;
// Must divide Rows evenly, because the checks expect exactly Rows / Step changes. With 15 rows and
// a step of 10 the loops would change rows 0 and 10, two of them, while 15 / 10 gives 1.
constexpr int Step = 10; // every tenth row changes: 10,000 rows
// Both paths read through this one text. The bare path takes the columns by position, 0 to 3, so
// their order matters there. There is no order by, and the final checks count on id 1 coming
// first.
const QString Select = QStringLiteral("select id, name, qty, zdate from bench");

struct Database {
    std::unique_ptr<FbConnection> connection;

    // Creates the file, commits the table, switches the write mode and then fills the rows. It
    // runs while the shared files are being made, outside the timed sections.
    explicit Database(const QString &path)
    {
        connection = std::make_unique<FbConnection>();
        connection->SetDatabaseName(path);
        connection->CreateDatabase();
        FbTransaction &transaction = connection->DefaultTransaction();
        transaction.ExecuteImmediate(QStringLiteral("create table bench (id integer not null primary key, "
                                                    "name varchar(80) character set utf8, qty double precision, zdate date)"));
        // The table has to be committed before the insert statement can use it.
        transaction.Commit();
        // Closed so that this connection does not hold the file while the service changes its
        // write mode. The insert below uses the same transaction again without an explicit Open.
        connection->Close();
        // Asynchronous writes keep the disk's sync speed out of the figures.
        FbService(QString(), QStringLiteral("SYSDBA"), QString()).SetWriteMode(path, FbService::WriteMode::Async);
        const QDateTime stamp(QDate(2024, 5, 17), QTime(10, 30, 0));
        FbStatement insert(transaction, QStringLiteral("insert into bench (id, name, qty, zdate) values (?, ?, ?, ?)"));
        for (int id = 1; id <= Rows; ++id) {
            insert.SetParam(0, id);
            insert.SetParam(1, QStringLiteral("Окно %1").arg(id));
            // Multiples of 0.5 are exact in a double, so the checks can compare with == and !=: id
            // 1 holds 1.5 and id 10 holds 15.
            insert.SetParam(2, id * 1.5);
            insert.SetParam(3, stamp);
            insert.Execute();
        }
        transaction.Commit();
    }

    double QtyOf(int id)
    {
        return FbSelectValue(connection->DefaultTransaction(), QStringLiteral("select qty from bench where id = ?"), {id})
            .toDouble();
    }
};

// The directory is declared first, so it is destroyed last: both connections are gone before the
// folder with their files is removed.
struct Files {
    QTemporaryDir dir;
    Database dataSet{dir.filePath(QStringLiteral("DATASET.FDB"))};
    Database bare{dir.filePath(QStringLiteral("BARE.FDB"))};
};

// Built on first use and kept for the whole process, so changes applied by a benchmark stay in its
// file.
Files &Databases()
{
    static Files files;
    return files;
}

void BM_DataSetLoadChangeApply(benchmark::State &state)
{
    Database &db = Databases().dataSet;
    DataSetProvider provider(db.connection->DefaultTransaction());
    provider.SetSQL(Select);
    provider.SetUpdateMode(UpdateWhere::KeyOnly);
    // The commit belongs to the timed work, as the bare path also ends its work with
    // CommitRetaining.
    provider.SetAfterApplyUpdates([](DataSetProvider &p) { p.Transaction().CommitRetaining(); });
    DataSet ds;
    ds.SetName(QStringLiteral("bench"));
    ds.SetProvider(&provider);
    // Row 10 is a control: the changed ids are 1, 11, 21 and so on, so its quantity must stay as
    // it was.
    const double before = db.QtyOf(Step);
    bool refused = false;
    int changed = 0;
    auto work = [&] {
        ds.Open();
        // Looked up once after each opening rather than for each row.
        Field *qty = ds.FieldByName(QStringLiteral("QTY"));
        changed = 0;
        // Stops at rows 0, 10, up to 99990, which makes 10,000 edits.
        for (ds.First(); !ds.Eof(); ds.MoveBy(Step)) {
            ds.Edit();
            qty->SetAsFloat(qty->AsFloat() + 1);
            ds.Post();
            ++changed;
        }
        // A refusal is only noted here and reported after the timing. The flag is not reset, so a
        // refusal in the warm-up also fails the first iteration.
        try {
            ds.ApplyUpdates(-1);
        } catch (const EUpdateRefused &) {
            refused = true;
        }
        // Closing makes the next run load the rows from the database again.
        ds.Close();
    };
    work(); // warm-up, untimed, as for the bare path
    for (auto _ : state) {
        Timed(state, "data set", work);
        if (refused || changed != Rows / Step) {
            state.SkipWithError("the data set did not apply every change");
            return;
        }
    }
    // Id 1 starts at 1.5, the warm-up makes it 2.5 and each iteration adds 1, so five iterations
    // give 7.5. This holds for one run of the function per process, since the file keeps its
    // changes.
    if (db.QtyOf(1) != 2.5 + double(state.iterations()) || db.QtyOf(Step) != before)
        state.SkipWithError("the changes did not reach the database");
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_BareStatements(benchmark::State &state)
{
    Database &db = Databases().bare;
    FbTransaction &transaction = db.connection->DefaultTransaction();
    int updated = 0;
    auto work = [&] {
        std::vector<int> ids;
        std::vector<double> quantities;
        FbStatement select(transaction, Select);
        select.Execute();
        for (int row = 0; select.Fetch(); ++row) {
            const int id = select.Value(0).toInt();
            // The name and the date are converted although nothing uses them, so that all four
            // columns are really read.
            benchmark::DoNotOptimize(select.Value(1).toString());
            const double qty = select.Value(2).toDouble();
            benchmark::DoNotOptimize(select.Value(3).toDateTime());
            if (row % Step == 0) {
                // New values are collected and written only after the whole read, the same order
                // of work as loading a data set and then applying its changes.
                ids.push_back(id);
                quantities.push_back(qty + 1);
            }
        }
        FbStatement update(transaction, QStringLiteral("update bench set qty = ? where id = ?"));
        updated = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            update.SetParam(0, quantities[i]);
            update.SetParam(1, ids[i]);
            update.Execute();
            // An update that finds no row adds 0, so the sum also reveals missing ids.
            updated += int(update.RowsAffected());
        }
        transaction.CommitRetaining();
    };
    work(); // warm-up, untimed, as for the data-set path
    for (auto _ : state) {
        Timed(state, "bare", work);
        if (updated != Rows / Step) {
            state.SkipWithError("the statements did not change every row");
            return;
        }
    }
    if (db.QtyOf(1) != 2.5 + double(state.iterations()))
        state.SkipWithError("the changes did not reach the database");
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The fixed iteration count spares the library its trial runs, which would apply further changes
// to the same file.
BENCHMARK(BM_DataSetLoadChangeApply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (!RunBenchmarks(argc, argv))
        return 1;
    // A benchmark left out on the command line has no entry here, so the ratio is printed only
    // when both paths were measured.
    const auto &seconds = TimedSeconds();
    if (seconds.count("data set") && seconds.count("bare") && seconds.at("bare") > 0)
        std::printf("load 100000 rows, change 10000, apply: data set %.0f ms, bare statements %.0f ms, "
                    "ratio %.2f (target <= 1.30)\n",
                    seconds.at("data set") * 1000, seconds.at("bare") * 1000, seconds.at("data set") / seconds.at("bare"));
    benchmark::Shutdown();
    return 0;
}
