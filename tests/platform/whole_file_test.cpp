#include "platform/whole_file.h"

#include "common/test_support.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class WholeFileTest : public testing::Test {
protected:
    QString Path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Only the named files: no new file of a failed write stays behind.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir folder;
};

// A full disk leaves the old file as it was and says which file it could not write.
TEST_F(WholeFileTest, AFullDiskKeepsTheOldFile)
{
    Write(Path("a.txt"), "old content");
    Write(Path("b.txt"), QByteArray(8192, 'b'));
    FullDiskAt full(4096);
    try {
        SaveWholeFile(Path("a.txt"), QByteArray(8192, 'n'));
        FAIL() << "written";
    } catch (const EFileError &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Не удалось записать файл %s}"));
        EXPECT_EQ(error.Arguments(), QStringList{Path("a.txt")});
    }
    EXPECT_THROW(CopyWholeFile(Path("b.txt"), Path("a.txt")), EFileError);
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), QByteArray("old content"));
    EXPECT_EQ(Files(), (QStringList{"a.txt", "b.txt"}));
}

// A writer that fails half-way leaves the old file too.
TEST_F(WholeFileTest, AFailingWriterKeepsTheOldFile)
{
    Write(Path("a.txt"), "old content");
    EXPECT_THROW(SaveWholeFile(Path("a.txt"),
                               [](QIODevice &file) {
                                   file.write("half");
                                   throw EConvertError(QStringLiteral("{Ошибка}"));
                               }),
                 EConvertError);
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), QByteArray("old content"));
    EXPECT_EQ(Files(), QStringList{"a.txt"});
}

// A file is written whole where its folder is; a missing folder raises and
// makes nothing.
TEST_F(WholeFileTest, AFileIsWrittenOnlyInAFolderThatIsThere)
{
    EXPECT_THROW(SaveWholeFile(Path("missing/a.gld"), QByteArray("21\r\n")), EFileError);
    EXPECT_FALSE(QFileInfo::exists(Path("missing/a.gld")));
    SaveWholeFile(Path("a.gld"), QByteArray("21\r\n"));
    EXPECT_EQ(ReadFileBytes(Path("a.gld")), QByteArray("21\r\n"));
    EXPECT_EQ(Files(), QStringList{"a.gld"});
}

// A copy onto the file itself, under any spelling of its path, changes nothing.
TEST_F(WholeFileTest, ACopyOntoItselfKeepsTheFile)
{
    Write(Path("a.txt"), "content");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    for (const QString &target : QStringList{Path("a.txt"), folder.path() + QStringLiteral("/./a.txt"),
                                             folder.path() + QStringLiteral("/sub/../a.txt")}) {
        CopyWholeFile(Path("a.txt"), target);
        EXPECT_EQ(ReadFileBytes(Path("a.txt")), QByteArray("content")) << target.toStdString();
    }
    CopyWholeFile(Path("a.txt"), Path("b.txt"));
    EXPECT_EQ(ReadFileBytes(Path("b.txt")), QByteArray("content"));
    EXPECT_THROW(CopyWholeFile(Path("none.txt"), Path("b.txt")), EFileError);
    EXPECT_EQ(ReadFileBytes(Path("b.txt")), QByteArray("content"));
}

} // namespace
