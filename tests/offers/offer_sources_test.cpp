#include "offers/exchange/offer_sources.h"

#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Write(const QString &Path, const QByteArray &Bytes)
{
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return Path;
}

} // namespace

TEST(OfferSourcesTest, ALoadedFileIsArchivedByDayAndTheFirstCopyOfADayStays)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive"));
    const QDate day(2024, 3, 7);
    const QString copy = archive + QStringLiteral("/2024.03/07/order.bxo");

    ArchiveOfferFile(Write(dir.filePath(QStringLiteral("order.bxo")), "first"), archive + QStringLiteral("\\/"), false, day);
    EXPECT_EQ(ReadFileBytes(copy), QByteArrayLiteral("first"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("order.bxo")))) << "kept unless deleting is on";

    ArchiveOfferFile(Write(dir.filePath(QStringLiteral("order.bxo")), "second"), archive, true, day);
    EXPECT_EQ(ReadFileBytes(copy), QByteArrayLiteral("first"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("order.bxo"))));
}

TEST(OfferSourcesTest, WithoutArchiveFolderOnlyTheDeletionApplies)
{
    QTemporaryDir dir;
    const QString file = Write(dir.filePath(QStringLiteral("a.bro")), "x");
    ArchiveOfferFile(file, QString(), false, QDate(2024, 1, 1));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    ArchiveOfferFile(file, QString(), true, QDate(2024, 1, 1));
    EXPECT_FALSE(QFile::exists(file));
    // a file that is gone already is no failure
    ArchiveOfferFile(file, dir.filePath(QStringLiteral("archive")), true, QDate(2024, 1, 1));
    EXPECT_EQ(TrimmedSaveDir(QStringLiteral("C:\\Arch\\\\")), QStringLiteral("C:\\Arch"));
}

// An archive that fails keeps the file where it was, whatever the deletion
// setting says, and tells why.
TEST(OfferSourcesTest, AFileWhoseArchiveFailsStaysWithTheReason)
{
    QTemporaryDir dir;
    const QString file = Write(dir.filePath(QStringLiteral("order.bxo")), "x");
    // a plain file where the archive folder should be
    const QString blocked = Write(dir.filePath(QStringLiteral("archive")), "not a folder");
    const QString failure = ArchiveOfferFile(file, blocked, true, QDate(2024, 3, 7));
    EXPECT_TRUE(failure.contains(blocked)) << failure.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(ArchiveOfferFile(file, dir.filePath(QStringLiteral("good")), true, QDate(2024, 3, 7)).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}
