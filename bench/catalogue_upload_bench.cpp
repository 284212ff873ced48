// The database copy of a catalogue upload (backup, restore into a working
// copy, pictures and stored files cleared, repack) for the fixture catalogue
// and for one of 50,000 goods rows, against a backup and restore alone of
// the same file (the baseline). Target, reported and not a gate: the copy
// within 2 times the baseline.

#include "bench_support.h"
#include "fixture_databases.h"

#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "server/catalogue_database_copy.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// UploadKey and PrintRatios spell this number out in their texts, so they have to be changed along
// with it.
constexpr int LargeGoods = 50000;
const QString BenchUser = QStringLiteral("SYSDBA");

// The fixture's catalogue, and the same with LargeGoods goods rows, in
// a folder of their own.
struct UploadCatalogues {
    // Declared first because the two paths below are initialised from it. Its destruction removes
    // the folder with both databases.
    QTemporaryDir folder;
    QString Fixture = folder.filePath(QStringLiteral("FIXTURE.FDB"));
    QString Large = folder.filePath(QStringLiteral("LARGE.FDB"));

    // Runs on the first use of the fixture, outside the timed parts, and leaves both databases
    // closed: the connection is local and ends with the constructor.
    UploadCatalogues()
    {
        const QString source = FixtureTemplateFolder() + QStringLiteral("/BRGLOBAL.FDB");
        QFile::copy(source, Fixture);
        QFile::copy(source, Large);
        // A copy takes over the permissions of its source, so a read-only template would give
        // databases that cannot be written.
        QFile::setPermissions(Fixture, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(Large, QFile::ReadOwner | QFile::WriteOwner);
        FbConnection large;
        large.SetDatabaseName(Large);
        large.SetUserName(BenchUser);
        FbTransaction &t = large.DefaultTransaction();
        FbStatement insert(t, QStringLiteral("insert into goods (id, pid, mat_name, articul, params, mat_expr, img) "
                                             "values (?, 1, ?, ?, 'Q=[Q]*2,W=[W]', '[W]*[H]', ?)"));
        // One object in ten carries these 2,048 bytes, which makes 5,000 pictures or about 10 MB
        // for the upload copy to clear.
        const QByteArray picture(2048, 'p');
        for (int id = 1; id <= LargeGoods; ++id) {
            // The new ids run from 1,000,001 to 1,050,000 and must not meet ids that the template
            // already holds.
            insert.SetParam(0, 1000000 + id);
            insert.SetParam(1, QStringLiteral("объект %1").arg(id));
            insert.SetParam(2, QStringLiteral("A-%1").arg(id));
            insert.SetParam(3, id % 10 == 0 ? QVariant(picture) : QVariant());
            insert.Execute();
        }
        // A backup sees committed rows only, so without this the large catalogue would be measured
        // without its added rows.
        t.Commit();
    }
};

SharedFixture<UploadCatalogues> Catalogues;

// Takes the benchmark's argument: 0 selects the fixture and any other value the large catalogue.
const QString &CatalogueOf(int Large)
{
    return Large ? Catalogues.Get().Large : Catalogues.Get().Fixture;
}

// Gives both benchmarks and PrintRatios the same names, such as "upload copy/fixture", by which a
// copy is paired with its baseline.
std::string UploadKey(const char *Name, int Large)
{
    return std::string(Name) + (Large ? "/50000 goods" : "/fixture");
}

void BM_BackupAndRestore(benchmark::State &state)
{
    const QString &database = CatalogueOf(int(state.range(0)));
    for (auto _ : state) {
        // A new folder for each iteration, made and removed outside the timer, so no run finds the
        // files of the one before.
        QTemporaryDir folder;
        Timed(state, UploadKey("backup and restore", int(state.range(0))).c_str(), [&] {
            FbService service(QString(), BenchUser, QString());
            // The restore reads the backup file just written, so the two calls must stay in this
            // order.
            service.Backup(database, folder.filePath(QStringLiteral("b.fbk")), {});
            service.Restore(folder.filePath(QStringLiteral("b.fbk")), folder.filePath(QStringLiteral("b.fdb")), 8192,
                            FbService::RestoreOption::Replace);
        });
    }
}

void BM_UploadCopy(benchmark::State &state)
{
    const QString &database = CatalogueOf(int(state.range(0)));
    for (auto _ : state) {
        QTemporaryDir folder;
        Timed(state, UploadKey("upload copy", int(state.range(0))).c_str(), [&] {
            // QTemporaryDir gives its path without a closing slash, so one is added here.
            CatalogueDatabaseCopy(QString(), BenchUser, QString()).Make(database, folder.path() + QLatin1Char('/'));
        });
    }
}

BENCHMARK(BM_BackupAndRestore)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UploadCopy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintRatios()
{
    const auto &seconds = TimedSeconds();
    for (const int large : {0, 1}) {
        const auto copy = seconds.find(UploadKey("upload copy", large));
        const auto baseline = seconds.find(UploadKey("backup and restore", large));
        // Each catalogue is judged by itself: if a filter left out one pair, the other is still
        // printed. A baseline of zero is passed over as it would be the divisor.
        if (copy == seconds.end() || baseline == seconds.end() || baseline->second <= 0)
            continue;
        // A copy of 3,000 ms against a baseline of 2,000 ms gives 1.50, which is within the
        // target.
        const double ratio = copy->second / baseline->second;
        std::printf("upload copy of the %s catalogue: %.0f ms, backup and restore alone %.0f ms, ratio %.2f; "
                    "target at most 2: %s\n",
                    large ? "50,000 goods" : "fixture", copy->second * 1000, baseline->second * 1000, ratio,
                    Outcome(ratio <= 2));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!RunBenchmarks(argc, argv))
        return 1;
    PrintRatios();
    // Destroys the fixture and with it the temporary folder before main returns.
    Catalogues.Release();
    return 0;
}
