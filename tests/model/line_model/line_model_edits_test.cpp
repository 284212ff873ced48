// Size edits of the line model: coordinate moves, slides, resizes and the
// fictitious-element rule.

#include "line_model_samples.h"

#include "../model_test_support.h"
#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"
#include "model/line_model/line_model_edits.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

namespace {

// For values computed along a slope; plain moves and scalings are mostly compared exactly.
constexpr double Near = 1e-9;

// A window 1000 x 500 with vertical lines at the given X values: one contour,
// an opening between each two lines, a frame line record and a design line
// at each X and along the top and the bottom. A Turned window lies on its
// side: X and Y change places, so the lines run across at those Y values.
struct Columns {
    // Must be declared before Design, which is constructed from it.
    TLineModel Model;
    DesignData Design{Model};
    bool Turned;

    // Xs needs at least two values in ascending order, since openings are built between
    // neighbours. The parameter hides the member of the same name, but Rect and Line read the
    // member, so it has to be set in the initialiser list before the body calls them.
    explicit Columns(const std::vector<double> &Xs, bool Turned = false)
        : Turned(Turned)
    {
        // {0, 400, 1000} gives two openings, 0 to 400 and 400 to 1000, numbered from 1.
        const int openings = int(Xs.size()) - 1;
        SetRegionCounts(Model, 0, openings);
        Rect(0, Xs.front(), 0, Xs.back(), 500);
        for (int i = 0; i < openings; ++i)
            Rect(i + 1, Xs[std::size_t(i)], 0, Xs[std::size_t(i) + 1], 500);
        for (double x : Xs) {
            Line(x, 0, x, 500);
            if (Turned)
                Design.AddLine(0, x, 500, x);
            else
                Design.AddLine(x, 0, x, 500);
        }
        Line(Xs.front(), 0, Xs.back(), 0);
        Line(Xs.front(), 500, Xs.back(), 500);
    }

    // Takes coordinates as for an upright window and swaps them when Turned, so callers need not
    // care. The swap also changes the order in which the corners are visited.
    void Rect(int Region, double X0, double Y0, double X1, double Y1)
    {
        if (Turned)
            SetRectRegion(Model, Region, Y0, X0, Y1, X1);
        else
            SetRectRegion(Model, Region, X0, Y0, X1, Y1);
    }
    void Line(double X1, double Y1, double X2, double Y2)
    {
        if (Turned)
            AddLine(Model, Y1, X1, Y2, X2);
        else
            AddLine(Model, X1, Y1, X2, Y2);
    }

    // The X values of the vertical line records (Y of the horizontal ones
    // when turned), in order.
    std::vector<double> LineXs() const
    {
        std::vector<double> xs;
        for (int i = 1; i <= Model.LineCount(); ++i) {
            const LineRecord &line = Model.Lines(i);
            // The comparison is exact on purpose: a line with only one end moved is no longer
            // vertical, drops out of the list and makes the expected vector differ.
            if (Turned ? line.Y1 == line.Y2 : line.X1 == line.X2)
                xs.push_back(Turned ? line.Y1 : line.X1);
        }
        return xs;
    }
    std::vector<double> VertexXs(int Region) const
    {
        // The stored region ends with a copy of its first vertex, so a rectangle yields five
        // values.
        std::vector<double> xs;
        for (const RegionVertex &v : Model.Regions(Region))
            xs.push_back(Turned ? v.Y : v.X);
        return xs;
    }
    // Reads the second ends of the design lines, in record order.
    std::vector<double> DesignXs() { return Design.LineValues(Turned ? "Y2" : "X2"); }
};

} // namespace

TEST(LineModelEdits, MoveXWithinTheTolerance)
{
    Columns w({0, 400, 1000});
    w.Design.AddPoint(1000, 0);
    // 999.999995 is 5e-6 away from 1000 and counts as equal; 999.99998 is 2e-5 away and has to
    // stay.
    w.Design.AddPoint(999.999995, 100);
    w.Design.AddPoint(999.99998, 200);
    w.Model.SetLinedCount(2);
    w.Model.LINED(1) = {400, 250, 1000, 250, 0, 0, 0, {}};
    w.Model.LINED(2) = {400, 300, 999.999995, 300, 0, 0, 0, {}};
    // Parks the cursor on a record other than the first, so that an edit that walks the data set
    // without restoring it is noticed.
    w.Design.Points.SetRecNo(2);

    // Every coordinate equal to 1000 within the tolerance becomes 1200, in contour, openings,
    // lines, design data and LINED entries alike.
    CXInBase(w.Model, 1000, 1200, 1);
    EXPECT_EQ(w.Design.Points.RecNo(), 2); // the data set's current record stays
    EXPECT_EQ(w.LineXs(), std::vector<double>({0, 400, 1200}));
    EXPECT_EQ(w.Model.Lines(4).X2, 1200); // the top's right end
    EXPECT_EQ(w.VertexXs(0), std::vector<double>({0, 1200, 1200, 0, 0}));
    EXPECT_EQ(w.VertexXs(2), std::vector<double>({400, 1200, 1200, 400, 400}));
    EXPECT_EQ(w.Design.LineValues("X1"), std::vector<double>({0, 400, 1200}));
    EXPECT_EQ(w.Design.PointValues("X"), std::vector<double>({1200, 1200, 999.99998}));
    EXPECT_EQ(w.Model.LINED(1).x2, 1200);
    // Started as 999.999995. An exact 1200 shows that a matching value is replaced by the new one,
    // not shifted by 200, which would give 1199.999995.
    EXPECT_EQ(w.Model.LINED(2).x2, 1200);
    EXPECT_EQ(w.Model.LINED(1).x1, 400);
    // The bottom edge now runs from 1200 to 0: the special edges follow.
    ASSERT_EQ(w.Model.SpecialEdgeCount(), 1);
    EXPECT_EQ(w.Model.SpecialEdges(1).P1.X, 1200);
}

TEST(LineModelEdits, MoveWithinOneContourOnly)
{
    // Contours -2 (left) and -1 (right) share the line X = 500.
    TLineModel model;
    // A gap of 0 makes the right side of one contour coincide with the left side of the other.
    SetTwoContours(model, 0);
    SetRegionCounts(model, -2, 2);
    SetRectRegion(model, 1, 0, 0, 500, 500);
    SetRectRegion(model, 2, 500, 0, 1000, 500);
    // Both lines touch X = 500, one from each side, so the value alone cannot tell whether a line
    // should move; the contour it lies in decides.
    const int left = AddLine(model, 300, 250, 500, 250);
    const int right = AddLine(model, 500, 250, 700, 250);

    // The last argument names the contour to which the move is confined.
    CXInBase(model, 500, 450, -2);
    EXPECT_EQ(model.Lines(left).X2, 450);
    EXPECT_EQ(model.Lines(right).X1, 500);
    EXPECT_EQ(model.Regions(-2)[1].X, 450);
    EXPECT_EQ(model.Regions(1)[1].X, 450);
    // The shared vertex stays where the regions lie in -1.
    EXPECT_EQ(model.Regions(-1)[0].X, 500);
    EXPECT_EQ(model.Regions(2)[0].X, 500);
}

TEST(LineModelEdits, ResizeScalesEveryValueFromItsOwnOldValue)
{
    const struct {
        std::vector<double> before, after;
        double from, to;
    } cases[] = {
        {{0, 400, 1000}, {0, 600, 1500}, 1000, 1500},
        // 400 becomes 600 and 600 becomes 900: the two never merge.
        {{0, 400, 600, 1000}, {0, 600, 900, 1500}, 1000, 1500},
        {{0, 600, 900, 1500}, {0, 400, 600, 1000}, 1500, 1000},
    };
    // The factor is the new size over the old: 1000 to 1500 gives 1.5, taking 400 to 600 and 600
    // to 900. The third row runs the second one backwards.
    for (const auto &c : cases) {
        Columns w(c.before);
        ResizeX(w.Model, c.from, c.to, WithPanel());
        EXPECT_EQ(w.LineXs(), c.after);
        EXPECT_EQ(w.Design.LineValues("X2"), c.after);
        EXPECT_EQ(w.VertexXs(1).at(1), c.after.at(1));
        EXPECT_EQ(w.Model.XG(), c.to);
        // The resize also refreshes size and caption, so the test needs no separate update call.
        EXPECT_EQ(w.Model.Figures().SizeCaption, QString::number(c.to) + QStringLiteral("x500"));
    }
}

TEST(LineModelEdits, ResizeYAndTheCornerResizesNeverMergeValuesEither)
{
    // Walking the values and moving each to its new place would turn 400
    // into 600 and then move both to 900.
    const std::vector<double> before{0, 400, 600, 1000};
    const std::vector<double> after{0, 600, 900, 1500};
    const struct {
        const char *name;
        bool turned;
        std::function<void(TLineModel &)> resize;
    } cases[] = {
        {"ResizeY", true, [](TLineModel &m) { ResizeY(m, 1000, 1500, WithPanel()); }},
        {"ResizeUgolX", false, [](TLineModel &m) { ResizeUgolX(m, 0, 0, 1000, 1500, WithPanel()); }},
        {"ResizeUgolY", true, [](TLineModel &m) { ResizeUgolY(m, 0, 0, 1000, 1500, WithPanel()); }},
    };
    // The Y edits get a window lying on its side, which lets one list of expected values serve
    // both directions.
    for (const auto &c : cases) {
        Columns w(before, c.turned);
        c.resize(w.Model);
        EXPECT_EQ(w.LineXs(), after) << c.name;
        EXPECT_EQ(w.DesignXs(), after) << c.name;
        auto opening = w.VertexXs(2);
        // A turned rectangle visits its corners in another order, so the values are sorted first.
        // Opening 2 runs from 600 to 900 afterwards; the repeated closing vertex brings a third
        // 600.
        std::sort(opening.begin(), opening.end());
        EXPECT_EQ(opening, std::vector<double>({600, 600, 600, 900, 900})) << c.name;
        EXPECT_EQ(c.turned ? w.Model.YG() : w.Model.XG(), 1500) << c.name;
    }
}

TEST(LineModelEdits, ResizeYOfTheSameHeightChangesNothing)
{
    Columns w({0, 400, 1000});
    // -1 is a marker: it survives only if the call returns without recomputing the sizes.
    w.Model.SetXG(-1);
    ResizeY(w.Model, 500, 500, WithPanel());
    EXPECT_EQ(w.Model.XG(), -1);
    EXPECT_EQ(w.Model.Lines(1).Y2, 500);
    // A real change of height, from the 500 that Columns builds, proves that the call above was
    // skipped for equal sizes and not for some other reason.
    ResizeY(w.Model, 500, 600, WithPanel());
    EXPECT_EQ(w.Model.Lines(1).Y2, 600);
    EXPECT_EQ(w.Model.YG(), 600);
}

TEST(LineModelEdits, ResizeRefusesSizesThatAreNotAboveZero)
{
    Columns w({0, 400, 1000});
    // The old size is the divisor of the scale factor, so it is refused at zero just as the new
    // one is.
    EXPECT_THROW(ResizeX(w.Model, 0, 1500, WithPanel()), ERangeError);
    EXPECT_THROW(ResizeX(w.Model, 1000, -5, WithPanel()), ERangeError);
    EXPECT_THROW(ResizeUgolY(w.Model, 0, 0, 0, 100, WithPanel()), ERangeError);
    // The size checks come before any change: after three refused calls the lines stand where they
    // were.
    EXPECT_EQ(w.LineXs(), std::vector<double>({0, 400, 1000}));
}

TEST(LineModelEdits, ResizeThereAndBackRestoresRandomPolygons)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> factor(0.3, 3);
    for (const bool convex : {true, false}) {
        for (int round = 0; round < 20; ++round) {
            // Polygons of 3 to 22 vertices, each convex and concave.
            const auto polygon = RandomPolygon(random, 3 + round, convex);
            TLineModel model;
            DesignData design(model);
            SetRegionCounts(model, 0, 1);
            SetRegion(model, 0, polygon);
            // Contour and opening share one outline, so both kinds of region are checked against
            // the same source.
            SetRegion(model, 1, polygon);
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const SampleVertex &a = polygon[i];
                // The index wraps round so that the last edge returns to the first vertex.
                const SampleVertex &b = polygon[(i + 1) % polygon.size()];
                AddLine(model, a.X, a.Y, b.X, b.Y);
                design.AddLine(a.X, a.Y, b.X, b.Y);
            }
            const double f = factor(random);
            // 1000 and 800 serve as nominal old sizes. The way out scales by f and the way back by
            // 1 / f, so each coordinate should return: with f = 1.5, 400 goes to 600 and back to
            // 400.
            ResizeX(model, 1000, 1000 * f, WithPanel());
            ResizeY(model, 800, 800 * f, WithPanel());
            ResizeX(model, 1000 * f, 1000, WithPanel());
            ResizeY(model, 800 * f, 800, WithPanel());
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                for (int region : {0, 1}) {
                    EXPECT_NEAR(model.Regions(region)[i].X, polygon[i].X, 1e-5);
                    EXPECT_NEAR(model.Regions(region)[i].Y, polygon[i].Y, 1e-5);
                }
                // Line records count from 1, polygon vertices from 0.
                EXPECT_NEAR(model.Lines(int(i) + 1).X1, polygon[i].X, 1e-5);
                EXPECT_NEAR(model.Lines(int(i) + 1).Y1, polygon[i].Y, 1e-5);
            }
            const auto x1 = design.LineValues("X1");
            const auto y1 = design.LineValues("Y1");
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                EXPECT_NEAR(x1[i], polygon[i].X, 1e-5);
                EXPECT_NEAR(y1[i], polygon[i].Y, 1e-5);
            }
        }
    }
}

TEST(LineModelEdits, CornerResizeStretchesOneContourAndKeepsTheGap)
{
    // Contours -2 (0..500) and -1 (600..1100) side by side; -2 has an impost at 250.
    // The contour's box is in millimetres, the edit in model units.
    const struct {
        double to, scale;
        std::vector<double> leftXs, rightXs;
    } cases[] = {
        {600, 1, {0, 300, 600}, {700, 1200}},
        {400, 1, {0, 200, 400}, {500, 1000}},
        {600, 2, {0, 300, 600}, {700, 1200}},
    };
    // In the first row -2 grows by 600 / 500 = 1.2, so its impost goes from 250 to 300, while -1
    // is only shifted by 100 and keeps both its width and the gap. In the second row the factor is
    // 0.8 and the shift -100. The third row repeats the first at draw scale 2 and must give the
    // same model units, which fails if the box in millimetres is compared without converting it.
    for (const auto &c : cases) {
        TLineModel model;
        model.SetDrawScale(c.scale);
        SetTwoContours(model, 100);
        SetRegionCounts(model, -2, 3);
        SetRectRegion(model, 1, 0, 0, 250, 500);
        SetRectRegion(model, 2, 250, 0, 500, 500);
        SetRectRegion(model, 3, 600, 0, 1100, 500);
        const int impost = AddLine(model, 250, 0, 250, 500);
        const int side = AddLine(model, 500, 0, 500, 500);
        const int rightSide = AddLine(model, 600, 0, 600, 500);
        // Lies beyond the resized contour, so it has to travel with the right one: 800 becomes 900
        // or 700.
        model.BAlign().POINT[4] = 800;
        int calls = 0;
        // Counts the notifications: one resize is to report once, however many elements it moves.
        model.SetOnCornerResized([&calls] { ++calls; });

        ResizeUgolX(model, -2, 0, 500, c.to, WithPanel());
        EXPECT_EQ(std::vector<double>({model.Regions(1)[0].X, model.Lines(impost).X1, model.Lines(side).X1}),
                  c.leftXs);
        EXPECT_EQ(std::vector<double>({model.Lines(rightSide).X1, model.Regions(3)[1].X}), c.rightXs);
        EXPECT_EQ(model.Regions(2)[1].X, c.leftXs[2]);
        EXPECT_EQ(model.BAlign().POINT[4], 800 + c.rightXs[0] - 600);
        EXPECT_EQ(calls, 1);
    }
}

TEST(LineModelEdits, MoveBeyondTakesTheImpostAlignmentAlong)
{
    Columns w({0, 400, 1000});
    w.Model.BAlign().POINT = {0, 0, 0, 0, 700, 700, 300, 700};
    // The second argument is a distance, not a new coordinate as in CXInBase. Whatever lies beyond
    // 500 moves by 100, so the line at 400 stays.
    MoveXInBase(w.Model, 500, 100);
    EXPECT_EQ(w.LineXs(), std::vector<double>({0, 400, 1100}));
    // Entries 4 and 6 are X values and 5 and 7 Y values. Only entry 4 changes: entry 6, at 300,
    // lies before 500, and the 700s in 5 and 7 wait for the Y move below.
    EXPECT_EQ(w.Model.BAlign().POINT, (std::array<double, 8>{0, 0, 0, 0, 800, 700, 300, 700}));
    MoveYInBase(w.Model, 400, -100);
    EXPECT_EQ(w.Model.Lines(1).Y2, 400);
    EXPECT_EQ(w.Model.BAlign().POINT[5], 600);
    EXPECT_EQ(w.Model.BAlign().POINT[7], 600);
}

TEST(LineModelEdits, PointMoveSlidesAlongTheEdge)
{
    // A gable: slopes from (0,500) up to (500,0) and down to (1000,500), an
    // impost at X = 300 and a transom end on the right side at (1000,700).
    TLineModel model;
    SetRegionCounts(model, 0, 2);
    SetRegion(model, 0, {{0, 500}, {500, 0}, {1000, 500}, {1000, 1000}, {0, 1000}});
    SetRegion(model, 1, {{0, 500}, {300, 200}, {300, 1000}, {0, 1000}});
    SetRegion(model, 2, {{300, 200}, {500, 0}, {1000, 500}, {1000, 700}, {1000, 1000}, {300, 1000}});
    const int impost = AddLine(model, 300, 200, 300, 1000);

    // Moves the vertices at X = 300 along the edges they lie on. The left slope is y = 500 − x, so
    // the vertex at (300, 200) goes to (400, 100).
    CXInBaseN(model, 300, 400, -1);
    EXPECT_EQ(model.Regions(1)[1].X, 400);
    EXPECT_NEAR(model.Regions(1)[1].Y, 100, Near); // up the slope
    EXPECT_EQ(model.Regions(1)[2].Y, 1000);        // along the bottom
    // Opening 2 starts at the same point as the one just checked. Both must arrive at the same
    // place, or the openings would no longer meet.
    EXPECT_NEAR(model.Regions(2)[0].Y, 100, Near);
    EXPECT_EQ(model.Lines(impost).X1, 400); // the whole construction moves along
    EXPECT_NEAR(model.Lines(impost).Y1, 100, Near);

    // On a vertical edge the vertex keeps its Y.
    CXInBaseN(model, 1000, 1100, -1);
    // This vertex lay between (1000, 500) and (1000, 1000). A vertical edge gives no slope to
    // follow, so X alone changes.
    EXPECT_EQ(model.Regions(2)[3].X, 1100);
    EXPECT_EQ(model.Regions(2)[3].Y, 700);
    // Equal old and new values change nothing.
    CYInBaseN(model, 1000, 1000.000001, -1);
    EXPECT_EQ(model.Regions(2)[4].Y, 1000);
}

TEST(LineModelEdits, FictitiousSashesFollowAFictitiousFrame)
{
    const struct {
        bool box1, box2, box3, opening;
        FictitiousFlags flags;
    } cases[] = {
        {true, false, false, false, {true, true, false}},
        {true, false, false, true, {true, false, false}},
        {false, false, true, false, {false, false, true}},
        {true, true, false, true, {true, true, false}},
    };
    for (const auto &c : cases) {
        // The rows amount to three rules: FR repeats the first flag, FSH repeats the third, and
        // FST is set by the second flag or by a fictitious frame without an opening sash. The
        // third row shows that a missing opening sash alone does not set FST.
        const FictitiousFlags flags = RefreshF(c.box1, c.box2, c.box3, c.opening);
        EXPECT_EQ(flags.FR, c.flags.FR);
        EXPECT_EQ(flags.FST, c.flags.FST);
        EXPECT_EQ(flags.FSH, c.flags.FSH);
    }

    // Only fixed glazing: no opening sash, so FST follows FR.
    TLineModel model;
    // Two openings, so the codes set below for 1 and 2 are both looked at.
    model.SetCContur(2);
    model.SetSashCodeByNOS(1, TLineModel::FixedGlazingCode);
    model.SetSashCodeByNOS(2, TLineModel::FixedGlazingCode);
    EXPECT_FALSE(HasOpeningSash(model));
    EXPECT_TRUE(RefreshF(true, false, false, HasOpeningSash(model)).FST);
    // One opening sash among fixed panes is enough.
    model.SetSashCodeByNOS(2, 4);
    EXPECT_TRUE(HasOpeningSash(model));

    TZkImage image;
    SetSashCodeAt(image, 2, 0, 16);
    // The overload for an image reads the codes stored there: 16 does not count as an opening
    // sash, 12 does.
    EXPECT_FALSE(HasOpeningSash(image));
    SetSashCodeAt(image, 2, 1, 12);
    EXPECT_TRUE(HasOpeningSash(image));
}

TEST(LineModelEdits, LengthsAndGreatestDesignEnds)
{
    TLineModel model;
    model.SetDrawScale(2);
    // The distance from (0, 0) to (3, 4) is 5 model units, doubled by the draw scale.
    EXPECT_DOUBLE_EQ(FindComplexL(model, 0, 0, 3, 4), 10);
    EXPECT_DOUBLE_EQ(LenO(model, 0, 0, 3, 4, true), 10);
    // Without design data the greatest end is 0, and the same holds below once the data is
    // attached but has no lines.
    EXPECT_EQ(GetMaxXX(model), 0);
    DesignData design(model);
    EXPECT_EQ(GetMaxXY(model), 0);
    design.AddLine(-50, -40, -30, -60);
    design.AddLine(100, 50, 200, 600);
    design.AddLine(300, 400, 0, 0);
    design.Lines.SetRecNo(1);
    // Both ends of a line count: 300 is the first end of the third line, while the 600 below is
    // the second end of the second.
    EXPECT_EQ(GetMaxXX(model), 300);
    EXPECT_EQ(GetMaxXY(model), 600);
    // Searching the lines must leave the current record where the caller had it.
    EXPECT_EQ(design.Lines.RecNo(), 1);
}
