// Inserting and reading 100,000 rows through the Firebird layer, against the
// same statements fed to isql-fb as a script (the baseline, run as a process
// on its own database file). Target: the layer no slower than isql.

#include "bench_support.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Rows = 100000;
const QString Table = QStringLiteral("create table bench (id integer not null primary key, name varchar(80), "
                                     "qty double precision, zdate date)");
// One value for both sides: the layer binds it as a parameter and the script writes it out as
// text.
const QDateTime Stamp(QDate(2024, 5, 17), QTime(10, 30, 0));

// Shared by the layer's insert and the script so that both store the same names. The text is not
// ASCII, which is why the script's encoding has to match the character set given to isql.
QString RowName(int id)
{
    return QStringLiteral("Окно %1").arg(id);
}

// The directory comes first because both paths are computed from it during initialization; the
// order of these members matters.
struct Databases {
    QTemporaryDir dir;
    QString layer = dir.filePath(QStringLiteral("LAYER.FDB"));
    QString isql = dir.filePath(QStringLiteral("ISQL.FDB"));

    // Recreates both databases empty (isql's file must be closed here while
    // isql runs). Asynchronous writes, so the disk's sync speed stays out of the figures.
    void Reset()
    {
        for (const QString &path : {layer, isql}) {
            // Removes the file of an earlier iteration; on the first one there is nothing to
            // remove, and the result is ignored.
            QFile::remove(path);
            {
                // The inner block ends the connection before the service changes the write mode of
                // the same file.
                FbConnection connection;
                connection.SetDatabaseName(path);
                connection.CreateDatabase();
                connection.DefaultTransaction().ExecuteImmediate(Table);
                connection.DefaultTransaction().Commit();
            }
            FbService(QString(), QStringLiteral("SYSDBA"), QString()).SetWriteMode(path, FbService::WriteMode::Async);
        }
    }
};

Databases &Files()
{
    static Databases databases;
    return databases;
}

// Counts over a connection of its own, so it sees only committed rows: the check covers the commit
// as well as the inserts.
int CountRows(const QString &path)
{
    FbConnection connection;
    connection.SetDatabaseName(path);
    return FbSelectValue(connection.DefaultTransaction(), QStringLiteral("select count(*) from bench")).toInt();
}

// Accepts a connection that has not been opened yet, as the select benchmarks pass one. The table
// must be empty, since the ids always start at 1 and are the primary key.
void LayerInsert(FbConnection &connection)
{
    FbTransaction &transaction = connection.DefaultTransaction();
    // One statement serves all the rows and only its parameters change.
    FbStatement insert(transaction, QStringLiteral("insert into bench (id, name, qty, zdate) values (?, ?, ?, ?)"));
    for (int id = 1; id <= Rows; ++id) {
        insert.SetParam(0, id);
        insert.SetParam(1, RowName(id));
        insert.SetParam(2, id * 1.5);
        insert.SetParam(3, Stamp);
        insert.Execute();
    }
    // Part of the measured insert, as the COMMIT at the end of the script is for isql.
    transaction.Commit();
}

// Runs isql-fb on a script; returns its standard output, or fails the benchmark.
bool RunIsql(benchmark::State &state, const QString &database, const QString &script, QByteArray *output)
{
    // Searches the PATH. Callers run this whole function inside Timed, so the search, writing the
    // script and starting the process all count toward isql's figure.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        state.SkipWithError("isql-fb not found");
        return false;
    }
    const QString scriptFile = Files().dir.filePath(QStringLiteral("script.sql"));
    QFile file(scriptFile);
    // Every run overwrites the same script file in the shared directory, so two runs must not
    // overlap.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0) {
        state.SkipWithError("cannot write the isql script");
        return false;
    }
    // Closing flushes Qt's write buffer, so that isql finds the complete script.
    file.close();
    QProcess process;
    // The -b switch makes isql stop at the first failing statement, which the exit code then
    // shows. The UTF8 character set matches the toUtf8 above.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-u"), QStringLiteral("SYSDBA"),
                         QStringLiteral("-ch"), QStringLiteral("UTF8"), database, QStringLiteral("-i"), scriptFile});
    // No time limit, because the default of 30 seconds could cut off a long run. QProcess keeps
    // collecting the output while it waits, so a full pipe does not block isql.
    process.waitForFinished(-1);
    *output = process.readAllStandardOutput();
    // A crash and a non-zero exit code both count as failure, and isql's own messages go to stderr
    // to explain it.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
        state.SkipWithError("isql-fb failed");
        return false;
    }
    return true;
}

void BM_LayerInsert(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration needs an empty table, or the second would insert ids that already exist.
        // Reset runs outside the timed part.
        Files().Reset();
        FbConnection connection;
        connection.SetDatabaseName(Files().layer);
        // Opened ahead of the timing, so the layer's figure covers the statements and the commit
        // but not the connecting.
        connection.Open();
        Timed(state, "layer insert", [&] { LayerInsert(connection); });
    }
    // The connection lives inside the loop body, so it is gone before the rows are counted.
    if (CountRows(Files().layer) != Rows)
        state.SkipWithError("rows missing after the insert");
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_IsqlInsert(benchmark::State &state)
{
    // In dialect 1 a date column also holds the time of day, so the stamp of 10:30 fits into
    // zdate. The script is built once, before any timing.
    QString script = QStringLiteral("SET SQL DIALECT 1;\n");
    for (int id = 1; id <= Rows; ++id)
        script += QStringLiteral("insert into bench (id, name, qty, zdate) values (%1, '%2', %3, '%4');\n")
                      .arg(id)
                      .arg(RowName(id))
                      .arg(id * 1.5)
                      .arg(Stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    script += QStringLiteral("COMMIT;\n");
    for (auto _ : state) {
        Files().Reset();
        QByteArray output;
        bool ok = true;
        Timed(state, "isql insert", [&] { ok = RunIsql(state, Files().isql, script, &output); });
        // RunIsql has already marked the benchmark as failed, so leaving is enough.
        if (!ok)
            return;
    }
    if (CountRows(Files().isql) != Rows)
        state.SkipWithError("rows missing after the isql insert");
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_LayerSelect(benchmark::State &state)
{
    // One filling serves all iterations, since reading does not change the rows.
    Files().Reset();
    FbConnection connection;
    connection.SetDatabaseName(Files().layer);
    LayerInsert(connection);
    double sum = 0;
    int rows = 0;
    for (auto _ : state) {
        // Reset for each iteration so that the check compares a single read with Rows; the sum may
        // keep growing, as it only keeps the values in use.
        rows = 0;
        Timed(state, "layer select", [&] {
            // Preparing the statement is timed along with the fetching.
            FbStatement select(connection.DefaultTransaction(), QStringLiteral("select id, name, qty, zdate from bench"));
            select.Execute();
            while (select.Fetch()) {
                sum += select.Value(0).toInt() + select.Value(2).toDouble();
                // Converting the values to Qt types is part of the measured read.
                benchmark::DoNotOptimize(select.Value(1).toString());
                benchmark::DoNotOptimize(select.Value(3).toDateTime());
                ++rows;
            }
        });
    }
    benchmark::DoNotOptimize(sum);
    if (rows != Rows)
        state.SkipWithError("rows missing in the select");
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_IsqlSelect(benchmark::State &state)
{
    // The rows come from the layer's insert into isql's own file.
    Files().Reset();
    {
        FbConnection connection;
        connection.SetDatabaseName(Files().isql);
        LayerInsert(connection);
    }
    // Without headings the output is mostly data lines, which the line count below relies on.
    const QString script = QStringLiteral("SET SQL DIALECT 1;\nSET HEADING OFF;\nselect id, name, qty, zdate from bench;\n");
    for (auto _ : state) {
        QByteArray output;
        bool ok = true;
        Timed(state, "isql select", [&] { ok = RunIsql(state, Files().isql, script, &output); });
        if (!ok)
            return;
        // Only a lower limit, because isql may print blank lines besides the rows.
        if (output.count('\n') < Rows) {
            state.SkipWithError("isql printed fewer rows than stored");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

BENCHMARK(BM_LayerInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsqlInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IsqlSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints nothing when one side was not measured, for example when a filter left it out. With 800
// ms for the layer and 1000 ms for isql the ratio is 0.80, within the target.
void Ratio(const char *what, const char *layer, const char *isql)
{
    const auto &seconds = TimedSeconds();
    if (!seconds.count(layer) || !seconds.count(isql) || seconds.at(isql) <= 0)
        return;
    std::printf("%s: layer %.0f ms, isql-fb %.0f ms, ratio layer/isql %.2f (target <= 1.00)\n", what,
                seconds.at(layer) * 1000, seconds.at(isql) * 1000, seconds.at(layer) / seconds.at(isql));
}

} // namespace

int main(int argc, char **argv)
{
    if (!RunBenchmarks(argc, argv))
        return 1;
    // The keys must match the texts passed to Timed letter for letter, or the line silently stays
    // out.
    Ratio("insert 100000 rows", "layer insert", "isql insert");
    Ratio("select 100000 rows", "layer select", "isql select");
    benchmark::Shutdown();
    return 0;
}
