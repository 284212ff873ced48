/*
 * Covers the cache that moves data-set rows out to temporary files and back. One shared XML
 * document, reached through OptimisationCacheDoc, names the files, and
 * DeleteOptimisationCacheFiles removes them and empties it. That document outlives a test, so both
 * tests finish by clearing it.
 */
#include "report_test_support.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "reports/optimisation_cache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OptimisationCache, TheEndOfWorkDeletesEveryNamedFile)
{
    QTemporaryDir dir;
    const QString step = dir.filePath(QStringLiteral("cuts_1.tmp"));
    const QString history = dir.filePath(QStringLiteral("history_1.tmp"));
    const QString kept = dir.filePath(QStringLiteral("kept.tmp"));
    for (const QString &file : {step, history, kept})
        WriteFile(file, QByteArray("x"));
    TXMLItem *root = OptimisationCacheDoc().Root();
    // A file counts as named under an item called FileName or filename, at either depth used here.
    // The path under Other is plain text, so that file must survive.
    root->NamedItem(QStringLiteral("cuts_1"))->NamedItem(QStringLiteral("FileName"))->SetText(step);
    root->NamedItem(QStringLiteral("History_1"))->NamedItem(QStringLiteral("Step"))->NamedItem(QStringLiteral("filename"))->SetText(history);
    root->NamedItem(QStringLiteral("Other"))->SetText(kept);

    DeleteOptimisationCacheFiles();
    EXPECT_FALSE(QFile::exists(step));
    EXPECT_FALSE(QFile::exists(history));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(OptimisationCacheDoc().Root()->SubItemCount(), 0);
}

// A snapshot the disk takes only in part is never recorded: the save raises,
// the data set keeps its rows, and a later save and load give them back whole.
TEST(OptimisationCache, ASnapshotTheDiskCutsShortKeepsItsRows)
{
    DataSet panes;
    panes.SetName(QStringLiteral("panes"));
    panes.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    panes.FieldDefs().Add(QStringLiteral("NOTE"), FieldType::WideMemo);
    panes.CreateDataSet();
    // 6000 Cyrillic letters take 12000 bytes in UTF-8 or UTF-16, well over the 4096 given to
    // FullDiskAt.
    const QString note(6000, u'п');
    panes.Append();
    panes.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    panes.FieldByName(QStringLiteral("NOTE"))->SetAsString(note);
    panes.Post();
    {
        // The block limits the lifetime of this object, so the second save runs without it.
        FullDiskAt full(4096);
        EXPECT_THROW(SaveDataSetToCacheFile(panes, 1), EFileError);
    }
    EXPECT_EQ(panes.RecordCount(), 1);
    // The entry is named from the data set and the number, here panes_1; -1 means not found.
    EXPECT_EQ(OptimisationCacheDoc().Root()->IndexOfName(QStringLiteral("panes_1")), -1);

    SaveDataSetToCacheFile(panes, 1);
    // A successful save empties the data set, so the row counted after loading came from the file.
    EXPECT_EQ(panes.RecordCount(), 0);
    LoadDataSetFromCacheFile(panes, 1);
    ASSERT_EQ(panes.RecordCount(), 1);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("NOTE"))->AsString(), note);
    DeleteOptimisationCacheFiles();
}

} // namespace
