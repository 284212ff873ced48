// Offset lines and the model queries.

#include "model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

namespace {

// The square (0, 1000), (1000, 1000), (1000, 0), (0, 0) as level 1's field,
// with lines whose profile record has the width W.
struct SquareWithLines {
    TZkImage Image;
    TXMLItem *Conturs;
    TXMLItem *Lines;
    TXMLItem *Result;

    SquareWithLines()
    {
        Conturs = LevelList(Image, 1, QStringLiteral("Conturs"));
        Lines = LevelList(Image, 1, QStringLiteral("Lines"));
        Result = LevelList(Image, 1, QStringLiteral("Out"));
        AddContur(Conturs, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    }
    // The line needs its ConfigID before its record is fetched, as the width is kept in the record
    // and not in the line. Lines are numbered in the order they are added, and that order decides
    // which bar is clipped by which.
    TXMLItem *AddLine(double X1, double Y1, double X2, double Y2, double W)
    {
        TXMLItem *line = AddModelLine(Lines, X1, Y1, X2, Y2);
        Image.SetConfigID(line);
        Image.GetConfigRecord(line)->NamedItem(QStringLiteral("W"))->SetAsFloat(W);
        return line;
    }
};

// The direction is part of the check, and T has to be 1, the mark of a line's side; the items of
// the contour's edges have T 0.
void ExpectSide(const TXMLItem *Item, double X1, double Y1, double X2, double Y2)
{
    EXPECT_DOUBLE_EQ(Field(Item, QStringLiteral("X1")), X1);
    EXPECT_DOUBLE_EQ(Field(Item, QStringLiteral("Y1")), Y1);
    EXPECT_DOUBLE_EQ(Field(Item, QStringLiteral("X2")), X2);
    EXPECT_DOUBLE_EQ(Field(Item, QStringLiteral("Y2")), Y2);
    EXPECT_EQ(Field(Item, QStringLiteral("T")), 1);
}

} // namespace

TEST(ZkImageLines, NothingGivenGivesNothing)
{
    TZkImage image;
    TXMLItem *out = LevelList(image, 1, QStringLiteral("Out"));
    // Both input lists may be null; the result list then stays empty.
    image.GetLines(nullptr, nullptr, out, QStringLiteral("W"), false);
    EXPECT_EQ(out->Count(), 0);
}

TEST(ZkImageLines, VerticalBarGivesItsTwoSidesClippedAtTheFrame)
{
    SquareWithLines m;
    m.AddLine(500, 0, 500, 1000, 30);
    m.Image.GetLines(m.Conturs, m.Lines, m.Result, QStringLiteral("W"), false);
    // Four contour edges come first, then the two sides of the bar.
    ASSERT_EQ(m.Result->Count(), 6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("T")), 0);
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("INDEX")), i);
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("CINDEX")), 0);
    }
    // Right of the upward direction first, then the left side.
    ExpectSide(m.Result->SubItems(4), 530, 0, 530, 1000);
    ExpectSide(m.Result->SubItems(5), 470, 0, 470, 1000);
    for (int i = 4; i < 6; ++i) {
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("INDEX")), 0);
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("V1")), 2); // the bottom edge
        EXPECT_EQ(Field(m.Result->SubItems(i), QStringLiteral("V2")), 0); // the top edge
    }
    EXPECT_EQ(Field(m.Result->SubItems(2), QStringLiteral("EC")), 1);
}

TEST(ZkImageLines, WriteBackClipsTheLineItselfAndNamesWhatItMeets)
{
    SquareWithLines m;
    // The ends at Y 100 and 900 do not touch the frame; they are carried on to it and become 0 and
    // 1000.
    TXMLItem *line = m.AddLine(500, 100, 500, 900, 30); // drawn short of the frame
    // The last argument turns the write-back on: the clipped ends and what they meet are stored in
    // the line itself as well as in the result.
    m.Image.GetLines(m.Conturs, m.Lines, m.Result, QStringLiteral("W"), true);
    EXPECT_EQ(m.Result->Count(), 6); // the axis itself is not listed
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("Y1")), 0);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("Y2")), 1000);
    EXPECT_EQ(Field(line, QStringLiteral("V1Type")), 4); // the bottom edge runs left
    EXPECT_EQ(Field(line, QStringLiteral("V2Type")), 2); // the top edge runs right
    // T1 and T2 give the kind of item met at each end. Both are 0 here because the line ends at
    // edges of the contour.
    EXPECT_EQ(Field(line, QStringLiteral("T1")), 0);
    EXPECT_EQ(Field(line, QStringLiteral("T2")), 0);
    // The drawn points stay where they were drawn.
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("YN")), 100);
}

TEST(ZkImageLines, LaterBarEndsAtTheNearSideOfAnEarlierBar)
{
    SquareWithLines m;
    m.AddLine(500, 0, 500, 1000, 30);
    // This bar is drawn to the axis of the first one at X 500, but its sides have to stop at X
    // 470, the side facing it.
    m.AddLine(0, 300, 500, 300, 30);
    m.Image.GetLines(m.Conturs, m.Lines, m.Result, QStringLiteral("W"), false);
    // Items 0 to 3 are the edges, 4 and 5 the first bar's sides, 6 and 7 the second's.
    ASSERT_EQ(m.Result->Count(), 8);
    ExpectSide(m.Result->SubItems(6), 0, 270, 470, 270);
    ExpectSide(m.Result->SubItems(7), 0, 330, 470, 330);
    // V2 is the position in the result of the item met at the far end: 5 is the first bar's side
    // at X 470. T2 is 1 since that item belongs to a line.
    EXPECT_EQ(Field(m.Result->SubItems(6), QStringLiteral("V2")), 5);
    EXPECT_EQ(Field(m.Result->SubItems(6), QStringLiteral("T2")), 1);
}

TEST(ZkImageLines, WidthZeroGivesOneItemAndLinesOutsideAreSkipped)
{
    SquareWithLines m;
    m.AddLine(500, 0, 500, 1000, 0);
    TXMLItem *outside = m.AddLine(1500, 0, 1500, 1000, 30);
    m.Image.GetLines(m.Conturs, m.Lines, m.Result, QStringLiteral("W"), true);
    // Four edges and one item on the axis itself, as two sides at distance 0 would coincide. The
    // line at X 1500 adds nothing.
    ASSERT_EQ(m.Result->Count(), 5);
    ExpectSide(m.Result->SubItems(4), 500, 0, 500, 1000);
    // Write-back is on in this call, so the absent V1 shows that the line was passed over and not
    // just left out of the result.
    EXPECT_EQ(outside->IndexOfName(QStringLiteral("V1")), -1); // no write-back
}

TEST(ZkImageLines, AlignedLineDropsTheSideTheAlignmentNames)
{
    SquareWithLines m;
    TXMLItem *line = m.AddLine(500, 0, 500, 1000, 30);
    line->NamedItem(QStringLiteral("AlType"))->SetAsInteger(1);
    line->NamedItem(QStringLiteral("AlPos"))->SetAsInteger(0);
    line->NamedItem(QStringLiteral("AlMode"))->SetAsInteger(1);
    m.Image.GetLines(m.Conturs, m.Lines, m.Result, QStringLiteral("W"), false);
    // The bar would give six items without the alignment; one side is dropped, which leaves five.
    ASSERT_EQ(m.Result->Count(), 5);
    // Only one side stays.
    const double x = Field(m.Result->SubItems(4), QStringLiteral("X1"));
    EXPECT_TRUE(x == 470 || x == 530);
}

TEST(ZkImageQueries, FindRecByIdPrefersVerticesAndStopsOnZero)
{
    TZkImage image;
    TXMLItem *vertex = AddContur(LevelList(image, 1, QStringLiteral("Conturs")), {{0, 0}, {1, 1}})->SubItems(1);
    vertex->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(5);
    TXMLItem *line = AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 0, 0, 1, 1);
    line->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(5);
    TXMLItem *other = AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 0, 0, 1, 1);
    other->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(6);

    // The outputs start with values that no search below returns together, so it shows which of
    // them a call has written.
    TXMLItem *found = other;
    int i1 = 7;
    int i2 = 7;
    // An ID of 0 clears the found item but leaves both indices at 7.
    image.FindRecByID(0, 1, found, i1, i2);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(i1, 7);
    // The ID 5 is on a vertex and on a line, and the vertex is returned. The indices are its
    // contour, 0, and its place in the contour, 1.
    image.FindRecByID(5, 1, found, i1, i2);
    EXPECT_EQ(found, vertex);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 1);
    image.FindRecByID(6, 1, found, i1, i2);
    EXPECT_EQ(found, other);
    // For a line the first index is its position in Lines and the second is -1.
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, -1);
    EXPECT_DOUBLE_EQ(image.CalcAngle(line, 0, QStringLiteral("WR")), 90.0);
}

TEST(ZkImageQueries, MergeSizesRemovesRepeatedChains)
{
    TZkImage image;
    const auto chains = [](TXMLItem *List, std::initializer_list<std::initializer_list<double>> values) {
        for (const auto &chain : values) {
            TXMLItem *item = List->New(QStringLiteral("Chain"));
            for (double v : chain)
                item->New(QStringLiteral("M"))->NamedItem(QStringLiteral("Value"))->SetAsFloat(v);
        }
    };
    // Gives the number of marks in each chain, not the marks themselves.
    const auto values = [](const TXMLItem *List) {
        QList<int> counts;
        for (int i = 0; i < List->Count(); ++i)
            counts.append(List->SubItems(i)->Count());
        return counts;
    };
    TXMLItem *sizes = LevelList(image, 0, QStringLiteral("A"));
    chains(sizes, {{0, 500, 1000}, {0, 500, 1000}, {0, 500, 1000}, {0, 1000}});
    image.MergeSizes(sizes);
    // The three equal chains shrink to one with 3 marks, and the chain {0, 1000} with 2 marks
    // stays.
    EXPECT_EQ(values(sizes), (QList<int>{3, 2}));

    TXMLItem *second = LevelList(image, 0, QStringLiteral("B"));
    chains(second, {{0, 1000}, {0, 400, 1000}, {0, 1000}, {0, 500, 1000}});
    // Chains of the second list that also occur in the first are removed: {0, 1000} twice and {0,
    // 500, 1000} once.
    image.MergeTwoSizes(sizes, second);
    ASSERT_EQ(values(second), (QList<int>{3}));
    // The count of 3 would also fit {0, 500, 1000}, so the middle mark is checked to show that {0,
    // 400, 1000} is the one left.
    EXPECT_DOUBLE_EQ(Field(second->SubItems(0)->SubItems(1), QStringLiteral("Value")), 400);
}
