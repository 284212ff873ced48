/*
 * Checks the file search and the creation of temporary files. The search tests run on a small tree
 * built anew in a temporary folder for each test and compare paths relative to it. The
 * temporary-file tests look at the system's temporary folder, or at one of their own put in its
 * place, to see what is left behind.
 */
#include "foundation/utils/file_helpers.h"

#include "common/test_support.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The tree holds an upper-case extension, a name without extension, a hidden file, two
        // nested levels and a .git folder, one for each rule of the search.
        for (const char *path : {"a.txt", "b.TXT", "c.dat", "noext", ".hidden.txt", "sub/d.txt",
                                 "sub/deeper/e.txt", ".git/f.txt"})
            Touch(QString::fromLatin1(path));
    }
    void Touch(const QString &path)
    {
        const QString full = folder.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList Relative(const QStringList &paths) const
    {
        QStringList result;
        for (const QString &path : paths)
            result.append(QDir(folder.path()).relativeFilePath(path));
        return result;
    }
    QTemporaryDir folder;
};

TEST_F(FileHelpers, FindFiles)
{
    // Expected lists are compared in order. Masks ignore case, "*.*" also takes "noext", and
    // hidden files are found; a recursive search still leaves out .git/f.txt.
    const struct {
        const char *mask;
        bool recurse;
        QStringList expected;
    } cases[] = {
        {"*.txt", false, {".hidden.txt", "a.txt", "b.TXT"}},
        {"*.txt", true, {".hidden.txt", "a.txt", "b.TXT", "sub/d.txt", "sub/deeper/e.txt"}},
        {"*.*", false, {".hidden.txt", "a.txt", "b.TXT", "c.dat", "noext"}},
        {"?.dat", true, {"c.dat"}},
    };
    for (const auto &c : cases) {
        QStringList found;
        FindFiles(found, folder.path(), QString::fromLatin1(c.mask), c.recurse);
        EXPECT_EQ(Relative(found), c.expected) << c.mask << " " << c.recurse;
    }

    // The list starts with an entry to show that results are added to it. An empty or missing
    // folder adds nothing and raises nothing.
    QStringList found{QStringLiteral("kept")};
    FindFiles(found, QString(), QStringLiteral("*.*"), true);
    FindFiles(found, folder.filePath(QStringLiteral("missing")), QStringLiteral("*.*"), true);
    EXPECT_EQ(found, QStringList{QStringLiteral("kept")});
}

TEST(TempFiles, NewTempFileDeletedOnReboot)
{
    const QString a = NewTempFileDeletedOnReboot();
    const QString b = NewTempFileDeletedOnReboot();
    // The names can be told apart because each file already exists, empty, when its path is
    // returned.
    EXPECT_NE(a, b);
    for (const QString &path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("tmp")));
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QFile::remove(path);
    }
}

// A temporary file is handed over only whole: a write the disk refuses, or a
// writer that fails, raises and leaves nothing in the temporary folder.
TEST(TempFiles, NewTempFileWrittenIsWholeOrNone)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Qt takes the temporary folder from TMPDIR on Unix, so what these calls leave behind can be
    // listed without strangers' files.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const auto restore = qScopeGuard([] { qunsetenv("TMPDIR"); });
    const auto files = [&temp] { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden); };

    const QString written = NewTempFileWritten([](QIODevice &File) { File.write(QByteArray(8192, 'w')); });
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(8192, 'w'));
    file.close();
    QFile::remove(written);
    {
        // The limit is half of the 8192 bytes written below, so the write starts and then fails
        // partway.
        FullDiskAt full(4096);
        EXPECT_THROW(NewTempFileWritten([](QIODevice &File) { File.write(QByteArray(8192, 'w')); }), EFileError);
    }
    // The writer's own exception must come through with its type unchanged, although four bytes
    // were already written.
    EXPECT_THROW(NewTempFileWritten([](QIODevice &File) {
                     File.write("half");
                     throw EConvertError(QStringLiteral("{Ошибка}"));
                 }),
                 EConvertError);
    // The good file was removed above, so anything listed here would be left over from the two
    // failures.
    EXPECT_EQ(files(), QStringList());
}

} // namespace
