#include "fb_test_support.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

FbService LocalService()
{
    return FbService(QString(), QStringLiteral("SYSDBA"), QString());
}

} // namespace

TEST(FbService, BackupRestoreValidateAndWriteModeOfARepack)
{
    FbTestFolder folder;
    const QString original = folder.Template();
    {
        auto connection = TestConnection(original);
        FbExecute(connection->DefaultTransaction(), QStringLiteral("insert into all_types (id, u, bb) values (1, ?, ?)"),
                  {QStringLiteral("Окно"), QByteArray(100000, 'x')});
        connection->DefaultTransaction().Commit();
    }
    FbService service = LocalService();
    QStringList log;
    const auto collect = [&log](const QString &line) { log << line; };

    service.Validate(original, FbService::ValidateOption::IgnoreChecksum | FbService::ValidateOption::Mend, collect);

    const QString archive = folder.Path(QStringLiteral("TEST_copy.fdk"));
    service.Backup(original, archive,
                   FbService::BackupOption::IgnoreChecksums | FbService::BackupOption::IgnoreLimbo |
                       FbService::BackupOption::NoGarbageCollection,
                   collect);
    EXPECT_TRUE(QFile::exists(archive));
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
    connection->Close();
    service.SetWriteMode(restored, FbService::WriteMode::Sync);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select mon$forced_writes from mon$database")).toInt(), 1);
}

TEST(FbService, AFileTheServiceCannotOpenFailsWithItsMessage)
{
    FbTestFolder folder;
    const QString missing = folder.Path(QStringLiteral("MISSING.FDB"));
    FbService service = LocalService();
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
