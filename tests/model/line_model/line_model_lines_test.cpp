// Line records of the classic line model: end flags, special edges, widths,
// edges through a point and the joints of arched profiles.

#include "line_model_samples.h"

#include "model/line_model/line_model.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double Near = 1e-9;

} // namespace

TEST(LineModelLines, EndFlagsTurnLinesRoundWithTheirEndValues)
{
    TLineModel model;
    const struct {
        LineSegment drawn, turned;
    } cases[] = {
        {{{10, 0}, {0, 0}}, {{0, 0}, {10, 0}}},
        {{{0, 10}, {0, 0}}, {{0, 0}, {0, 10}}},
        {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        {{{10, 10}, {0, 0}}, {{10, 10}, {0, 0}}}, // oblique lines keep their way
    };
    for (const auto &c : cases) {
        model.SetLineCount(0);
        const int i = AddLine(model, c.drawn.P1.X, c.drawn.P1.Y, c.drawn.P2.X, c.drawn.P2.Y);
        LineRecord &line = model.Lines(i);
        line.a1 = 1;
        line.a2 = 2;
        line.EndMark1 = 11;
        line.EndMark2 = 22;
        model.UpdateLineEndFlags();
        ExpectPoint(line.End1(), c.turned.P1.X, c.turned.P1.Y);
        ExpectPoint(line.End2(), c.turned.P2.X, c.turned.P2.Y);
        const bool turned = line.X1 != c.drawn.P1.X || line.Y1 != c.drawn.P1.Y;
        EXPECT_EQ(line.a1, turned ? 2 : 1);
        EXPECT_EQ(line.EndMark1, turned ? 22 : 11);
        EXPECT_TRUE(line.r1 && line.r2);
    }
    // An arc is never turned.
    model.SetLineCount(0);
    const int arc = AddLine(model, 10, 0, 0, 0, 20);
    model.UpdateLineEndFlags();
    EXPECT_EQ(model.Lines(arc).X1, 10);
}

TEST(LineModelLines, EndOnAnotherLineIsNotFree)
{
    TLineModel model;
    const int top = AddLine(model, 0, 0, 1000, 0);
    const int right = AddLine(model, 1000, 0, 1000, 500); // shares a corner with top
    const int impost = AddLine(model, 400, 0.000004, 400, 500); // T-joint on top
    const int loose = AddLine(model, 600, 100, 700, 100);
    model.UpdateLineEndFlags();
    EXPECT_TRUE(model.Lines(top).r1 && model.Lines(top).r2);
    EXPECT_TRUE(model.Lines(right).r1 && model.Lines(right).r2);
    EXPECT_FALSE(model.Lines(impost).r1);
    EXPECT_TRUE(model.Lines(impost).r2);
    EXPECT_TRUE(model.Lines(loose).r1 && model.Lines(loose).r2);
    // An end on an arched line lies on its circle: (800,100) is 500 from (500,500).
    const int arch = AddLine(model, 0, 500, 1000, 500, -500);
    const int post = AddLine(model, 800, 100, 900, 50);
    model.UpdateLineEndFlags();
    EXPECT_FALSE(model.Lines(post).r1);
    EXPECT_TRUE(model.Lines(post).r2);
    EXPECT_TRUE(model.Lines(arch).r1);
}

TEST(LineModelLines, SashAndShtulpEndFlags)
{
    TLineModel model;
    const int frame = AddLine(model, 0, 0, 1000, 0);
    const int sash = AddLine(model, 200, 0, 200, 500);
    const int sashTop = AddLine(model, 200, 500, 800, 500);
    const int shtulp = AddLine(model, 500, 500, 500, 1000);
    model.Lines(sash).nastvor = true;
    model.Lines(sashTop).nastvor = true;
    model.Lines(shtulp).shtulp = true;
    model.UpdateLineEndFlags();
    EXPECT_TRUE(model.Lines(sash).s1);  // on the frame
    EXPECT_FALSE(model.Lines(sash).s2); // on the other sash line only
    EXPECT_FALSE(model.Lines(frame).s1); // not a sash line
    EXPECT_FALSE(model.Lines(sashTop).sh1);
    EXPECT_FALSE(model.Lines(shtulp).r1); // a T-joint on the sash's top
    EXPECT_TRUE(model.Lines(shtulp).sh1 && model.Lines(shtulp).sh2); // its own ends
}

TEST(LineModelLines, SpecialEdgesAreTheLeftwardHorizontalContourEdges)
{
    TLineModel model;
    model.SetCConturR(0);
    SetRectRegion(model, 0, 0, 0, 1000, 500);
    model.CollectSpecialEdges();
    ASSERT_EQ(model.SpecialEdgeCount(), 1);
    ExpectPoint(model.SpecialEdges(1).P1, 1000, 500);
    ExpectPoint(model.SpecialEdges(1).P2, 0, 500);
    EXPECT_TRUE(model.SegmentOnSpecialEdge({100, 500}, {200, 500}));

    // More than 100 is refused and the old edges stay.
    std::vector<SampleVertex> teeth;
    for (int k = 0; k <= 101; ++k)
        teeth.insert(teeth.end(), {{20.0 * k + 10, 0}, {20.0 * k, 0}});
    SetRegion(model, 0, teeth);
    EXPECT_THROW(model.CollectSpecialEdges(), ERangeError);
    EXPECT_EQ(model.SpecialEdgeCount(), 1);
}

TEST(LineModelLines, SegmentWidthByTheLinesItLiesOn)
{
    TLineModel model;
    model.SetClassicWidthDefault(1);
    model.SetClassicWidthSpecial(2);
    model.SetClassicWidthLine(3);
    model.SetClassicWidthShtulp(4);
    model.SetCConturR(0);
    SetRectRegion(model, 0, 0, 0, 1000, 500);
    model.CollectSpecialEdges();
    AddLine(model, 0, 0, 1000, 0);
    const int shtulp = AddLine(model, 500, 0, 500, 500);
    model.Lines(shtulp).shtulp = true;
    const int sash = AddLine(model, 0, 250, 1000, 250);
    model.Lines(sash).nastvor = true;
    const struct {
        LineSegment segment;
        double width;
    } cases[] = {
        {{{0, 100}, {0, 200}}, 1},
        {{{100, 500}, {200, 500}}, 2},
        {{{100, 0}, {200, 0}}, 3},
        {{{500, 100}, {500, 200}}, 4},
        {{{100, 250}, {200, 250}}, 1}, // a sash line sets no width
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.SegmentKindValue(c.segment.P1, c.segment.P2), c.width) << c.width;
    EXPECT_TRUE(model.SegmentOnLineOfKind(true, false, 0, {100, 250}, {200, 250}));
    EXPECT_FALSE(model.SegmentOnLineOfKind(false, false, 0, {100, 250}, {200, 250}));
    EXPECT_TRUE(model.PointOnShtulpLine({500, 300}));
    EXPECT_TRUE(model.PointOnPlainLine({300, 0}));
    EXPECT_FALSE(model.PointOnPlainLine({300, 250}));
}

TEST(LineModelLines, EdgeThroughAPoint)
{
    TLineModel model;
    model.SetCConturR(0);
    SetRegion(model, 0, {{0, 500}, {500, 0}, {1000, 500}, {1000, 1000}, {0, 1000}});
    const auto slope = model.FindEdgeThroughPoint({250, 250}, 0, false, 0, {});
    ASSERT_TRUE(slope);
    ExpectPoint(slope->First, 0, 500);
    ExpectPoint(slope->Second, 500, 0);
    // A vertex is no inner point of its edges; a line record nearly through it is found.
    EXPECT_FALSE(model.FindEdgeThroughPoint({500, 0}, 0, false, 0, {}));
    const int line = AddLine(model, 500.0001, -100, 500.0001, 600);
    const auto near = model.FindEdgeThroughPoint({500, 0}, 0, false, 0, {});
    ASSERT_TRUE(near);
    ExpectPoint(near->Second, 500.0001, 600);
    EXPECT_FALSE(model.FindEdgeThroughPoint({500, 0}, line, false, 0, {}));
}

TEST(LineModelLines, EdgeThroughAPointOnAnArc)
{
    // A half-circle arch from (0,500) to (1000,500) over the centre (500,500).
    TLineModel model;
    model.SetCConturR(0);
    SetRegion(model, 0, {{0, 500, -500}, {1000, 500}, {1000, 1000}, {0, 1000}});
    EXPECT_FALSE(model.FindEdgeThroughPoint({500, 0}, 0, false, 0, {}));
    const auto top = model.FindEdgeThroughPoint({500, 0}, 0, true, 0, {});
    ASSERT_TRUE(top);
    ExpectPoint(top->First, 500, 0);
    EXPECT_NEAR(top->Third.Y, 0, 1e-5); // along the tangent, level at the top
    EXPECT_NEAR(std::abs(top->Third.X - 500), 10, 1e-5);
    // Offset to the radius 400 (offsets go to the right of the arc's way),
    // then met by the segment from the top straight down.
    const auto inner = model.FindEdgeThroughPoint({500, 0}, 0, true, -100, {500, 500});
    ASSERT_TRUE(inner);
    ExpectPoint(inner->First, 500, 100, 1e-6);
}

TEST(LineModelLines, ArcJointsOfEqualProfiles)
{
    // The left jamb runs up to the springing point (0,500) of a half-circle
    // arch; both profiles are 60 mm wide, so the jamb's inner line meets the
    // arch's inner circle at the springing height.
    TLineModel model;
    const ArcJoint left = model.CalcArcJointPoint({0, 1000}, {0, 500}, {1000, 500}, -500, 60, 60);
    ExpectPoint(left.Center, 500, 500);
    ExpectPoint(left.Candidate, 60, 500, 1e-5);
    EXPECT_NEAR(left.Angle, std::numbers::pi / 2, 1e-6);
    ExpectPoint(left.Point, 0, 440, 1e-5);
    // The right jamb leaves the arch at (1000,500): the mirror.
    const ArcJoint right = model.CalcArcJointPointRev({0, 500}, {1000, 500}, {1000, 1000}, -500, 60, 60);
    ExpectPoint(right.Candidate, 940, 500, 1e-5);
    ExpectPoint(right.Point, 1000, 440, 1e-5);
    // Widths are millimetres: at DrawScale 2 they are half as many units.
    model.SetDrawScale(2);
    ExpectPoint(model.CalcArcJointPoint({0, 1000}, {0, 500}, {1000, 500}, -500, 60, 60).Candidate, 30, 500, 1e-5);
}
