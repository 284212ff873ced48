// Line upkeep of the graphic model: a drawn line is squared onto whole
// millimetres and its copy for the level pipeline refreshed.

#include "model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

TEST(ZkImageLineUpkeep, NearlyAxisParallelLinesBecomeExactOnWholeMillimetres)
{
    // In the first two cases the ends differ by 0.008 across the axis and both round to the same
    // whole number. The tie 100.5 goes to the even 100, where rounding away from zero would give
    // 101. A set alignment, a radius or a slanted direction leaves the ends as they are.
    const struct {
        const char *name;
        int alType;
        double R;
        ModelPoint from, to;
        ModelPoint expectedFrom, expectedTo;
    } cases[] = {
        {"nearly vertical", 0, 0, {100.004, 0}, {99.996, 500}, {100, 0}, {100, 500}},
        {"nearly horizontal", 0, 0, {0, 250.004}, {1000, 249.996}, {0, 250}, {1000, 250}},
        {"halves to even", 0, 0, {0, 100.5}, {1000, 100.5}, {0, 100}, {1000, 100}},
        {"aligned", 2, 0, {100.004, 0}, {99.996, 500}, {100.004, 0}, {99.996, 500}},
        {"aligned 10", 10, 0, {100.004, 0}, {99.996, 500}, {100.004, 0}, {99.996, 500}},
        {"arc", 0, 800, {100.004, 0}, {99.996, 500}, {100.004, 0}, {99.996, 500}},
        {"diagonal", 0, 0, {0.4, 0.4}, {300.6, 400.6}, {0.4, 0.4}, {300.6, 400.6}},
    };
    for (const auto &c : cases) {
        TZkImage image;
        TXMLItem *lines = LevelList(image, 3, QStringLiteral("Lines"));
        AddModelLine(lines, 0, 0, 0, 0); // the line under test is the second
        TXMLItem *line = AddModelLine(lines, c.from.X, c.from.Y, c.to.X, c.to.Y, c.R);
        line->NamedItem(QStringLiteral("AlType"))->SetAsInteger(c.alType);
        // The drawn points start at -1, a value no case expects, so the check fails if they are
        // not refreshed, even where the ends stay unchanged.
        for (const char *copy : {"XN", "YN", "XK", "YK"})
            line->NamedItem(QString::fromLatin1(copy))->SetAsFloat(-1);

        // The arguments are the line's position, 1 for the second line, and the level, 3. The
        // image itself is still at level 0.
        image.UpdateLineXYbyCoors(1, 3);
        const double expected[] = {c.expectedFrom.X, c.expectedFrom.Y, c.expectedTo.X, c.expectedTo.Y};
        const char *ends[] = {"X1", "Y1", "X2", "Y2"};
        const char *copies[] = {"XN", "YN", "XK", "YK"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(Field(line, QString::fromLatin1(ends[i])), expected[i]) << c.name << " " << ends[i];
            EXPECT_DOUBLE_EQ(Field(line, QString::fromLatin1(copies[i])), expected[i]) << c.name << " " << copies[i];
        }
    }
}

TEST(ZkImageLineUpkeep, CurrentLevelWhenNoneIsGiven)
{
    TZkImage image; // at level 0
    TXMLItem *line = AddModelLine(LevelList(image, 0, QStringLiteral("Lines")), 100.004, 0, 99.996, 500);
    // Without a level argument the line must be found in level 0's list. Checking X2 and XK covers
    // both the squaring, 99.996 to 100, and the refreshed copy.
    image.UpdateLineXYbyCoors(0);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("X2")), 100);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("XK")), 100);
}
