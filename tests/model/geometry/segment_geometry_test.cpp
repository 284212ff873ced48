#include "model/geometry/segment_geometry.h"

#include "contur_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

struct PointCase {
    double X1, Y1, X2, Y2, R;
    double X, Y;
};

} // namespace

TEST(SegmentGeometry, SameCoordIncludesTheBound)
{
    EXPECT_TRUE(SameCoord(1.00, 1.01));
    EXPECT_TRUE(SameCoord(-1000.01, -1000.0));
    EXPECT_FALSE(SameCoord(1.00, 1.0101));
    EXPECT_FALSE(SameCoord(0, -0.0101));
}

TEST(SegmentGeometry, ArcCentreLiesOppositeTheBulge)
{
    const PointCase cases[] = {
        {0, 0, 2, 0, 10, 1, -std::sqrt(99.0)},
        {0, 0, 2, 0, -10, 1, std::sqrt(99.0)},
        {0, 0, 2, 0, 0.5, 1, 0}, // radius below half the chord: the chord's middle
        {0, 0, 0, 2, 10, std::sqrt(99.0), 1},
        {3, 3, 3, 3, 5, 3, 3}, // coinciding ends
    };
    for (const auto &c : cases) {
        double CX = NAN;
        double CY = NAN;
        GetArcCenter(c.X1, c.Y1, c.X2, c.Y2, c.R, CX, CY);
        EXPECT_NEAR(CX, c.X, 1e-9) << c.R;
        EXPECT_NEAR(CY, c.Y, 1e-9) << c.R;
    }
}

TEST(SegmentGeometry, MidPointLiesOnTheBulge)
{
    const PointCase cases[] = {
        {0, 0, 2, 0, 0, 1, 0},
        {0, 0, 2, 0, 10, 1, 10 - std::sqrt(99.0)},
        {0, 0, 2, 0, -10, 1, -(10 - std::sqrt(99.0))},
        {0, 0, 2, 0, 1, 1, 1},
        {0, 0, 2, 0, 0.2, 1, 1}, // too small a radius: the half circle over the chord
        {5, 5, 5, 5, 7, 5, 5},
    };
    for (const auto &c : cases) {
        double MX = NAN;
        double MY = NAN;
        GetArcMidPoint(c.X1, c.Y1, c.X2, c.Y2, c.R, MX, MY);
        EXPECT_NEAR(MX, c.X, 1e-9) << c.R;
        EXPECT_NEAR(MY, c.Y, 1e-9) << c.R;
    }
}

TEST(SegmentGeometry, SegmentLengthAndCentralAngle)
{
    EXPECT_NEAR(SegmentLength(0, 0, 3, 4, 0), 5, 1e-12);
    EXPECT_NEAR(SegmentLength(-1, 0, 1, 0, 1), Pi, 1e-12);
    EXPECT_NEAR(SegmentLength(-1, 0, 1, 0, -1), Pi, 1e-12);
    // A quarter circle of radius 100.
    EXPECT_NEAR(SegmentLength(0, 100, 100, 0, 100), 50 * Pi, 1e-9);
    EXPECT_NEAR(ArcCentralAngle(0, 100, 100, 0, -100), Pi / 2, 1e-12);
    // A flat arc keeps its small angle and its length stays the chord's.
    EXPECT_NEAR(ArcCentralAngle(0, 0, 1, 0, 1e9), 1e-9, 1e-15);
    EXPECT_NEAR(SegmentLength(0, 0, 1, 0, 1e9), 1, 1e-9);
    // A radius below half the chord: the half circle over the chord.
    EXPECT_NEAR(SegmentLength(0, 0, 10, 0, 2), 5 * Pi, 1e-9);
    // Coinciding ends have no length, whatever the radius.
    EXPECT_EQ(SegmentLength(7, 7, 7, 7, 50), 0);
    EXPECT_NEAR(ArcCentralAngle(7, 7, 7, 7, 50), Pi, 1e-12);
}

TEST(SegmentGeometry, SegmentDirectionCodes)
{
    const struct {
        double X1, Y1, X2, Y2, R;
        int Code;
    } cases[] = {
        {0, 0, 0, 5, 0, 1},    {0, 5, 0, 0, 0, 3},      {0, 0, 5, 0, 0, 2},
        {5, 0, 0, 0, 0, 4},    {0, 0, 5, 0, 3, 12},     {0, 0, 5, 5, 0, 0},
        {0, 0, 5, 5, -9, 10},  {1, 1, 1, 1, 0, 5},      {0, 0, 0.01, 5, 0, 1},
        {0, 0, 0.02, 5, 0, 0}, {0, 5, 0.005, 5.005, 0, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SegmentDirection(c.X1, c.Y1, c.X2, c.Y2, c.R), c.Code)
            << c.X1 << "," << c.Y1 << " -> " << c.X2 << "," << c.Y2;
}

TEST(SegmentGeometry, DirectionAndTurnAngles)
{
    EXPECT_NEAR(DirectionAngle(1, 0, 0, 0), 0, 1e-12);
    EXPECT_NEAR(DirectionAngle(0, -1, 0, 0), Pi / 2, 1e-12); // clockwise from +X
    EXPECT_NEAR(DirectionAngle(-1, 0, 0, 0), Pi, 1e-12);
    EXPECT_NEAR(DirectionAngle(0, 1, 0, 0), 3 * Pi / 2, 1e-12);
    EXPECT_EQ(DirectionAngle(4, 4, 4, 4), 0);
    EXPECT_LT(DirectionAngle(1, 1e-17, 0, 0), 2 * Pi);

    // East then south is a right turn, east then north a left one.
    EXPECT_NEAR(TurnAngle(0, 0, 1, 0, 1, 0, 1, -1), Pi / 2, 1e-12);
    EXPECT_NEAR(TurnAngle(0, 0, 1, 0, 1, 0, 1, 1), -Pi / 2, 1e-12);
    EXPECT_NEAR(TurnAngle(0, 0, 1, 0, 1, 0, 2, 0), 0, 1e-12);
    EXPECT_NEAR(TurnAngle(0, 0, 1, 0, 1, 0, 0, 0), -Pi, 1e-12); // reversal stays in [-pi, pi)
    // Counter-clockwise direction of a segment against the axis.
    EXPECT_NEAR(TurnAngle(0, 0, 0, 1, 0, 0, 1, 0), Pi / 2, 1e-12);
    // A direction without length cannot turn.
    EXPECT_EQ(TurnAngle(0, 0, 0, 0, 1, 0, 2, 0), Pi);
    EXPECT_EQ(TurnAngle(0, 0, 1, 0, 2, 2, 2, 2), Pi);
}

TEST(SegmentGeometry, PolarPointAgainstTheDirection)
{
    const struct {
        double Dist, Angle;
        bool FromB;
        double X, Y;
    } cases[] = {
        {10, Pi / 2, false, 100, 10},    // left of east
        {10, -Pi / 2, false, 100, -10},  // right
        {10, Pi, false, 110, 0},         // further on
        {10, 0, false, 90, 0},           // back
        {10, Pi / 2, true, 50, 60},      // from B
        {0.005, Pi / 2, true, 50, 50},   // no distance: the base itself
        {-0.01, Pi / 2, false, 100, 0},
    };
    for (const auto &c : cases) {
        double OX = NAN;
        double OY = NAN;
        PolarPoint(0, 0, 100, 0, c.Dist, c.Angle, 50, 50, c.FromB, OX, OY);
        EXPECT_NEAR(OX, c.X, 1e-9) << c.Dist << " " << c.Angle;
        EXPECT_NEAR(OY, c.Y, 1e-9) << c.Dist << " " << c.Angle;
    }
    double OX = NAN;
    double OY = NAN;
    // Going north, the left is west.
    PolarPoint(0, 0, 0, 100, 10, Pi / 2, 0, 0, false, OX, OY);
    EXPECT_NEAR(OX, -10, 1e-9);
    EXPECT_NEAR(OY, 100, 1e-9);
    // No direction: the base.
    PolarPoint(3, 3, 3, 3, 10, Pi / 2, 0, 0, false, OX, OY);
    EXPECT_EQ(OX, 3);
    EXPECT_EQ(OY, 3);
}

// Points 0.005 apart are the same point: each comparison of the kernel that
// the rules call "equal" takes them so, in either coordinate and direction.
TEST(SegmentGeometry, PointsHalfTheToleranceApartAreEqual)
{
    constexpr double Near = 0.005;
    const struct {
        const char *Name;
        double DX, DY;
        int Direction; // vertical and horizontal both: their codes added
    } cases[] = {
        {"east", Near, 0, 3 + 2}, {"west", -Near, 0, 3 + 4},     {"north", 0, Near, 1 + 2},
        {"south", 0, -Near, 3 + 2}, {"diagonal", Near, -Near, 3 + 2},
    };
    for (const auto &c : cases) {
        // PolarPoint: no direction to turn from, so the base itself.
        for (const bool fromB : {false, true}) {
            double OX = NAN;
            double OY = NAN;
            PolarPoint(3, 3, 3 + c.DX, 3 + c.DY, 40, Pi / 2, 50, 50, fromB, OX, OY);
            EXPECT_EQ(OX, fromB ? 50 : 3 + c.DX) << c.Name;
            EXPECT_EQ(OY, fromB ? 50 : 3 + c.DY) << c.Name;
        }
        EXPECT_EQ(SegmentDirection(3, 3, 3 + c.DX, 3 + c.DY, 0), c.Direction) << c.Name;
        // An end of the arc, whichever side of the chord.
        EXPECT_TRUE(PointOnArc(c.DX, c.DY, 0, 0, 2, 0, 10)) << c.Name;
    }
}

TEST(SegmentGeometry, OffsetMovesToTheRight)
{
    double X1 = NAN, Y1 = NAN, X2 = NAN, Y2 = NAN, R = NAN;
    OffsetSegment(0, 1000, 1000, 1000, 0, 60, X1, Y1, X2, Y2, R);
    EXPECT_NEAR(X1, 0, 1e-9);
    EXPECT_NEAR(Y1, 940, 1e-9);
    EXPECT_NEAR(X2, 1000, 1e-9);
    EXPECT_NEAR(Y2, 940, 1e-9);
    EXPECT_EQ(R, 0);

    // An arched top of radius 500 over (0, 0) -> (1000, 0), moved in by 60.
    OffsetSegment(0, 0, 1000, 0, 500, 60, X1, Y1, X2, Y2, R);
    EXPECT_NEAR(X1, 60, 1e-9);
    EXPECT_NEAR(Y1, 0, 1e-9);
    EXPECT_NEAR(X2, 940, 1e-9);
    EXPECT_NEAR(Y2, 0, 1e-9);
    EXPECT_NEAR(R, 440, 1e-12);
    // Bulging the other way, the arc moves away from its centre.
    OffsetSegment(0, 0, 1000, 0, -500, 60, X1, Y1, X2, Y2, R);
    EXPECT_NEAR(X1, -60, 1e-9);
    EXPECT_NEAR(X2, 1060, 1e-9);
    EXPECT_NEAR(R, -560, 1e-12);

    // A segment without length stays where it is.
    OffsetSegment(5, 5, 5, 5, 0, 60, X1, Y1, X2, Y2, R);
    EXPECT_EQ(X1, 5);
    EXPECT_EQ(Y2, 5);
}

TEST(SegmentGeometry, DistancesAndProjections)
{
    EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0, -1), -1);
    EXPECT_NEAR(PointLineDistance(5, 3, 0, 0, 10, 0), 3, 1e-12);
    EXPECT_NEAR(PointLineDistance(5, -3, 0, 0, 10, 0), -3, 1e-12);
    EXPECT_NEAR(PointLineDistance(3, 4, 0, 0, 0, 0), 5, 1e-12);
    EXPECT_NEAR(PointArcDistance(0, 600, -500, 0, 500, 0, 500), 100, 1e-9);

    double FX = NAN;
    double FY = NAN;
    PerpendicularFoot(3, 7, 0, 0, 10, 10, FX, FY);
    EXPECT_NEAR(FX, 5, 1e-12);
    EXPECT_NEAR(FY, 5, 1e-12);
    PerpendicularFoot(3, 7, 2, 2, 2, 2, FX, FY);
    EXPECT_EQ(FX, 2);

    EXPECT_TRUE(ProjectionInSegment(5, 9, 0, 0, 10, 0));
    EXPECT_TRUE(ProjectionInSegment(0, 9, 0, 0, 10, 0)); // right angle at the end counts
    EXPECT_FALSE(ProjectionInSegment(-0.1, 9, 0, 0, 10, 0));
    EXPECT_FALSE(ProjectionInSegment(0, 0, 0, 0, 0.01, 0)); // too short
}

TEST(SegmentGeometry, PointOnArcTakesTheBulgingSide)
{
    // Upper half circle from (-500, 0) to (500, 0).
    EXPECT_TRUE(PointOnArc(0, 500, -500, 0, 500, 0, 500));
    EXPECT_TRUE(PointOnArc(0, 500.01, -500, 0, 500, 0, 500));
    EXPECT_FALSE(PointOnArc(0, 500.02, -500, 0, 500, 0, 500));
    EXPECT_FALSE(PointOnArc(0, -500, -500, 0, 500, 0, 500));
    EXPECT_TRUE(PointOnArc(0, -500, -500, 0, 500, 0, -500));
    EXPECT_TRUE(PointOnArc(500, 0, -500, 0, 500, 0, -500));
    // A minor arc: only the part over the chord.
    EXPECT_TRUE(PointOnArc(0, 1000 - std::sqrt(1000.0 * 1000 - 500 * 500), -500, 0, 500, 0, 1000));
    EXPECT_FALSE(PointOnArc(0, -1000 - std::sqrt(1000.0 * 1000 - 500 * 500), -500, 0, 500, 0, 1000));
}

TEST(SegmentGeometry, BoundsGrowByTheBulge)
{
    double minX = -500, minY = 0, maxX = 500, maxY = 0;
    ExtendBoundsByArc(minX, minY, maxX, maxY, -500, 0, 500, 0, 500, 0);
    EXPECT_NEAR(maxY, 500, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    EXPECT_NEAR(minX, -500, 1e-9);
    // The margin pulls each extreme towards the centre.
    minX = -500, minY = 0, maxX = 500, maxY = 0;
    ExtendBoundsByArc(minX, minY, maxX, maxY, -500, 0, 500, 0, -500, 20);
    EXPECT_NEAR(minY, -480, 1e-9);
    EXPECT_NEAR(minX, -500, 1e-9);
    // Straight segments leave the box alone.
    ExtendBoundsByArc(minX, minY, maxX, maxY, -900, 0, 900, 900, 0, 0);
    EXPECT_NEAR(maxX, 500, 1e-9);
}

TEST(SegmentGeometry, AlignSideTest)
{
    const struct {
        int AT, AM, AP;
        double X, Y;
        bool Result;
    } cases[] = {
        {1, 1, 0, 4, 0, true},  {1, 21, 0, 6, 0, false}, {2, 2, 0, 0, 6, true},
        {2, 22, 0, 0, 4, false}, {1, 3, 0, 6, 0, true},  {1, 23, 0, 5, 0, false},
        {1, 4, 0, 0, 4, true},  {1, 24, 2, 0, 6, false}, {1, 5, 0, 4, 4, false},
        {3, 1, 0, 4, 0, false}, {1, 1, 1, 4, 0, false},  {0, 1, 0, 4, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckAlignPointOFLine(c.X, c.Y, 5, 5, c.AT, c.AM, c.AP), c.Result)
            << c.AT << " " << c.AM << " " << c.AP;
}

TEST(SegmentGeometry, OffsetThereAndBackGivesEveryEdgeBack)
{
    std::mt19937 random(20261212);
    for (const ConturSample &sample : RandomSamples(random, 20)) {
        const ConturPoints &contur = sample.Contur;
        for (std::size_t i = 0; i < contur.size(); ++i) {
            const ConturVertex &a = contur[i];
            const ConturVertex &b = contur[(i + 1) % contur.size()];
            // Stay inside the arc's radius, so the offset arc keeps its side.
            const double limit = a.R == 0 ? 200.0 : std::min(200.0, std::abs(a.R) / 2);
            const double d = Uniform(random, -limit, limit);
            double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, R = 0;
            OffsetSegment(a.X, a.Y, b.X, b.Y, a.R, d, X1, Y1, X2, Y2, R);
            double BX1 = 0, BY1 = 0, BX2 = 0, BY2 = 0, BR = 0;
            OffsetSegment(X1, Y1, X2, Y2, R, -d, BX1, BY1, BX2, BY2, BR);
            EXPECT_TRUE(SameCoord(BX1, a.X) && SameCoord(BY1, a.Y) && SameCoord(BX2, b.X) && SameCoord(BY2, b.Y))
                << sample.Kind << " edge " << i << " offset " << d;
            EXPECT_NEAR(BR, a.R, 0.01) << sample.Kind << " edge " << i;
        }
    }
}
