// The region search of the classic builder over hand-made line drawings.

#include "classic_drawing_fixture.h"

#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_region_lists.h"
#include "designer/classic/classic_regions.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Found by argument lookup in the points' own (global) namespace.
static bool operator==(LinePoint A, LinePoint B)
{
    return A.X == B.X && A.Y == B.Y;
}

static std::ostream &operator<<(std::ostream &Out, LinePoint P)
{
    return Out << "(" << P.X << ", " << P.Y << ")";
}

namespace {

using Points = std::vector<LinePoint>;

void ExpectNear(LinePoint P, LinePoint Q)
{
    EXPECT_NEAR(P.X, Q.X, 1e-9) << P << " " << Q;
    EXPECT_NEAR(P.Y, Q.Y, 1e-9) << P << " " << Q;
}

// Splits a stored ring into lists: R has one entry per vertex, the radius of the edge leaving it,
// while U holds the angles of the vertices between the first and the last. Five vertices give five
// radii and three angles.
RegionLists ListsOf(const ClassicDrawing &Drawing, int Region)
{
    return RegionLists::FromVertices(Drawing.Model.Regions(Region));
}

// The window 0..1000 x 0..500, its top and bottom split at X = 500.
void FrameSplitAtMiddle(ClassicDrawing &Drawing)
{
    // AddOutline joins the last point to the first, so this gives six lines. The extra points at X
    // = 500 are nodes for a dividing line to end on.
    AddOutline(Drawing, {{0, 0}, {500, 0}, {1000, 0}, {1000, 500}, {500, 500}, {0, 500}});
}

// A point of the circle about (500, 500) with radius 500, Degrees
// counter-clockwise on the screen.
LinePoint OnCircle(double Degrees)
{
    const double a = Degrees * std::numbers::pi / 180;
    // Y is subtracted because it grows downwards on the screen: 90 degrees gives (500, 0), the
    // top, apart from rounding.
    return {500 + 500 * std::cos(a), 500 - 500 * std::sin(a)};
}

} // namespace

TEST(FindUgols, RectangleGivesOneClockwiseRightAngledOpening)
{
    ClassicDrawing d;
    AddOutline(d, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
    ASSERT_EQ(d.Search(), 1);
    EXPECT_EQ(d.Vertices(1), Points({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}));
    const RegionLists lists = ListsOf(d, 1);
    EXPECT_EQ(lists.U, std::vector<double>({90, 90, 90}));
    // The parentheses matter: this is five zeros, while braces would make the two values 5 and 0.
    EXPECT_EQ(lists.R, std::vector<double>(5, 0));
    EXPECT_TRUE(d.Marks[1].U90);
    EXPECT_TRUE(d.Model.IsPointInContour(1, {500, 250}));
    EXPECT_TRUE(d.Model.Regions(2).empty()); // the walk around the outside is gone
}

TEST(FindUgols, ImpostGivesLeftOpeningThenRightWithTheJunctionsAsCorners)
{
    ClassicDrawing d;
    FrameSplitAtMiddle(d);
    d.AddLine({500, 0}, {500, 500});
    ASSERT_EQ(d.Search(), 2);
    EXPECT_EQ(d.Vertices(1), Points({{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}}));
    EXPECT_EQ(d.Vertices(2), Points({{500, 0}, {1000, 0}, {1000, 500}, {500, 500}, {500, 0}}));
    EXPECT_EQ(ListsOf(d, 1).U, std::vector<double>({90, 90, 90}));
    EXPECT_EQ(ListsOf(d, 2).U, std::vector<double>({90, 90, 90}));
}

TEST(FindUgols, DrawingsWithoutClosedAreasGiveNoRegionAndKeepTheCount)
{
    // In the first drawing the outer rectangle is closed, yet the line ending at (500, 250) keeps
    // the whole drawing from having a region.
    const std::vector<std::vector<std::pair<LinePoint, LinePoint>>> drawings = {
        // a line ending freely inside the window
        {{{0, 0}, {500, 0}}, {{500, 0}, {1000, 0}}, {{1000, 0}, {1000, 500}}, {{1000, 500}, {0, 500}},
         {{0, 500}, {0, 0}}, {{500, 0}, {500, 250}}},
        // an open corner
        {{{0, 0}, {1000, 0}}, {{1000, 0}, {1000, 500}}},
        {},
    };
    for (const auto &lines : drawings) {
        ClassicDrawing d;
        for (const auto &[p1, p2] : lines)
            d.AddLine(p1, p2);
        EXPECT_EQ(d.Search(), 0) << lines.size() << " lines";
    }
}

TEST(FindUgols, NodesWithinTheToleranceTakeTheFirstNodesCoordinates)
{
    ClassicDrawing d;
    // The top right corner is given twice, 8e-6 and 6e-6 apart.
    d.AddLine({0, 0}, {1000.000008, 0.000006});
    d.AddLine({1000, 0}, {1000, 500});
    d.AddLine({1000, 500}, {0, 500});
    d.AddLine({0, 500}, {0, 0});
    ASSERT_EQ(d.Search(), 1);
    // Five point records stay for four corners, because snapping changes coordinates and merges
    // nothing. They come out by Y and then X, so (1000, 0) precedes the point with Y 0.000006 and
    // passes its values on to it. The end of the first line is changed to match.
    EXPECT_EQ(d.PointValues("X"), std::vector<double>({0, 1000, 1000, 0, 1000}));
    EXPECT_EQ(d.PointValues("Y"), std::vector<double>({0, 0, 0, 500, 500}));
    EXPECT_EQ(d.LineValues("X2")[0], 1000);
    EXPECT_EQ(d.LineValues("Y2")[0], 0);
    EXPECT_EQ(d.Vertices(1).size(), 5u);
}

TEST(FindUgols, ZeroLengthLinesAreDeleted)
{
    ClassicDrawing d;
    AddOutline(d, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
    d.AddLine({1000, 500}, {1000, 500});
    ASSERT_EQ(d.Search(), 1);
    EXPECT_EQ(d.Lines.RecordCount(), 4);
}

TEST(FindUgols, ExactlyCollinearMiddleVertexIsDroppedOthersKept)
{
    // The outline has five points, so its ring has six entries with the first repeated. Dropping
    // the middle one leaves five; a shift of 0.0001 is enough to keep it.
    const struct {
        LinePoint Middle;
        std::size_t Vertices;
    } cases[] = {
        {{100, 300}, 5},        // on the line from (0, 600) to (200, 0)
        {{100, 300.0001}, 6},   // just off it
    };
    for (const auto &c : cases) {
        ClassicDrawing d;
        AddOutline(d, {{0, 600}, c.Middle, {200, 0}, {600, 0}, {600, 600}});
        ASSERT_EQ(d.Search(), 1);
        EXPECT_EQ(d.Vertices(1).size(), c.Vertices) << c.Middle;
        EXPECT_FALSE(d.Marks[1].U90);
    }
}

TEST(FindUgols, StraightEdgeInterruptedByAJunctionOutsideIsOneEdge)
{
    ClassicDrawing d;
    FrameSplitAtMiddle(d);
    // Unlike the free end inside the window in the earlier test, this one doesn't prevent the
    // region. The junction at (500, 0) and the split at (500, 500) both vanish from the ring,
    // since the edge goes straight on there.
    d.AddLine({500, 0}, {500, -100}); // a line outside meets the top edge
    ASSERT_EQ(d.Search(), 1);
    EXPECT_EQ(d.Vertices(1), Points({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}));
    EXPECT_TRUE(d.Marks[1].U90);
}

TEST(FindUgols, TwoQuarterArcsOfOneCircleBecomeOneArc)
{
    // A half disc: the right half of the circle in two quarters, closed by
    // the vertical diameter. Clockwise on the screen the radius is negative.
    ClassicDrawing d;
    d.AddLine({500, 0}, {1000, 500}, -500);
    d.AddLine({1000, 500}, {500, 1000}, -500);
    d.AddLine({500, 1000}, {500, 0});
    ASSERT_EQ(d.Search(), 1);
    EXPECT_EQ(d.Vertices(1), Points({{500, 0}, {500, 1000}, {500, 0}}));
    const RegionLists lists = ListsOf(d, 1);
    // Vertex 0 starts the merged arc and vertex 1 the diameter; the last entry repeats the first.
    EXPECT_EQ(lists.R, std::vector<double>({-500, 0, -500}));
    EXPECT_EQ(lists.U.size(), 1u);
}

TEST(FindUgols, ThreeArcsOfOneCircleBecomeTwoMeetingAtTheMiddle)
{
    // Three arcs of 100 degrees each, clockwise, closed by a chord.
    const LinePoint a = OnCircle(120);
    const LinePoint b = OnCircle(20);
    const LinePoint c = OnCircle(-80);
    const LinePoint e = OnCircle(180);
    ClassicDrawing d;
    d.AddLine(a, b, -500);
    d.AddLine(b, c, -500);
    d.AddLine(c, e, -500);
    d.AddLine(e, a);
    ASSERT_EQ(d.Search(), 1);
    const std::vector<LinePoint> v = d.Vertices(1);
    ASSERT_EQ(v.size(), 4u);
    ExpectNear(v[0], a);
    // The arcs cover 300 degrees together. Ends and radius alone can't tell an arc of more than
    // half a turn from the shorter one, so the result is two arcs of 150 degrees, meeting at 120 -
    // 150 = -30.
    ExpectNear(v[1], OnCircle(-30));
    ExpectNear(v[2], e);
    EXPECT_EQ(ListsOf(d, 1).R, std::vector<double>({-500, -500, 0, -500}));
}

TEST(FindUgols, SecondSearchAppendsOnlyTheAreasInsideSashes)
{
    ClassicDrawing openings;
    FrameSplitAtMiddle(openings);
    openings.AddLine({500, 0}, {500, 500});
    ASSERT_EQ(openings.Search(), 2);

    // A sash line divides the left opening; the search starts after it.
    ClassicDrawing d;
    AddOutline(d, {{0, 0}, {250, 0}, {500, 0}, {1000, 0}, {1000, 500}, {500, 500}, {250, 500}, {0, 500}});
    d.AddLine({500, 0}, {500, 500});
    d.AddLine({250, 0}, {250, 500});
    for (int i : {1, 2})
        d.Model.Regions(i) = openings.Model.Regions(i);
    // This count marks regions 1 and 2 as finished openings, so new areas are numbered from 3. The
    // right opening has no dividing line and isn't listed a second time, which gives 2 + 2 = 4.
    d.Model.SetCContur(2);
    ASSERT_EQ(d.Search(), 4);
    EXPECT_EQ(d.Vertices(1), openings.Vertices(1));
    EXPECT_EQ(d.Vertices(2), openings.Vertices(2));
    EXPECT_EQ(d.Vertices(3), Points({{0, 0}, {250, 0}, {250, 500}, {0, 500}, {0, 0}}));
    EXPECT_EQ(d.Vertices(4), Points({{250, 0}, {500, 0}, {500, 500}, {250, 500}, {250, 0}}));
}

TEST(FindUgols, RefusedDrawingsLeaveTablesAndRegionsAsTheyWere)
{
    // A grid has 2 * Cells * (Cells + 1) lines: 1104 for 23, above the limit of 1000. For 16 there
    // are 544 lines and 256 cells, both below it, so there it is the regions counted during the
    // search that cause the refusal.
    const auto grid = [](ClassicDrawing &d, int Cells) {
        for (int i = 0; i <= Cells; ++i) {
            for (int j = 0; j < Cells; ++j) {
                d.AddLine({j * 100.0, i * 100.0}, {(j + 1) * 100.0, i * 100.0});
                d.AddLine({i * 100.0, j * 100.0}, {i * 100.0, (j + 1) * 100.0});
            }
        }
        // What a search would change: a point to snap, a line to delete.
        d.AddPoint({0.000004, 0});
        d.AddLine({50, 50}, {50, 50});
    };
    const struct {
        int Cells;
        const char *Why;
    } cases[] = {
        {23, "more than 1000 lines"},
        {16, "more than 1000 regions on the way"},
    };
    for (const auto &c : cases) {
        ClassicDrawing d;
        grid(d, c.Cells);
        // Two recognisable points show whether region 1 was cleared or overwritten before the
        // error was thrown.
        d.Model.Regions(1) = {{0, 0, 0, 0}, {7, 7, 0, 0}};
        const std::vector<double> xs = d.PointValues("X");
        const int lines = d.Lines.RecordCount();
        EXPECT_THROW(d.Search(), ERangeError) << c.Why;
        EXPECT_EQ(d.PointValues("X"), xs) << c.Why;
        EXPECT_EQ(d.Lines.RecordCount(), lines) << c.Why;
        EXPECT_EQ(d.Model.CContur(), 0) << c.Why;
        EXPECT_EQ(d.Model.Regions(1).size(), 2u) << c.Why;
    }
}

TEST(FindUgols, MarkAndSortTheSegmentsAtANode)
{
    TLineModel model;
    std::map<int, RegionMarks> marks;
    ClassicRegionSearch search(model, marks);
    // Segments 0 and 3 start at the node (0, 0) and segment 1 ends there, off by 0.000005, which
    // is within the tolerance; segment 2 doesn't touch it. The far ends have Y 5, 2 and 10, so
    // slots 0, 1 and 3 receive them in the order 2, 5, 10.
    search.SetSegmentWork({{0, 0, 10, 5, 0, 0, false},
                           {10, 10, 0.000005, 0, 3, 0, true},
                           {5, 5, 6, 6, 0, 0, false},
                           {0, 0, -4, 2, 0, 0, false}});
    SegmentMarks at;
    search.MarkLinesAtPoint(at, 0, 0);
    EXPECT_EQ(at, SegmentMarks({true, true, false, true}));
    search.SortSegmentsAtNode(at, 0, 0);
    const std::vector<WorkSegment> &work = search.SegmentWork();
    // Marked ones by their end's Y, turned to start at the node; the
    // unmarked one keeps its place.
    EXPECT_EQ(work[0].X2, -4);
    EXPECT_EQ(work[1].X2, 10);
    EXPECT_EQ(work[1].Y2, 5);
    EXPECT_EQ(work[2].X1, 5);
    // Turning swaps the ends without snapping them, so the small offset stays in X1. The radius
    // changes sign because the same arc is now run the other way.
    EXPECT_EQ(work[3].X1, 0.000005);
    EXPECT_EQ(work[3].X2, 10);
    EXPECT_EQ(work[3].R, -3);
    EXPECT_TRUE(work[3].RASM);
}

TEST(FindUgols, AppendedLinesRunRightOrUpInDrawingUnits)
{
    ClassicDrawing d;
    d.Model.SetDrawScale(2);
    // The numbering isn't kept in the drawing, so without the reset the IDs 1 and 2 expected below
    // could depend on earlier tests.
    ResetNodeNumbers();
    // Coordinates and radius are divided by the scale of 2, so 10 becomes 5 and 4 becomes 2.
    // Turning this line to run up also negates its radius, giving -2. It then runs leftwards, so
    // up takes precedence over right.
    AppendPointRecord(d.Model, 1, 0, 0, 10, 10, 4);  // downwards: turned round
    AppendPointRecord(d.Model, 0, 0, 10, 10, 0, 4);  // upwards: as given
    AppendUselRecord(d.Model, 10, 20);
    EXPECT_EQ(d.LineValues("X1"), std::vector<double>({5, 0}));
    EXPECT_EQ(d.LineValues("Y1"), std::vector<double>({5, 5}));
    EXPECT_EQ(d.LineValues("X2"), std::vector<double>({0, 5}));
    EXPECT_EQ(d.LineValues("Y2"), std::vector<double>({0, 0}));
    EXPECT_EQ(d.LineValues("R"), std::vector<double>({-2, 2}));
    EXPECT_EQ(d.LineValues("RASM"), std::vector<double>({1, 0}));
    EXPECT_EQ(d.LineValues("ID"), std::vector<double>({1, 2}));
    EXPECT_EQ(d.PointValues("X"), std::vector<double>({5}));
    EXPECT_EQ(d.PointValues("Y"), std::vector<double>({10}));
}
