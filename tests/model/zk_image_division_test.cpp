// Contour division, line regions and coordinate marks.

#include "model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

namespace {

// A model with the level 1 lists that a division reads and fills. A test adds contours and lines
// first and then calls Run once.
struct Cut {
    // Image has to stay the first member: the list pointers below are initialised from it in the
    // order of declaration and point into its tree.
    TZkImage Image;
    TXMLItem *Conturs = LevelList(Image, 1, QStringLiteral("Conturs"));
    TXMLItem *Lines = LevelList(Image, 1, QStringLiteral("Lines"));
    TXMLItem *RLines = LevelList(Image, 1, QStringLiteral("RLines"));
    TXMLItem *Regions = LevelList(Image, 1, QStringLiteral("Regions"));
    TXMLItem *Strips = LevelList(Image, 1, QStringLiteral("Strips"));

    // The width goes into both W and WR, because Run has GetLines read W and UpdateConturs read
    // WR. With just one of them set, the two steps would work with different widths.
    TXMLItem *AddLine(double X1, double Y1, double X2, double Y2, double W)
    {
        TXMLItem *line = AddModelLine(Lines, X1, Y1, X2, Y2);
        Image.SetConfigID(line);
        Image.GetConfigRecord(line)->NamedItem(QStringLiteral("W"))->SetAsFloat(W);
        Image.GetConfigRecord(line)->NamedItem(QStringLiteral("WR"))->SetAsFloat(W);
        return line;
    }
    // GetLines must come first, since it fills the RLines that UpdateConturs takes as input. The
    // result is the number of degenerate regions dropped. Without WithStrips a null list is
    // passed, and the strips then stay among the regions.
    int Run(bool WithStrips)
    {
        Image.GetLines(Conturs, Lines, RLines, QStringLiteral("W"), false);
        return Image.UpdateConturs(Conturs, Lines, RLines, Regions, WithStrips ? Strips : nullptr,
                                   QStringLiteral("WR"), true);
    }
};

// Coordinates are compared exactly, which suits the whole numbers used here. The result is the
// index of the first matching vertex, or -1.
int VertexWith(const TXMLItem *Contur, double X, double Y)
{
    for (int i = 0; i < Contur->Count(); ++i) {
        if (Field(Contur->SubItems(i), QStringLiteral("X")) == X
            && Field(Contur->SubItems(i), QStringLiteral("Y")) == Y)
            return i;
    }
    return -1;
}

} // namespace

TEST(ZkImageDivision, VerticalBarCutsTheSquareIntoTwoRegionsAndItsStrip)
{
    Cut cut;
    AddContur(cut.Conturs, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    // The width of 30 is laid off on each side of the axis: the cuts lie at 470 and 530, and the
    // strip between them is 60 wide.
    TXMLItem *line = cut.AddLine(500, 0, 500, 1000, 30);
    EXPECT_EQ(cut.Run(true), 0);
    ASSERT_EQ(cut.Regions->Count(), 2);
    EXPECT_EQ(FindContur(cut.Regions, {0, 0, 470, 1000}), 0);
    EXPECT_EQ(FindContur(cut.Regions, {530, 0, 1000, 1000}), 1);
    ASSERT_EQ(cut.Strips->Count(), 1);
    EXPECT_EQ(FindContur(cut.Strips, {470, 0, 530, 1000}), 0);
    EXPECT_EQ(cut.Strips->SubItems(0)->Text(), QStringLiteral("0"));
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(cut.Regions->SubItems(r)->Count(), 4);

    // The cut edges: (470, 1000) -> (470, 0) in the left region and
    // (530, 0) -> (530, 1000) in the right one, marked with the line.
    const TXMLItem *left = cut.Regions->SubItems(0);
    // An edge's marks sit on the vertex it starts from, so the cut edge (470, 1000) -> (470, 0) is
    // looked up by its upper end.
    const TXMLItem *start = left->SubItems(VertexWith(left, 470, 1000));
    EXPECT_EQ(Field(start, QStringLiteral("LI")), 1);
    EXPECT_EQ(Field(start, QStringLiteral("LIT")), 1);
    EXPECT_EQ(Field(start, QStringLiteral("LI_0")), 1);
    EXPECT_EQ(Field(start, QStringLiteral("VConfigID")), Field(line, QStringLiteral("ConfigID")));
    EXPECT_EQ(left->Text(), QStringLiteral("1"));
    const TXMLItem *right = cut.Regions->SubItems(1);
    EXPECT_EQ(Field(right->SubItems(VertexWith(right, 530, 0)), QStringLiteral("LI")), 1);
    // The vertex (1000, 1000) starts the outer right side, which no line has cut, so its LI reads
    // 0.
    EXPECT_EQ(Field(right->SubItems(VertexWith(right, 1000, 1000)), QStringLiteral("LI")), 0);
}

TEST(ZkImageDivision, WithoutAStripListTheStripStaysARegion)
{
    Cut cut;
    AddContur(cut.Conturs, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    cut.AddLine(500, 0, 500, 1000, 30);
    cut.Run(false);
    ASSERT_EQ(cut.Regions->Count(), 3);
    EXPECT_EQ(FindContur(cut.Regions, {0, 0, 470, 1000}), 0);
    // The strip takes its place between the two halves, so the regions run from left to right.
    EXPECT_EQ(FindContur(cut.Regions, {470, 0, 530, 1000}), 1);
    EXPECT_EQ(FindContur(cut.Regions, {530, 0, 1000, 1000}), 2);
}

TEST(ZkImageDivision, HorizontalChordPutsTheUpperHalfFirst)
{
    Cut cut;
    AddContur(cut.Conturs, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    AddContur(cut.Conturs, {{2000, 1000}, {3000, 1000}, {3000, 0}, {2000, 0}});
    // With width 0 both halves meet at Y 400 and no strip lies between them. The line ends at X
    // 1000, so the second square stays whole and follows the halves of the first.
    cut.AddLine(0, 400, 1000, 400, 0);
    cut.Run(true);
    ASSERT_EQ(cut.Regions->Count(), 3);
    EXPECT_EQ(FindContur(cut.Regions, {0, 400, 1000, 1000}), 0);
    EXPECT_EQ(FindContur(cut.Regions, {0, 0, 1000, 400}), 1);
    EXPECT_EQ(FindContur(cut.Regions, {2000, 0, 3000, 1000}), 2);
}

TEST(ZkImageDivision, DegenerateRegionsAreDroppedAndCountedAndEdgesTidied)
{
    Cut cut;
    // A straight run through (500, 1000), two arc pieces of one circle, a flat contour.
    AddContur(cut.Conturs, {{0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    AddContur(cut.Conturs, {{2000, 1000, 500}, {2500, 1500, 500}, {3000, 1000}, {3000, 0}, {2000, 0}});
    AddContur(cut.Conturs, {{0, 2000}, {500, 2000}, {900, 2000}});
    // The one dropped region is the third contour, whose points all lie at Y 2000 and enclose no
    // area.
    EXPECT_EQ(cut.Run(true), 1);
    ASSERT_EQ(cut.Regions->Count(), 2);
    // Five vertices become four: (500, 1000) lies on the straight top edge and is removed.
    EXPECT_EQ(cut.Regions->SubItems(0)->Count(), 4);
    EXPECT_EQ(cut.Regions->SubItems(1)->Count(), 4);
    // Both arcs lie on the circle of radius 500 around (2500, 1000). They merge into one half
    // circle from (2000, 1000) to (3000, 1000), which keeps the radius and loses the vertex at its
    // apex.
    EXPECT_EQ(Field(cut.Regions->SubItems(1)->SubItems(0), QStringLiteral("R")), 500);
}

TEST(ZkImageDivision, EmptyInputsGiveEmptyResults)
{
    Cut cut;
    EXPECT_EQ(cut.Run(true), 0);
    EXPECT_EQ(cut.Regions->Count(), 0);
    EXPECT_EQ(cut.Strips->Count(), 0);
}

TEST(ZkImageRegions, LineRegionIsTheLastFieldHoldingItsDrawnMiddle)
{
    TZkImage image;
    TXMLItem *fields = LevelList(image, 1, QStringLiteral("Conturs"));
    AddContur(fields, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    AddContur(fields, {{100, 900}, {900, 900}, {900, 100}, {100, 100}});
    TXMLItem *lines = LevelList(image, 3, QStringLiteral("Lines"));
    TXMLItem *inner = AddModelLine(lines, 500, 200, 500, 800);
    TXMLItem *outer = AddModelLine(lines, 50, 200, 50, 800);
    TXMLItem *outside = AddModelLine(lines, 1500, 200, 1500, 800);
    // The middle (500, 500) lies in both fields and the later one wins. The middle of the next
    // line, (50, 500), is only in the first field, and (1500, 500) is in none, which gives -1.
    EXPECT_EQ(image.GetLineNor(inner), 1);
    EXPECT_EQ(image.GetLineNor(outer), 0);
    EXPECT_EQ(image.GetLineNor(outside), -1);
    // The drawn points decide, not the clipped ends.
    inner->NamedItem(QStringLiteral("X1"))->SetAsFloat(50);
    // With both ends at X 50 the middle of the ends would lie in field 0. The Nor of 1 expected
    // below therefore has to come from the drawn points, still at X 500.
    inner->NamedItem(QStringLiteral("X2"))->SetAsFloat(50);
    image.UpdateLineNor(inner);
    EXPECT_EQ(inner->NamedItem(QStringLiteral("Nor"))->AsInteger(), 1);
}

TEST(ZkImageRegions, CoordinateMarksAreDistinctAndAscending)
{
    TZkImage image;
    TXMLItem *conturs = LevelList(image, 0, QStringLiteral("Conturs"));
    TXMLItem *lines = LevelList(image, 0, QStringLiteral("Lines"));
    TXMLItem *xs = LevelList(image, 0, QStringLiteral("XList"));
    TXMLItem *ys = LevelList(image, 0, QStringLiteral("YList"));
    // An arched top: a half circle of radius 500 over (0, 1000) .. (1000, 1000),
    // its right side a hair short of a whole millimetre.
    AddContur(conturs, {{0, 1000, 500}, {999.9997, 1000}, {999.9997, 0}, {0, 0}});
    TXMLItem *line = AddModelLine(lines, 499.6, 0, 499.6, 1000);
    line->NamedItem(QStringLiteral("T"))->SetAsInteger(3);
    image.GetVertexCoors(conturs, lines, xs, ys, 1);
    const auto values = [](const TXMLItem *List) {
        QList<double> out;
        for (int i = 0; i < List->Count(); ++i)
            out.append(Field(List->SubItems(i), QStringLiteral("Value")));
        return out;
    };
    // The contour's vertices and its arc's apex (500, 1500) in whole
    // millimetres, the line's ends as they are.
    EXPECT_EQ(values(xs), (QList<double>{0, 499.6, 500, 1000}));
    EXPECT_EQ(values(ys), (QList<double>{0, 1000, 1500}));
    // The line's mark at Y 1000 met the contour's first: the contour's T stays.
    EXPECT_EQ(Field(ys->SubItems(1), QStringLiteral("T")), 1);
    // The mark at 499.6 comes from the line alone, so it carries the line's T of 3.
    EXPECT_EQ(Field(xs->SubItems(1), QStringLiteral("T")), 3);
}
