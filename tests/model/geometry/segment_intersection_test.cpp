/*
 * Checks the intersection routines for straight lines, circles and arcs by hand-computed figures
 * first and by random pairs last. The early tests call the line, circle and arc routines directly.
 * The last two go through Intersect, which packs the output of SegmentsIntersection into a
 * Crossing that can be compared whole. Coordinates come back through output arguments beside a
 * bool, so the tests assert the bool before they read the points. Where a single point is met,
 * both output points are expected to hold it.
 */
#include "model/geometry/segment_intersection.h"

#include "contur_samples.h"
#include "model/geometry/segment_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight piece or an arc between two ends. R = 0 means straight; otherwise its size is the
// radius and its sign picks the side to which the arc bulges.
struct Segment {
    double X1, Y1, X2, Y2, R;
};

// The coordinates start as NAN so that one left unwritten fails a later Near check: comparisons
// with NAN are false.
struct Crossing {
    bool Found = false;
    double X1 = NAN, Y1 = NAN, X2 = NAN, Y2 = NAN;
};

// onA and onB limit the result to points lying on a and on b. With a flag off, that segment stands
// for its whole line or circle.
Crossing Intersect(const Segment &a, const Segment &b, bool onA, bool onB)
{
    Crossing c;
    c.Found = SegmentsIntersection(a.X1, a.Y1, a.X2, a.Y2, a.R, b.X1, b.Y1, b.X2, b.Y2, b.R, onA,
                                   onB, c.X1, c.Y1, c.X2, c.Y2);
    return c;
}

// The tolerance holds for X and Y separately, not for the distance. A NAN on either side gives
// false.
bool Near(double AX, double AY, double BX, double BY)
{
    return std::abs(AX - BX) < 1e-6 && std::abs(AY - BY) < 1e-6;
}

} // namespace

TEST(SegmentIntersection, ParallelLinesMeetOnlyAtASharedEnd)
{
    // The shared end is (5, 5) in each of the four pairings of ends.
    const struct {
        Segment P, Q;
    } cases[] = {
        {{5, 5, 15, 5, 0}, {5, 5, -5, 5, 0}},
        {{5, 5, 15, 5, 0}, {-5, 5, 5, 5, 0}},
        {{-5, 5, 5, 5, 0}, {5, 5, 15, 5, 0}},
        {{-5, 5, 5, 5, 0}, {15, 5, 5, 5, 0}},
        {{5, 5, 15, 5.0001, 0}, {5.01, 5, -5, 5, 0}}, // nearly parallel, end within tolerance
    };
    for (const auto &c : cases) {
        double X = NAN;
        double Y = NAN;
        ASSERT_TRUE(LinesIntersection(c.P.X1, c.P.Y1, c.P.X2, c.P.Y2, c.Q.X1, c.Q.Y1, c.Q.X2, c.Q.Y2,
                                      X, Y));
        // In the last row the two ends lie at 5 and 5.01. Expecting 5 to within 1e-9 means that
        // the first line's own end is reported, not the second's and not a point between them.
        EXPECT_NEAR(X, 5, 1e-9);
        EXPECT_NEAR(Y, 5, 1e-9);
    }
    double X = NAN;
    double Y = NAN;
    EXPECT_FALSE(LinesIntersection(0, 0, 10, 0, 0, 1, 10, 1, X, Y));
    EXPECT_FALSE(LinesIntersection(0, 0, 10, 0, 20, 0, 30, 0, X, Y));
    // Crossing lines are unbounded.
    ASSERT_TRUE(LinesIntersection(0, 0, 1, 1, 0, 10, 10, 0, X, Y));
    // y = x meets x + y = 10 at (5, 5), far past the first line's end (1, 1).
    EXPECT_NEAR(X, 5, 1e-9);
    EXPECT_NEAR(Y, 5, 1e-9);
}

TEST(SegmentIntersection, SegmentsOverlapSnapsToTheEnds)
{
    // The first four arguments are the piece under test, the last four the segment that has to
    // contain it.
    EXPECT_TRUE(SegmentsOverlap(2, 0, 8, 0, 0, 0, 10, 0));
    // An overshoot of 0.01 at either end still snaps; the 0.02 of the next line does not.
    EXPECT_TRUE(SegmentsOverlap(-0.01, 0, 10.01, 0, 0, 0, 10, 0));
    EXPECT_FALSE(SegmentsOverlap(-0.02, 0, 5, 0, 0, 0, 10, 0));
    EXPECT_FALSE(SegmentsOverlap(2, 0.1, 8, 0.1, 0, 0, 10, 0));
    EXPECT_TRUE(SegmentsOverlap(5, 5, 5, 5, 0, 0, 10, 10)); // a point
    // (11, 11) is on the line through the segment but beyond its end, so being collinear is not
    // enough.
    EXPECT_FALSE(SegmentsOverlap(11, 11, 11, 11, 0, 0, 10, 10));
}

TEST(SegmentIntersection, LineAgainstCircle)
{
    double X1 = NAN, Y1 = NAN, X2 = NAN, Y2 = NAN;
    // The first three arguments are A, B and C of Ax + By + C = 0, followed by the centre and the
    // radius. At x = 3 the circle gives y = ±√(25 − 9) = ±4.
    ASSERT_TRUE(LineCircleIntersect(1, 0, -3, 0, 0, 5, X1, Y1, X2, Y2)); // x = 3
    // The sign of Y1 is left open because the order of the two points is not part of the contract
    // tested here.
    EXPECT_TRUE(Near(X1, std::abs(Y1), 3, 4));
    EXPECT_NEAR(Y1, -Y2, 1e-9);
    EXPECT_NEAR(X2, 3, 1e-9);
    ASSERT_TRUE(LineCircleIntersect(0, 1, -5, 0, 0, 5, X1, Y1, X2, Y2)); // tangent y = 5
    EXPECT_TRUE(Near(X1, Y1, 0, 5));
    EXPECT_TRUE(Near(X2, Y2, 0, 5));
    // y = 6 passes outside radius 5. With A and B both zero, as in the next call, there is no line
    // at all.
    EXPECT_FALSE(LineCircleIntersect(0, 1, -6, 0, 0, 5, X1, Y1, X2, Y2));
    EXPECT_FALSE(LineCircleIntersect(0, 0, 1, 0, 0, 5, X1, Y1, X2, Y2));
    // A tangent far from the origin still touches.
    ASSERT_TRUE(LineCircleIntersect(3, 4, -(3 * 10000 + 4 * 20000 + 5 * 700), 10000, 20000, 700, X1,
                                    Y1, X2, Y2));
    // The line lies 5 · 700 / 5 = 700 from the centre, exactly the radius, so it touches at the
    // centre plus 700 · (0.6, 0.8) = (10420, 20560). With terms this large, rounding could turn
    // the touch into a miss if there were no tolerance.
    EXPECT_TRUE(Near(X1, Y1, 10000 + 0.6 * 700, 20000 + 0.8 * 700));
}

TEST(SegmentIntersection, LineAgainstArc)
{
    double X1 = NAN, Y1 = NAN, X2 = NAN, Y2 = NAN;
    // The vertical line x = 0 against the upper half circle of radius 500.
    ASSERT_TRUE(LineArcIntersection(0, -1000, 0, 1000, -500, 0, 500, 0, 500, false, X1, Y1, X2, Y2));
    EXPECT_NEAR(std::abs(Y1), 500, 1e-9);
    EXPECT_NEAR(Y1, -Y2, 1e-9);
    ASSERT_TRUE(LineArcIntersection(0, -1000, 0, 1000, -500, 0, 500, 0, 500, true, X1, Y1, X2, Y2));
    // With the arc restriction on, (0, -500) drops out and the surviving point fills both outputs.
    EXPECT_TRUE(Near(X1, Y1, 0, 500));
    EXPECT_TRUE(Near(X2, Y2, 0, 500));
    // Below the arc's chord only the circle is met.
    EXPECT_FALSE(LineArcIntersection(-1000, -100, 1000, -100, -500, 0, 500, 0, 500, true, X1, Y1, X2, Y2));
    // A line through two coinciding points has no direction.
    EXPECT_FALSE(LineArcIntersection(1, 1, 1, 1.005, -500, 0, 500, 0, 500, false, X1, Y1, X2, Y2));
}

TEST(SegmentIntersection, ArcAgainstArc)
{
    double X1 = NAN, Y1 = NAN, X2 = NAN, Y2 = NAN;
    // Circles of radius 500 centred at (0, 0) and (500, 0) meet at x = 250, where y = ±√(500² −
    // 250²), about ±433.
    const double h = std::sqrt(500.0 * 500 - 250 * 250);
    ASSERT_TRUE(ArcArcIntersection(-500, 0, 500, 0, 500, 0, 0, 1000, 0, 500, false, false, X1, Y1,
                                   X2, Y2));
    EXPECT_TRUE(Near(X1, std::abs(Y1), 250, h));
    EXPECT_NEAR(Y1, -Y2, 1e-9);
    ASSERT_TRUE(ArcArcIntersection(-500, 0, 500, 0, 500, 0, 0, 1000, 0, 500, true, true, X1, Y1, X2,
                                   Y2));
    EXPECT_TRUE(Near(X1, Y1, 250, h));
    EXPECT_TRUE(Near(X2, Y2, 250, h));
    // The lower half of the second circle misses the upper half of the first.
    EXPECT_FALSE(ArcArcIntersection(-500, 0, 500, 0, 500, 0, 0, 1000, 0, -500, true, true, X1, Y1,
                                    X2, Y2));
    // Concentric circles never meet, not even equal ones.
    EXPECT_FALSE(ArcArcIntersection(-500, 0, 500, 0, 500, 500, 0, -500, 0, 500, false, false, X1,
                                    Y1, X2, Y2));
    // Too far apart, and one inside the other.
    EXPECT_FALSE(ArcArcIntersection(-500, 0, 500, 0, 500, 1500, 0, 2500, 0, 500, false, false, X1,
                                    Y1, X2, Y2));
    EXPECT_FALSE(ArcArcIntersection(-500, 0, 500, 0, 500, -10, 0, 10, 0, 10, false, false, X1, Y1,
                                    X2, Y2));
}

TEST(SegmentIntersection, RestrictionsFilterTheCandidates)
{
    const Segment diagonal{0, 0, 1, 1, 0};
    const Segment cross{0, 10, 10, 0, 0};
    // The lines cross at (5, 5): on cross, but past the end of diagonal at (1, 1). Restricting to
    // diagonal as well therefore leaves nothing.
    EXPECT_TRUE(Intersect(diagonal, cross, false, true).Found);
    EXPECT_FALSE(Intersect(diagonal, cross, true, true).Found);
    // A straight segment through an arc: the candidate beyond the segment goes.
    const Segment arc{-500, 0, 500, 0, 500};
    const Segment stub{0, 0, 0, 600, 0};
    const Crossing c = Intersect(arc, stub, false, true);
    ASSERT_TRUE(c.Found);
    EXPECT_TRUE(Near(c.X1, c.Y1, 0, 500));
    EXPECT_TRUE(Near(c.X2, c.Y2, 0, 500));
    // The circle is met at y = ±500, and a segment from 0 to 400 reaches neither point.
    EXPECT_FALSE(Intersect(arc, {0, 0, 0, 400, 0}, false, true).Found);
}

TEST(SegmentIntersection, SymmetricInItsSegments)
{
    // A fixed seed repeats the same pairs on each run, so the round number in a failure message
    // can be traced.
    std::mt19937 random(20240611);
    const auto randomSegment = [&] {
        Segment s{Uniform(random, -1000, 1000), Uniform(random, -1000, 1000),
                  Uniform(random, -1000, 1000), Uniform(random, -1000, 1000), 0};
        if (random() % 2 == 0) {
            const double halfChord = std::hypot(s.X2 - s.X1, s.Y2 - s.Y1) / 2;
            // A factor of at least 1.01 keeps the radius above half the chord; below that no arc
            // could join the ends.
            s.R = halfChord * Uniform(random, 1.01, 3) * (random() % 2 == 0 ? 1 : -1);
        }
        return s;
    };
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const Segment a = randomSegment();
        const Segment b = randomSegment();
        const bool onA = random() % 2 == 0;
        const bool onB = random() % 2 == 0;
        const Crossing ab = Intersect(a, b, onA, onB);
        // The flags change places together with the segments, so both calls pose the same
        // question.
        const Crossing ba = Intersect(b, a, onB, onA);
        ASSERT_EQ(ab.Found, ba.Found) << i;
        if (!ab.Found)
            continue;
        ++found;
        const bool same = Near(ab.X1, ab.Y1, ba.X1, ba.Y1) && Near(ab.X2, ab.Y2, ba.X2, ba.Y2);
        // Swapping the arguments may also swap the two points, which still counts as symmetric.
        const bool swapped = Near(ab.X1, ab.Y1, ba.X2, ba.Y2) && Near(ab.X2, ab.Y2, ba.X1, ba.Y1);
        EXPECT_TRUE(same || swapped) << i;
        // Every reported point lies on each restricted segment.
        for (const auto &[X, Y] : {std::pair{ab.X1, ab.Y1}, std::pair{ab.X2, ab.Y2}}) {
            for (const auto &[s, on] : {std::pair{a, onA}, std::pair{b, onB}}) {
                if (!on)
                    continue;
                if (s.R == 0)
                    EXPECT_TRUE(SegmentsOverlap(X, Y, X, Y, s.X1, s.Y1, s.X2, s.Y2)) << i;
                else
                    EXPECT_TRUE(PointOnArc(X, Y, s.X1, s.Y1, s.X2, s.Y2, s.R)) << i;
            }
        }
    }
    // Keeps the test from passing emptily: the point checks above are skipped in rounds without a
    // crossing.
    EXPECT_GT(found, 500);
}
