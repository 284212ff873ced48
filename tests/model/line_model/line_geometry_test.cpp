// Plane geometry of the classic line model: tolerance 1e-5, Y downwards.

#include "line_model_samples.h"

#include "model/line_model/line_geometry.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Near = 1e-9;

} // namespace

TEST(LineGeometry, FloatsEqualHoldsWithin1e5)
{
    const struct {
        double a, b;
        bool equal;
    } cases[] = {
        {1, 1.000005, true},
        {1, 1.00002, false},
        {1, 1.00001, false}, // the double nearest 1.00001 lies above 1 + 1e-5
        {-3, -3.000009, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatsEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(RoundTo1e5(1.000004999), 1.0);
    EXPECT_DOUBLE_EQ(RoundTo1e5(2.0000051), 2.00001);
}

TEST(LineGeometry, LineAngleTurnsWithYDownwards)
{
    const struct {
        LinePoint A1, A2, B1, B2;
        double degrees;
    } cases[] = {
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, -90},
        {{0, 0}, {1, 0}, {0, 0}, {0, -1}, 90},
        {{0, 0}, {1, 0}, {1, 0}, {0, 0}, -180}, // a line and its reverse
        {{0, 0}, {1, 0}, {5, 5}, {6, 5}, 0},
        {{0, 0}, {0, 0}, {0, 0}, {0, 1}, 180}, // no length
        {{0, 0}, {1, 0}, {2, 2}, {2, 2}, 180},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(LineAngle(c.A1, c.A2, c.B1, c.B2), c.degrees, Near) << c.degrees;
}

TEST(LineGeometry, ArcCenterLiesAwayFromTheBulge)
{
    const struct {
        double R, X, Y;
    } cases[] = {
        {1, 1, 0},
        {5, 1, -4.898979485566356},
        {-5, 1, 4.898979485566356},
        {0.5, 1, 0}, // a radius below half the chord: the chord's middle
    };
    for (const auto &c : cases)
        ExpectPoint(ArcCenter({0, 0}, {2, 0}, c.R), c.X, c.Y);
    // The bulge of a positive radius is where SideOfLine is positive.
    EXPECT_GT(SideOfLine({1, 0.5}, {0, 0}, {2, 0}), 0);
}

TEST(LineGeometry, PointAtAngleAgainstTheDirection)
{
    ExpectPoint(PointAtAngle({0, 0}, {10, 0}, 5, Pi, LinePoint{10, 0}), 15, 0);
    ExpectPoint(PointAtAngle({0, 0}, {10, 0}, 5, 0, LinePoint{10, 0}), 5, 0);
    // Without O the point is taken from B; pi/2 goes to the positive side.
    ExpectPoint(PointAtAngle({0, 0}, {10, 0}, 5, Pi / 2), 10, 5);
    // An O at the origin is an O like any other.
    ExpectPoint(PointAtAngle({0, 0}, {10, 0}, 5, Pi, LinePoint{0, 0}), 5, 0);
    // Nothing to measure: O itself.
    ExpectPoint(PointAtAngle({0, 0}, {10, 0}, 0.000001, Pi), 10, 0);
    ExpectPoint(PointAtAngle({3, 3}, {3, 3}, 5, Pi, LinePoint{1, 2}), 1, 2);
    // Coordinates come rounded to 1e-5.
    const LinePoint p = PointAtAngle({0, 0}, {3, 7}, 10, 1);
    EXPECT_DOUBLE_EQ(p.X, RoundTo1e5(p.X));
}

TEST(LineGeometry, JointAngleTakesAnArcByItsTangent)
{
    // The half circle (0,0)->(2,0) bulging to +Y arrives at (2,0) heading -Y.
    EXPECT_NEAR(JointAngle({0, 0}, {2, 0}, 1, {2, 0}, {2, -5}, 0), 0, Near);
    EXPECT_NEAR(JointAngle({0, 0}, {2, 0}, 0, {2, 0}, {2, -5}, 0), 90, Near);
    // A straight line into an arc leaving along its tangent.
    EXPECT_NEAR(JointAngle({2, 5}, {2, 0}, 0, {2, 0}, {0, 0}, 1), 0, Near);
}

TEST(LineGeometry, IntersectionsOfLinesAndSegments)
{
    ExpectPoint(*LineIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}), 5, 0);
    EXPECT_FALSE(LineIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    // The crossing of the lines lies beyond the second segment.
    EXPECT_TRUE(LineIntersection({0, 0}, {10, 0}, {5, 1}, {5, 5}));
    EXPECT_FALSE(SegmentsIntersectionPoint({0, 0}, {10, 0}, {5, 1}, {5, 5}));
    ExpectPoint(*SegmentsIntersectionPoint({0, 0}, {10, 0}, {5, 0}, {5, 5}), 5, 0);
}

TEST(LineGeometry, SegmentOnSegmentSnapsWithin1e5)
{
    const struct {
        LinePoint T1, T2;
        bool on;
    } cases[] = {
        {{2, 0}, {8, 0}, true},
        {{0, 0}, {10, 0}, true},
        {{-0.000005, 0.000005}, {10.000005, 0}, true}, // ends within 1e-5 of S's ends
        {{-0.00002, 0}, {5, 0}, false},
        {{5, 0.00002}, {5, 0.00002}, false},
        {{12, 0}, {12, 0}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SegmentOnSegment(c.T1, c.T2, {0, 0}, {10, 0}), c.on) << c.T1.X << " " << c.T2.X;
    EXPECT_TRUE(SegmentInSegmentBox({2, 0}, {8, 0}, {0, 0}, {10, 0}));
    EXPECT_FALSE(SegmentInSegmentBox({2, 0}, {12, 0}, {0, 0}, {10, 0}));
}

TEST(LineGeometry, LineAndCircle)
{
    const auto both = LineCircleIntersect2P({-5, 0}, {5, 0}, {0, 0}, 2);
    ASSERT_TRUE(both);
    ExpectPoint(both->first, -2, 0);
    ExpectPoint(both->second, 2, 0);
    // Solved for Y when the line is steep.
    const auto steep = LineCircleIntersect2P({1, -5}, {1, 5}, {0, 0}, 2);
    ASSERT_TRUE(steep);
    ExpectPoint(steep->first, 1, -std::sqrt(3.0));
    EXPECT_FALSE(LineCircleIntersect2P({1, 1}, {1, 1}, {0, 0}, 2));
    EXPECT_FALSE(LineCircleIntersect2P({-5, 3}, {5, 3}, {0, 0}, 2));
    ExpectPoint(*NearestLineCircleIntersection({-5, 0}, {5, 0}, {0, 0}, 2, {4, 1}), 2, 0);
    EXPECT_TRUE(PointOnArcSegment({1, 1}, {0, 0}, {2, 0}, 1));
    EXPECT_FALSE(PointOnArcSegment({1, 1.001}, {0, 0}, {2, 0}, 1));
    EXPECT_TRUE(PointOnArcSegment({1, 5 - 4.898979485566356}, {0, 0}, {2, 0}, 5));
    EXPECT_FALSE(PointOnArcSegment({1, 0.5}, {0, 0}, {2, 0}, 0.5)); // no arc has that radius
}

TEST(LineGeometry, ArcWidensTheBoxOnItsBulgingSideOnly)
{
    const struct {
        double R;
        LineBox box;
    } cases[] = {
        // A flat arc grows the box by its sagitta, not by its whole circle.
        {5, {0, 0, 2, 5 - 4.898979485566356}},
        {-5, {0, -(5 - 4.898979485566356), 2, 0}},
        {1, {0, 0, 2, 1}},
        {-1, {0, -1, 2, 0}},
        {0, {0, 0, 2, 0}},
    };
    for (const auto &c : cases) {
        LineBox box{0, 0, 2, 0};
        ExtendBoundsByArc(box, 0, c.R, {0, 0}, {2, 0});
        EXPECT_NEAR(box.MinX, c.box.MinX, Near) << c.R;
        EXPECT_NEAR(box.MinY, c.box.MinY, Near) << c.R;
        EXPECT_NEAR(box.MaxX, c.box.MaxX, Near) << c.R;
        EXPECT_NEAR(box.MaxY, c.box.MaxY, Near) << c.R;
    }
    // The offset pulls the extreme towards the centre.
    LineBox box{0, 0, 2, 0};
    ExtendBoundsByArc(box, 0.25, 1, {0, 0}, {2, 0});
    EXPECT_NEAR(box.MaxY, 0.75, Near);
}

TEST(LineGeometry, ArcAGivesTheFirstPointsAngleFirst)
{
    double AB = 0, AE = 0;
    EXPECT_NEAR(ArcA(0, 0, 2, 0, 1, AB, AE), Pi, Near);
    EXPECT_NEAR(AB, Pi, Near);
    EXPECT_NEAR(AE, 2 * Pi, Near);
    EXPECT_NEAR(ArcA(0, 0, 2, 0, -1, AB, AE), Pi, Near);
    EXPECT_NEAR(AB, Pi, Near);
    EXPECT_NEAR(AE, 0, Near);
    // A quarter of a circle.
    EXPECT_NEAR(ArcA(0, 0, 1, 1, 1, AB, AE), Pi / 2, Near);
}

TEST(LineGeometry, ArcPolylineFollowsTheCircle)
{
    // Half circles of radius 100 between (0,0) and (200,0): their chord runs
    // through the centre.
    for (const double R : {100.0, -100.0}) {
        std::vector<QPoint> points(120);
        points[0] = {0, 0};
        points[1] = {200, 0};
        points[2] = {300, 50};
        int count = 3;
        InsertArcPolyline(points, count, R, 1);
        EXPECT_EQ(count, 102);
        EXPECT_EQ(points[100], QPoint(200, 0));
        EXPECT_EQ(points[101], QPoint(300, 50));
        for (int i = 1; i < 100; ++i) {
            EXPECT_NEAR(std::hypot(points[i].x() - 100, points[i].y()), 100, 1) << i;
            EXPECT_GE(points[i].y() * R, 0) << i; // on the bulging side
            EXPECT_GT(points[i].x(), points[i - 1].x() - 1) << i;
        }
        EXPECT_EQ(points[50], QPoint(100, R > 0 ? 100 : -100));
    }

    // No room for the points: nothing changes.
    std::vector<QPoint> small(50);
    small[1] = {200, 0};
    int smallCount = 2;
    EXPECT_THROW(InsertArcPolyline(small, smallCount, 100, 1), ERangeError);
    EXPECT_EQ(smallCount, 2);
    EXPECT_EQ(small[1], QPoint(200, 0));
}
