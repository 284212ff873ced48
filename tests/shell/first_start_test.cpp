/*
 * Checks that PrepareFirstStart fills an empty folder and returns true, and returns false without
 * making files when the folder already holds some or all of the databases.
 */
#include "shell/first_start.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FirstStart, AnEmptyDataFolderGetsTheInstalledDatabasesAndAPartialOneNothing)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/"));
    ASSERT_TRUE(PrepareFirstStart(folder, QStringLiteral("SYSDBA"), QStringLiteral("plinthode")));
    EXPECT_TRUE(MissingBaseFiles(folder).isEmpty());
    // Once there, nothing is made again.
    EXPECT_FALSE(PrepareFirstStart(folder, QStringLiteral("SYSDBA"), QStringLiteral("plinthode")));

    // With one database gone the folder is partial, and the file must still be listed as missing
    // after the call.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("BRPRICES.FDB"))));
    EXPECT_FALSE(PrepareFirstStart(folder, QStringLiteral("SYSDBA"), QStringLiteral("plinthode")));
    EXPECT_EQ(MissingBaseFiles(folder), QStringList{QStringLiteral("BRPRICES.FDB")});
}
