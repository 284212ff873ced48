/*
 * Checks the maintenance jobs done through Firebird's service: validating, backing up, restoring
 * and setting the write mode. Databases are first filled over an ordinary connection, which is
 * closed before the service or the test itself works on the file. The outcome is then judged by
 * the log lines handed to a callback, by the exception raised, and by reading the resulting
 * database or its raw pages. Damage is inflicted on purpose to tell validation that only reads,
 * and refuses, from mending, which goes on.
 */
#include "fb_test_support.h"

#include "common/damaged_database.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

namespace {

FbService LocalService()
{
    return FbService(QString(), QStringLiteral("SYSDBA"), QString());
}

// The test database with pages of rows in ALL_TYPES.
QString FilledDatabase(const FbTestFolder &folder)
{
    const QString database = folder.Template();
    auto connection = TestConnection(database);
    // The loop runs on the server, so 300 rows with ids 0 to 299 take a single call.
    FbExecute(connection->DefaultTransaction(), QStringLiteral(R"(execute block as
        declare i integer = 0;
        begin
          while (i < 300) do begin
            insert into all_types (id, u) values (:i, 'row ' || :i || ' of the table');
            i = i + 1;
          end
        end)"));
    // Committed and closed before the path is returned: callers read, overwrite and damage the
    // file directly, which needs the rows on disk and no attachment left.
    connection->DefaultTransaction().Commit();
    connection->Close();
    return database;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Contents(const QString &file)
{
    QFile source(file);
    return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

} // namespace

TEST(FbService, BackupRestoreValidateAndWriteModeOfARepack)
{
    FbTestFolder folder;
    const QString original = folder.Template();
    {
        // The inner scope ends the attachment before the service gets the file. The 100000 bytes
        // are more than one page of 8192 can hold, so the backup also has to carry a blob spread
        // over several pages.
        auto connection = TestConnection(original);
        FbExecute(connection->DefaultTransaction(), QStringLiteral("insert into all_types (id, u, bb) values (1, ?, ?)"),
                  {QStringLiteral("Окно"), QByteArray(100000, 'x')});
        connection->DefaultTransaction().Commit();
    }
    FbService service = LocalService();
    QStringList log;
    const auto collect = [&log](const QString &line) { log << line; };

    // An intact database goes through mending without an exception.
    service.Validate(original, FbService::ValidateOption::IgnoreChecksum | FbService::ValidateOption::Mend, collect);

    const QString archive = folder.Path(QStringLiteral("TEST_copy.fdk"));
    service.Backup(original, archive,
                   FbService::BackupOption::IgnoreChecksums | FbService::BackupOption::IgnoreLimbo |
                       FbService::BackupOption::NoGarbageCollection,
                   collect);
    EXPECT_TRUE(QFile::exists(archive));
    // The log names the tables as they are backed up, which shows that the lines really reach the
    // callback.
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("ALL_TYPES"))) << log.join(QLatin1Char('\n')).toStdString();

    const QString restored = folder.Path(QStringLiteral("TEST_fix.fdb"));
    log.clear();
    service.Restore(archive, restored, 8192, FbService::RestoreOption::NoValidityCheck, collect);
    EXPECT_FALSE(log.isEmpty());
    // Without Replace an existing file is kept.
    EXPECT_THROW(service.Restore(archive, restored, 8192, {}), EFbError);
    service.Restore(archive, restored, 8192, FbService::RestoreOption::Replace);

    service.SetWriteMode(restored, FbService::WriteMode::Async);
    auto connection = TestConnection(restored);
    FbTransaction &transaction = connection->DefaultTransaction();
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select mon$forced_writes from mon$database")).toInt(), 0);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select u from all_types where id = 1")).toString(),
              QStringLiteral("Окно"));
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select mon$page_size from mon$database")).toInt(), 8192);
    // The write mode is changed with no attachment open. The query after it attaches again by
    // itself and so reads the new setting: 0 for Async before, 1 for Sync now.
    connection->Close();
    service.SetWriteMode(restored, FbService::WriteMode::Sync);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select mon$forced_writes from mon$database")).toInt(), 1);
}

TEST(FbService, AFileTheServiceCannotOpenFailsWithItsMessage)
{
    FbTestFolder folder;
    const QString missing = folder.Path(QStringLiteral("MISSING.FDB"));
    FbService service = LocalService();
    // The restore in the last call reads the archive that the failed backup before it was to
    // write, so it has no usable source. Each call must fail with Firebird's own text; one that
    // does not is recorded and the loop goes on.
    for (const auto &run : std::initializer_list<std::function<void()>>{
             [&] { service.Validate(missing, FbService::ValidateOption::Mend); },
             [&] { service.Backup(missing, folder.Path(QStringLiteral("x.fbk")), {}); },
             [&] { service.Restore(folder.Path(QStringLiteral("x.fbk")), folder.Path(QStringLiteral("y.fdb")), 8192, {}); },
         }) {
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const EFbError &error) {
            EXPECT_FALSE(error.FbMessage().isEmpty());
            EXPECT_TRUE(error.Message().contains(error.FbMessage()));
        }
    }
}

TEST(FbService, ReadOnlyValidationRefusesDamageAndKeepsWhatItFinds)
{
    // The finding is the text expected in the log, and in the error where there is one. Its
    // wording does not decide the outcome: warnings about a record refuse the database, warnings
    // about a page do not.
    const struct {
        const char *name;
        std::optional<DatabaseDamage> damage;
        const char *finding;
        bool refused;
    } cases[] = {
        {"whole", std::nullopt, nullptr, false},
        {"record", DatabaseDamage::RecordBody, "record level errors", true},
        {"record overwritten", DatabaseDamage::RecordOverwritten, "record level warnings", true},
        {"record length", DatabaseDamage::RecordLength, "data page errors", true},
        {"orphan page", DatabaseDamage::OrphanPage, "page warnings", false},
    };
    FbTestFolder folder;
    const QString database = FilledDatabase(folder);
    // Each case starts from these bytes, so the damage of one does not carry over to the next.
    const QByteArray whole = Contents(database);
    FbService service = LocalService();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The scope closes the file, which writes out everything buffered, before the damage
            // is done to it.
            QFile file(database);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(whole) == whole.size());
        }
        if (c.damage) {
            ASSERT_TRUE(DamageDatabase(database, *c.damage));
        }
        // Taken after the damage and compared again after both looks: validation must not have
        // changed these pages.
        const QByteArray pages = PagesPastHeader(database);
        // Read-only: the second look finds the same, even the orphan page a
        // validation that may write would free.
        for (int look = 0; look < 2; ++look) {
            QStringList log;
            try {
                service.Validate(database, FbService::ValidateOption::ReadOnly,
                                 [&log](const QString &line) { log << line; });
                // Reached only when Validate returned normally, just as the check in the last
                // handler is reached only when it refused. Together they cover both outcomes.
                EXPECT_FALSE(c.refused);
            } catch (const EFbError &error) {
                // An EFbError would mean that the call itself failed, which is no verdict on the
                // database. A refusal arrives as an EDatabaseError, with the path in its summary
                // and the finding in its detail.
                ADD_FAILURE() << "a failure of the service: " << error.Message().toStdString();
            } catch (const EDatabaseError &error) {
                EXPECT_TRUE(c.refused);
                EXPECT_TRUE(error.Summary().contains(database)) << error.Summary().toStdString();
                EXPECT_TRUE(error.Detail().contains(QString::fromLatin1(c.finding))) << error.Detail().toStdString();
            }
            const QString text = log.join(QLatin1Char('\n'));
            if (c.finding) {
                EXPECT_TRUE(text.contains(QString::fromLatin1(c.finding))) << text.toStdString();
            } else {
                // A whole database must not log a single line, or callers could not tell it from
                // one with findings.
                EXPECT_EQ(text, QString());
            }
        }
        EXPECT_TRUE(PagesPastHeader(database) == pages);
    }
}

// Mending reports what it found and goes on: a damaged copy can still be
// backed up, which is what mending is for.
TEST(FbService, MendingADamagedDatabaseReportsAndGoesOn)
{
    FbTestFolder folder;
    const QString database = FilledDatabase(folder);
    ASSERT_TRUE(DamageDatabase(database, DatabaseDamage::RecordBody));
    FbService service = LocalService();
    QStringList log;
    // The same damage makes read-only validation raise. Here an exception would fail the test: the
    // finding goes to the log only.
    service.Validate(database, FbService::ValidateOption::Mend, [&log](const QString &line) { log << line; });
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("record level errors"))) << log.join(QLatin1Char('\n')).toStdString();
    // No option to ignore checksums is passed, so the backup relies on what mending did.
    service.Backup(database, folder.Path(QStringLiteral("mended.fbk")), {});
    EXPECT_TRUE(QFile::exists(folder.Path(QStringLiteral("mended.fbk"))));
}
