/*
 * Checks the splitting of an arc, given by two ends and a signed radius, into points at a fixed
 * step in degrees. One group of tests reads the points back from an XML element as a contour and
 * compares them with the arc's centre, radius and ends. The last test covers the variant that
 * inserts rounded screen points into a list and leaves out both ends.
 */
#include "model/geometry/arc_points.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesPerRadian = 180 / std::numbers::pi;

// Starts from an empty element, so the result holds nothing but the points of this one arc.
ConturPoints ArcPoints(double Step, double X1, double Y1, double X2, double Y2, double R)
{
    TXMLItem target;
    AddArcPoints(&target, Step, X1, Y1, X2, Y2, R);
    return ReadContur(&target);
}

} // namespace

TEST(ArcPoints, StepsInDegreesCoverTheWholeArc)
{
    // Count is the sweep divided by the step, plus one: 180 / 10 + 1 = 19 for the half circles and
    // 90 / 10 + 1 = 10 for the quarter. A step of 400 leaves just the two ends. A Bulge of 0
    // switches the side check off.
    const struct {
        const char *Name;
        double X1, Y1, X2, Y2, R;
        double Step;
        std::size_t Count;
        double Bulge; // sign of Y on the way for arcs over the X axis
    } cases[] = {
        {"upper half circle", -500, 0, 500, 0, 500, 10, 19, 1},
        {"lower half circle", -500, 0, 500, 0, -500, 10, 19, -1},
        {"quarter bulging out", 0, 500, 500, 0, 500, 10, 10, 1},
        {"step wider than the arc", -500, 0, 500, 0, 500, 400, 2, 0},
    };
    for (const auto &c : cases) {
        const ConturPoints points = ArcPoints(c.Step, c.X1, c.Y1, c.X2, c.Y2, c.R);
        ASSERT_EQ(points.size(), c.Count) << c.Name;
        EXPECT_TRUE(SameCoord(points.front().X, c.X1) && SameCoord(points.front().Y, c.Y1)) << c.Name;
        EXPECT_TRUE(SameCoord(points.back().X, c.X2) && SameCoord(points.back().Y, c.Y2)) << c.Name;
        double CX = NAN;
        double CY = NAN;
        GetArcCenter(c.X1, c.Y1, c.X2, c.Y2, c.R, CX, CY);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const ConturVertex &p = points[i];
            EXPECT_NEAR(std::hypot(p.X - CX, p.Y - CY), std::abs(c.R), 1e-6) << c.Name;
            EXPECT_GE(p.Y * c.Bulge, -1e-6) << c.Name;
            const ConturVertex &q = points[i - 1];
            // Turns a chord back into its angle: with R = 500 a chord of 87.16 gives 10 degrees.
            const double angle = 2 * std::asin(std::hypot(p.X - q.X, p.Y - q.Y) / 2 / std::abs(c.R));
            // With two points the angle is the whole sweep and says nothing about the step.
            if (c.Count > 2) {
                EXPECT_NEAR(angle * DegreesPerRadian, c.Step, 1e-6) << c.Name << " " << i;
            }
            // Each point lies on the arc itself, not on the rest of its circle.
            EXPECT_TRUE(PointOnArc(p.X, p.Y, c.X1, c.Y1, c.X2, c.Y2, c.R)) << c.Name;
        }
    }
}

TEST(ArcPoints, DegenerateArcs)
{
    // Ends 0.005 apart count as the same place and give a single point.
    EXPECT_EQ(ArcPoints(5, 3, 3, 3.005, 3, 100).size(), 1u);
    // Radius 0 means a straight line, which yields its two ends.
    const ConturPoints straight = ArcPoints(5, 0, 0, 100, 0, 0);
    ASSERT_EQ(straight.size(), 2u);
    EXPECT_EQ(straight[1].X, 100);
    // A radius below half the chord walks the half circle over the chord.
    const ConturPoints half = ArcPoints(45, 0, 0, 100, 0, 10);
    ASSERT_EQ(half.size(), 5u);
    EXPECT_NEAR(half[2].X, 50, 1e-9);
    EXPECT_NEAR(half[2].Y, 50, 1e-9);
    // A step of zero or below could not advance along the arc, so it is refused.
    EXPECT_THROW(ArcPoints(0, 0, 0, 100, 0, 60), ERangeError);
    EXPECT_THROW(ArcPoints(-1, 0, 0, 100, 0, 60), ERangeError);
}

TEST(ArcPoints, AppendsToTheTarget)
{
    TXMLItem target;
    target.New(QStringLiteral("first"));
    AddArcPoints(&target, 90, -500, 0, 500, 0, 500);
    // The existing child stays in front of three points, (-500, 0), (0, 500) and (500, 0), so
    // index 2 is the top.
    ASSERT_EQ(target.SubItemCount(), 4);
    EXPECT_EQ(target.SubItems(0)->Name(), "first");
    EXPECT_NEAR(target.SubItems(2)->NamedItem(QStringLiteral("Y"))->AsFloat(), 500, 1e-9);
}

TEST(ArcPoints, InsertsScreenPointsAtThePosition)
{
    QList<QPointF> points{{-1, -1}, {-2, -2}};
    InsertArcPointsF(points, 1, 0, 500, 500, 0, 500, 2, 2, 10, 1000);
    // A quarter in one-degree steps has 89 inner points. The first becomes x = 9 * 2 + 10 = 28 and
    // y = 1000 - 500 * 2 = 0.
    ASSERT_EQ(points.size(), 2 + 89);
    EXPECT_EQ(points.front(), QPointF(-1, -1));
    EXPECT_EQ(points.back(), QPointF(-2, -2));
    // One degree past (0, 500) about the origin is (8.73, 499.92): (9, 500) in
    // whole millimetres, then scaled, moved and mirrored.
    EXPECT_EQ(points[1], QPointF(28, 0));
    for (qsizetype i = 1; i < points.size() - 1; ++i) {
        EXPECT_EQ(points[i].x(), std::round(points[i].x()));
        EXPECT_EQ(points[i].y(), std::round(points[i].y()));
    }
    // A Y factor of -1 with no scale or offset keeps the millimetres.
    QList<QPointF> plain;
    InsertArcPointsF(plain, 0, -500, 0, 500, 0, 500, -1, 1, 0, 0);
    ASSERT_EQ(plain.size(), 179);
    // Index 89 is the 90-degree point, the top of the arc.
    EXPECT_EQ(plain[89], QPointF(0, 500));

    // The list holds 91 points, so 91 is the last position that accepts an insertion.
    EXPECT_THROW(InsertArcPointsF(points, 92, 0, 500, 500, 0, 500, 1, 1, 0, 0), EListError);
    QList<QPointF> none;
    InsertArcPointsF(none, 0, 0, 0, 100, 0, 0, 1, 1, 0, 0);
    EXPECT_TRUE(none.isEmpty());
}
