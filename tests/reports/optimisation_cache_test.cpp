#include "report_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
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
    root->NamedItem(QStringLiteral("cuts_1"))->NamedItem(QStringLiteral("FileName"))->SetText(step);
    root->NamedItem(QStringLiteral("History_1"))->NamedItem(QStringLiteral("Step"))->NamedItem(QStringLiteral("filename"))->SetText(history);
    root->NamedItem(QStringLiteral("Other"))->SetText(kept);

    DeleteOptimisationCacheFiles();
    EXPECT_FALSE(QFile::exists(step));
    EXPECT_FALSE(QFile::exists(history));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(OptimisationCacheDoc().Root()->SubItemCount(), 0);
}

} // namespace
