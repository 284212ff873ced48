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

// A file loaded twice is archived once; another file of the same name
// loaded that day is kept beside the first before its source is deleted.
TEST(OfferSourcesTest, ALoadedFileIsArchivedByDayAndAnotherOfTheSameNameIsKeptBesideIt)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive"));
    const QDate day(2024, 3, 7);
    const QString source = dir.filePath(QStringLiteral("order.bxo"));
    const QString dayFolder = archive + QStringLiteral("/2024.03/07/");

    ArchiveOfferFile(Write(source, "first"), archive + QStringLiteral("\\/"), false, day);
    EXPECT_EQ(ReadFileBytes(dayFolder + QStringLiteral("order.bxo")), QByteArrayLiteral("first"));
    EXPECT_TRUE(QFile::exists(source)) << "kept unless deleting is on";

    for (const QByteArray &content : {QByteArrayLiteral("first"), QByteArrayLiteral("second"),
                                      QByteArrayLiteral("second"), QByteArrayLiteral("third")}) {
        EXPECT_TRUE(ArchiveOfferFile(Write(source, content), archive, true, day).isEmpty());
        EXPECT_FALSE(QFile::exists(source));
    }
    EXPECT_EQ(QDir(dayFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("order (2).bxo"), QStringLiteral("order (3).bxo"), QStringLiteral("order.bxo")}));
    EXPECT_EQ(ReadFileBytes(dayFolder + QStringLiteral("order.bxo")), QByteArrayLiteral("first"));
    EXPECT_EQ(ReadFileBytes(dayFolder + QStringLiteral("order (2).bxo")), QByteArrayLiteral("second"));
    EXPECT_EQ(ReadFileBytes(dayFolder + QStringLiteral("order (3).bxo")), QByteArrayLiteral("third"));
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
