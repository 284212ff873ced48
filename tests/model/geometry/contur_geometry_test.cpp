/*
 * Checks the contour functions against shapes whose results can be worked out by hand, and against
 * random samples whose traced outline gives a second value for the area. A contour is a closed
 * ring of vertices in millimetres, with Y upwards; R belongs to the edge from its vertex to the
 * next one, and zero means straight. Samples run clockwise, the direction in which a right turn
 * counts as positive, while areas come back in square metres.
 */
#include "model/geometry/contur_geometry.h"

#include "contur_samples.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

const ConturPoints Square{{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}};

} // namespace

TEST(ConturGeometry, CyclicSubItemWrapsBothWays)
{
    TXMLItem list;
    for (const char *name : {"a", "b", "c"})
        list.New(QString::fromLatin1(name));
    // The index wraps to a non-negative remainder: with three items -4 and -7 both end at 2, which
    // is "c", and 7 ends at 1, which is "b". The plain % of C++ would give -1 for both negative
    // values.
    EXPECT_EQ(CyclicSubItem(&list, -1)->Name(), "c");
    EXPECT_EQ(CyclicSubItem(&list, 3)->Name(), "a");
    EXPECT_EQ(CyclicSubItem(&list, -4)->Name(), "c");
    EXPECT_EQ(CyclicSubItem(&list, 7)->Name(), "b");
    EXPECT_EQ(CyclicSubItem(&list, -7)->Name(), "c");
    TXMLItem empty;
    EXPECT_THROW(CyclicSubItem(&empty, 0), EListError);
}

TEST(ConturGeometry, ReadsVerticesAndLinesWithoutAddingFields)
{
    TXMLItem conturs;
    TXMLItem *contur = AddConturItem(&conturs, {{1.5, 2, 0}, {3, 4, -250}});
    // A third vertex with a lower-case x and neither Y nor R; being named P does not keep it from
    // being read.
    contur->New(QStringLiteral("P"))->New(QStringLiteral("x"))->SetText(QStringLiteral("9"));
    const ConturPoints points = ReadContur(contur);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].X, 1.5);
    EXPECT_EQ(points[1].R, -250);
    EXPECT_EQ(points[2].X, 9); // names ignore case; a missing field reads as 0
    EXPECT_EQ(points[2].Y, 0);
    // Still one field after the read: looking up the missing Y and R must not create them.
    EXPECT_EQ(contur->SubItems(2)->SubItemCount(), 1);

    TXMLItem lines;
    // Radius 1 over a chord of 2 is a half circle, so its middle is (1, 1). Direction 12 is 2 for
    // east plus 10 for an arc.
    const TXMLItem *line = AddLineItem(&lines, 0, 0, 2, 0, 1);
    double MX = NAN;
    double MY = NAN;
    GetLineMidPoint(line, MX, MY);
    EXPECT_NEAR(MX, 1, 1e-12);
    EXPECT_NEAR(MY, 1, 1e-12);
    EXPECT_EQ(LineDirection(line), 12);
}

TEST(ConturGeometry, BoundsTakeArcBulgesAndCanGather)
{
    const ConturSample arch = ArchSample(0, 0, 1000, 800, 500, false);
    double minX = NAN, minY = NAN, maxX = NAN, maxY = NAN;
    // With the last argument false the NaN start values must not reach the result. The arc's
    // centre lies on the top edge, so the highest point is 800 + 500 = 1300.
    GetConturBounds(arch.Contur, minX, minY, maxX, maxY, false);
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    EXPECT_NEAR(maxX, 1000, 1e-9);
    EXPECT_NEAR(maxY, 1300, 1e-9);

    // Keep widens the box of the contours before, away from the origin too.
    const ConturSample right = RectangleSample(2000, 500, 400, 400);
    GetConturBounds(right.Contur, minX, minY, maxX, maxY, true);
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(maxX, 2400, 1e-9);
    EXPECT_NEAR(maxY, 1300, 1e-9);
    GetConturBounds(RectangleSample(100, 100, 50, 50).Contur, minX, minY, maxX, maxY, false);
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxY, 150);

    GetConturBounds(ConturPoints{}, minX, minY, maxX, maxY, false);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 0);
}

TEST(ConturGeometry, AreaOfSquareAndBox)
{
    TXMLItem conturs;
    const TXMLItem *square = AddConturItem(&conturs, Square);
    EXPECT_NEAR(ConturArea(square, false), 1.0, 1e-12);
    EXPECT_NEAR(ConturArea(square, true), 1.0, 1e-12);
    EXPECT_NEAR(ConturPerimeter(square), 4000, 1e-9);
    EXPECT_EQ(ConturArea(ConturPoints{}, false), 0);
}

TEST(ConturGeometry, AreaCountsConcaveCornersAndArcsBySide)
{
    // An L of 1000 x 1000 without its 500 x 500 upper right quarter.
    const ConturSample l = LShapeSample(0, 0, 1000, 1000, 500, 500);
    EXPECT_NEAR(ConturArea(l.Contur, false), 0.75, 1e-12);
    EXPECT_NEAR(ConturArea(ReverseContur(l.Contur), false), 0.75, 1e-12);
    EXPECT_NEAR(ConturArea(l.Contur, true), 1.0, 1e-12);

    // A half circle on a square adds, the same half circle turned in takes away.
    const double halfDisc = Pi * 500 * 500 / 2 / 1e6;
    const ConturSample out = ArchSample(0, 0, 1000, 1000, 500, false);
    const ConturSample in = ArchSample(0, 0, 1000, 1000, 500, true);
    // halfDisc is about 0.393, so the areas are near 1.393 and 0.607, whichever way the outline
    // runs.
    EXPECT_NEAR(ConturArea(out.Contur, false), 1.0 + halfDisc, 1e-12);
    EXPECT_NEAR(ConturArea(in.Contur, false), 1.0 - halfDisc, 1e-12);
    EXPECT_NEAR(ConturArea(ReverseContur(in.Contur), false), 1.0 - halfDisc, 1e-12);
    EXPECT_NEAR(ConturArea(CircleSample(0, 0, 1000).Contur, false), Pi, 1e-12);
}

TEST(ConturGeometry, AreaMatchesTheTracedOutline)
{
    std::mt19937 random(4101);
    for (const ConturSample &sample : RandomSamples(random, 40)) {
        const double expected = std::abs(ShoelaceArea(sample.Reference)) / 1e6;
        const double area = ConturArea(sample.Contur, false);
        // Arches keep their radius on vertex 1 and circles have two vertices, so this picks out
        // the straight-edged kinds. An arc's reference is made of chords, which costs a circle
        // about 1.3e-7 of its area, hence the wider tolerance.
        if (sample.Contur.size() >= 4 && sample.Contur[1].R == 0)
            EXPECT_NEAR(area, expected, 1e-9 * expected) << sample.Kind; // polygons: exact
        else
            EXPECT_NEAR(area, expected, 1e-5 * expected) << sample.Kind; // traced arcs
        EXPECT_NEAR(ConturArea(ReverseContur(sample.Contur), false), area, 1e-9 * area) << sample.Kind;
    }
}

TEST(ConturGeometry, DegenerateContursStayFinite)
{
    const ConturPoints cases[] = {
        {},
        {{5, 5, 0}},
        {{5, 5, 100}},
        {{0, 0, 0}, {100, 0, 0}},
        {{0, 0, 30}, {100, 0, 30}}, // radius below half the chord: two half circles
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 1000, 200}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}},
    };
    for (const ConturPoints &contur : cases) {
        const double values[] = {ConturArea(contur, false), ConturArea(contur, true),
                                 ConturPerimeter(contur), ConturAngleSum(contur)};
        for (double value : values)
            EXPECT_TRUE(std::isfinite(value)) << contur.size();
        double minX = NAN, minY = NAN, maxX = NAN, maxY = NAN;
        GetConturBounds(contur, minX, minY, maxX, maxY, false);
        // One sum covers all four bounds, since an infinity or NaN in any of them makes it
        // non-finite.
        EXPECT_TRUE(std::isfinite(minX + minY + maxX + maxY)) << contur.size();
    }
    // Half the chord is 50, so that replaces the radius of 30 and the two half circles form a full
    // disc.
    EXPECT_NEAR(ConturArea(ConturPoints{{0, 0, 30}, {100, 0, 30}}, false), Pi * 50 * 50 / 1e6, 1e-12);
    // A repeated vertex adds nothing, even with an arc radius on it.
    EXPECT_NEAR(ConturArea(cases[6], false), 1.0, 1e-12);
    EXPECT_NEAR(ConturPerimeter(cases[6]), 4000, 1e-9);
}

TEST(ConturGeometry, ShapePredicates)
{
    const ConturSample l = LShapeSample(0, 0, 1000, 1000, 500, 500);
    const ConturSample arch = ArchSample(0, 0, 1000, 1000, 800, false);
    const ConturPoints triangle{{0, 0, 0}, {500, 1000, 0}, {1000, 0, 0}};
    const ConturPoints tilted{{0, 500, 0}, {500, 1000, 0}, {1000, 500, 0}, {500, 0, 0}};
    // Turns are signed, right positive. The L has five right turns and one left, so 5 * 90 - 90 =
    // 360 degrees with one non-right angle, while the reversed square's four turns of -90 all
    // count as non-right. The arch keeps right corners because turns follow the chord of its arc,
    // not the tangent. The tilted square has right angles, but its sides are not parallel to the
    // axes.
    const struct {
        const char *Name;
        ConturPoints Contur;
        bool Rectangle, Convex;
        int Arcs, NonRight;
        double AngleSum;
    } cases[] = {
        {"square", Square, true, true, 0, 0, 2 * Pi},
        {"counter-clockwise square", ReverseContur(Square), false, false, 0, 4, -2 * Pi},
        {"L", l.Contur, false, false, 0, 1, 2 * Pi},
        {"arch", arch.Contur, false, true, 1, 0, 2 * Pi},
        {"triangle", triangle, false, true, 0, 3, 2 * Pi},
        {"tilted square", tilted, false, true, 0, 0, 2 * Pi},
        {"empty", {}, true, true, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsConturRectangle(c.Contur), c.Rectangle) << c.Name;
        EXPECT_EQ(IsConturConvex(c.Contur), c.Convex) << c.Name;
        EXPECT_EQ(CountArcEdges(c.Contur), c.Arcs) << c.Name;
        EXPECT_EQ(CountNonRightAngles(c.Contur), c.NonRight) << c.Name;
        EXPECT_NEAR(ConturAngleSum(c.Contur), c.AngleSum, 1e-9) << c.Name;
    }
}

TEST(ConturGeometry, CountLineEndsAtPoint)
{
    TXMLItem lines;
    AddLineItem(&lines, 0, 0, 100, 0, 0);
    // Off by 0.01 in Y, which still counts as the same point.
    AddLineItem(&lines, 100, 0.01, 100, 100, 0);
    AddLineItem(&lines, 100, 0, 100, 0, 0); // both ends there: counted once
    AddLineItem(&lines, 50, 50, 100, 50, 0);
    EXPECT_EQ(CountLineEndsAtPoint(&lines, 100, 0), 3);
    EXPECT_EQ(CountLineEndsAtPoint(&lines, 0, 0), 1);
    EXPECT_EQ(CountLineEndsAtPoint(&lines, 7, 7), 0);
}
