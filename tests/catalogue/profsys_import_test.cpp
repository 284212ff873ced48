#include "catalogue/sheets/profsys_import.h"

#include <gtest/gtest.h>

#include <QSet>

// --- the blocks and the system IDs, without an office --------------------------

namespace {

// Column A filled on the rows given (0-based).
ProfSysBlocks BlocksOf(const QSet<int> &FilledRows)
{
    return FindProfSysBlocks([&](int Row) { return FilledRows.contains(Row); });
}

} // namespace

TEST(ProfSysBlocksTest, EachBlockEndsAtItsFirstEmptyRowAndTheNextStartsTwoBelow)
{
    // Systems on rows 3..4, main profiles (names row 6) on 7..8, special
    // profiles on 11, expanders on 14..15; the row between blocks is not read.
    const ProfSysBlocks blocks = BlocksOf({3, 4, 6, 7, 8, 10, 11, 13, 14, 15});
    EXPECT_EQ(blocks.E1, 5);
    EXPECT_EQ(blocks.ProfileNames(), 6);
    EXPECT_EQ(blocks.ProfilesFirst(), 7);
    EXPECT_EQ(blocks.E2, 9);
    EXPECT_EQ(blocks.SpecialsFirst(), 11);
    EXPECT_EQ(blocks.E3, 12);
    EXPECT_EQ(blocks.ExpandersFirst(), 14);
    EXPECT_EQ(blocks.E4, 16);
    EXPECT_EQ(blocks.FirstObjectRow(), 19);
}

TEST(ProfSysBlocksTest, EmptyBlocksEndWhereTheyStart)
{
    // No main profile: the second row after e1 is empty and is e2; the
    // special profiles follow from the second row after it.
    const ProfSysBlocks noProfiles = BlocksOf({3, 5, 7, 8, 10});
    EXPECT_EQ(noProfiles.E1, 4);
    EXPECT_EQ(noProfiles.E2, 6);
    EXPECT_EQ(noProfiles.SpecialsFirst(), 8);
    EXPECT_EQ(noProfiles.E3, 9);
    EXPECT_EQ(noProfiles.E4, 11);

    // A sheet of headers only.
    const ProfSysBlocks empty = BlocksOf({});
    EXPECT_EQ(empty.E1, 3);
    EXPECT_EQ(empty.E2, 5);
    EXPECT_EQ(empty.E3, 7);
    EXPECT_EQ(empty.E4, 9);
    EXPECT_EQ(empty.FirstObjectRow(), 12);
}

TEST(SystemIdMapTest, ListsTranslateToTheNewIDsInTheSheetsOrder)
{
    SystemIdMap map;
    map.Add(QStringLiteral("3"), 101);
    map.Add(QStringLiteral("7"), 102);
    map.Add(QStringLiteral("12"), 103);

    const struct {
        const char *List;
        const char *Translated;
    } cases[] = {
        {"7,3", "101,102"},     // the systems' order, not the list's
        {"3", "101"},
        {"7,3,7", "101,102"},   // each system once
        {"1,2", ""},            // systems not in this sheet drop
        {"5,12", "103"},
        {"1", ""},              // "1" is not "12"
        {"7, 3", "102"},        // an ID after a blank does not match
        {"", ""},
    };
    for (const auto &item : cases)
        EXPECT_EQ(map.Translate(QString::fromLatin1(item.List)), QString::fromLatin1(item.Translated)) << item.List;

    EXPECT_EQ(SystemIdMap().Translate(QStringLiteral("3,7")), QString());
}
