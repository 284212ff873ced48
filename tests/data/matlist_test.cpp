// The growth rule of material lists and other growing arrays, and the
// items of ", "-separated lists.

#include "data/matlist.h"

#include <gtest/gtest.h>

TEST(MatList, ArraysGrowToTheIndexPlus100WhenFewerThan10SpareEntriesRemain)
{
    struct Case {
        int Length;
        int Index;
        int Expected;
    };
    const Case cases[] = {
        {0, 0, 100},    // an empty list gets room for 100 rows
        {100, 90, 100}, // 100 is not below 90 + 10
        {100, 91, 191},
        {191, 200, 300},
        {500, 10, 500}, // it never shrinks
    };
    for (const Case &c : cases) {
        arrayofmatlist rows(size_t(c.Length));
        GrowForIndex(rows, c.Index);
        EXPECT_EQ(int(rows.size()), c.Expected) << c.Length << " " << c.Index;
        EXPECT_EQ(NeedsGrow(c.Length, c.Index), c.Expected != c.Length);
    }
    EXPECT_EQ(GrowSize(91), 191);
}

TEST(MatList, GrownRowsAreEmptyAndEarlierRowsStay)
{
    MaterialList list;
    EXPECT_TRUE(list.IsEmpty());
    list.Last = 0;
    GrowForIndex(list.Rows, list.Last);
    list.Rows[0].prof = QStringLiteral("R60");
    list.Rows[0].qty = 2;
    list.Last = 95;
    GrowForIndex(list.Rows, list.Last);
    ASSERT_EQ(list.Rows.size(), 195u);
    EXPECT_EQ(list.Rows[0].prof, QStringLiteral("R60"));
    EXPECT_EQ(list.Rows[0].qty, 2);
    EXPECT_TRUE(list.Rows[150].prof.isEmpty());
    EXPECT_EQ(list.Rows[150].qty, 0);
    list.Reset();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Rows.size(), 195u);
}

TEST(MatList, CommaListItemTakesTheNthItemOfABlankSeparatedList)
{
    struct Case {
        const char *Text;
        int N;
        const char *Expected;
    };
    const Case cases[] = {
        {"12, 15, 20", 1, "12"},
        {"12, 15, 20", 2, "15"},
        {"12, 15, 20", 3, "20"},
        {"12, 15, 20", 4, ""}, // past the end: empty, no error
        {"12", 1, "12"},
        {"", 1, ""},
        {"12,15", 2, "5"}, // without the blank the first character goes
        {"A1, , C3", 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommaListItem(QString::fromLatin1(c.Text), c.N), QString::fromLatin1(c.Expected))
            << c.Text << " " << c.N;
}
