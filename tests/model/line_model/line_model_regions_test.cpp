// Regions of the classic line model: storage, bounds, containment and their errors.

#include "line_model_samples.h"

#include "model/line_model/line_model.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// One contour, the rectangle 0..1000 x 0..500, with the openings 1 (left
// half) and 2 (right half).
struct Window {
    // Region 0 is the contour and the positive indices are openings. The two openings share the
    // edge X = 500 and together cover the contour, so (250,250) lies in contour 0 and in opening 1
    // but not in opening 2.
    TLineModel Model;
    Window()
    {
        SetRegionCounts(Model, 0, 2);
        SetRectRegion(Model, 0, 0, 0, 1000, 500);
        SetRectRegion(Model, 1, 0, 0, 500, 500);
        SetRectRegion(Model, 2, 500, 0, 1000, 500);
    }
};

void ExpectBox(const std::optional<LineBox> &box, double MinX, double MinY, double MaxX, double MaxY)
{
    // A fatal assertion leaves only this helper, so an absent box is reported without being
    // dereferenced, and the calling test carries on with its next line.
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->MinX, MinX);
    EXPECT_DOUBLE_EQ(box->MinY, MinY);
    EXPECT_DOUBLE_EQ(box->MaxX, MaxX);
    EXPECT_DOUBLE_EQ(box->MaxY, MaxY);
}

// Passes only when the call throws ERangeError with the index as one whole entry of its argument
// list. A call that returns is recorded as a failure, and an exception of another type is not
// caught here.
template <typename Call>
void ExpectRangeError(Call call, const QString &index)
{
    try {
        call();
        ADD_FAILURE() << "no range error for " << index.toStdString();
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Arguments().contains(index)) << e.Message().toStdString();
    }
}

} // namespace

TEST(LineModelRegions, IndicesOutsideTheirBoundsRaiseNamingTheIndex)
{
    TLineModel model;
    // Each bound is probed one step outside: regions run from -1000 to 1000, and line records from
    // 1 to 1000. SpecialEdges(1) fails for another reason, as no special edges have been collected
    // yet.
    ExpectRangeError([&] { model.Regions(1001); }, QStringLiteral("1001"));
    ExpectRangeError([&] { model.Regions(-1001); }, QStringLiteral("-1001"));
    ExpectRangeError([&] { model.SashCodeByNOS(2000); }, QStringLiteral("2000"));
    ExpectRangeError([&] { model.Lines(0); }, QStringLiteral("0"));
    ExpectRangeError([&] { model.Lines(1001); }, QStringLiteral("1001"));
    ExpectRangeError([&] { model.LINED(1001); }, QStringLiteral("1001"));
    ExpectRangeError([&] { model.SpecialEdges(1); }, QStringLiteral("1"));
    ExpectRangeError([&] { model.SetLineCount(1001); }, QStringLiteral("1001"));
    ExpectRangeError([&] { model.SetCConturR(2); }, QStringLiteral("2"));
    EXPECT_NO_THROW(model.Regions(-1000));
    // Record 1000 is reachable although no line has been added, so Lines checks its index against
    // the fixed capacity and not against the current line count.
    EXPECT_NO_THROW(model.Lines(1000));
}

TEST(LineModelRegions, VertexTextsConvertBothWays)
{
    TLineModel model;
    // The four lists are columns for X, Y, R and the angle, with one entry per vertex. Vertex 1 is
    // therefore read downwards as "1000,5", "0", "-500" and "45", and the decimal comma has to
    // give 1000.5.
    model.SetRegionTexts(3, {{"0", "1000,5", "0"}, {"0", "0", "0"}, {"0", "-500", "0"}, {"90", "45", "90"}});
    ASSERT_EQ(model.Regions(3).size(), 3u);
    EXPECT_DOUBLE_EQ(model.Regions(3)[1].X, 1000.5);
    EXPECT_DOUBLE_EQ(model.Regions(3)[1].R, -500);
    EXPECT_DOUBLE_EQ(model.Regions(3)[1].Angle, 45);
    const RegionTexts texts = model.GetRegionTexts(3);
    TLineModel copy;
    // Feeding the produced texts to a second model checks that the reader accepts what the writer
    // makes, without fixing which decimal separator the writer uses.
    copy.SetRegionTexts(3, texts);
    EXPECT_DOUBLE_EQ(copy.Regions(3)[1].X, 1000.5);
    EXPECT_EQ(texts.U, QStringList({"90", "45", "90"}));
}

TEST(LineModelRegions, VertexTextThatIsNoNumberNamesRegionAndVertex)
{
    TLineModel model;
    SetRectRegion(model, 4, 0, 0, 10, 10);
    // The rectangle is stored as five vertices, its four corners and the closing one. Each bad
    // case describes two vertices, so a partly applied import would show up as a changed size.
    const auto before = model.Regions(4).size();
    const struct {
        RegionTexts texts;
        QString bad;
    } cases[] = {
        {{{"0", "1x0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}}, QStringLiteral("1x0")},
        {{{"0", "10"}, {"0"}, {"0", "0"}, {"0", "0"}}, QString()}, // a list too short
        {{{"0", "10"}, {"0", "0"}, {"0", ""}, {"0", "0"}}, QString()},
    };
    for (const auto &c : cases) {
        try {
            model.SetRegionTexts(4, c.texts);
            ADD_FAILURE() << "accepted " << c.bad.toStdString();
        } catch (const EConvertError &e) {
            // The arguments start with the region, the vertex and the offending text. Vertices are
            // counted from one here: the bad entry has list index 1 and is reported as 2.
            EXPECT_EQ(e.Arguments().mid(0, 3), QStringList({"4", "2", c.bad}));
        }
        EXPECT_EQ(model.Regions(4).size(), before);
    }
}

TEST(LineModelRegions, PointInContourByTheTurnOfTheOutline)
{
    // The rectangles run clockwise with Y pointing down, so their inside is on the right of each
    // edge. The reversed outline below has the same corners but its inside on the left.
    Window w;
    EXPECT_TRUE(w.Model.IsPointInContour(0, {500, 250}));
    EXPECT_FALSE(w.Model.IsPointInContour(0, {1500, 250}));
    EXPECT_TRUE(w.Model.IsPointInContour(1, {250, 250}));
    EXPECT_FALSE(w.Model.IsPointInContour(1, {750, 250}));
    // An outline run the other way round holds nothing.
    SetRegion(w.Model, 5, {{0, 0}, {0, 500}, {1000, 500}, {1000, 0}});
    EXPECT_FALSE(w.Model.IsPointInContour(5, {500, 250}));
    EXPECT_FALSE(w.Model.IsPointInContour(6, {500, 250})); // empty
}

TEST(LineModelRegions, PointInTheBulgeOfAnArchIsInside)
{
    // A half-circle arch of radius 500 over the rectangle 0..1000 x 500..1000:
    // the arc runs from (0,500) to (1000,500) bulging to -Y.
    TLineModel model;
    // The radius belongs to the edge that starts at its vertex, so -500 on (0,500) bends the edge
    // to (1000,500). The circle's centre is (500,500): (500,100) is 400 away and inside, while
    // (50,100) is about 602 away and outside.
    SetRegion(model, 0, {{0, 500, -500}, {1000, 500}, {1000, 1000}, {0, 1000}});
    EXPECT_TRUE(model.IsPointInContour(0, {500, 700}));
    EXPECT_TRUE(model.IsPointInContour(0, {500, 100}));   // in the bulge
    EXPECT_TRUE(model.IsPointInContour(0, {500, 0}));     // its top, on the circle
    EXPECT_FALSE(model.IsPointInContour(0, {50, 100}));   // beside the arch
    EXPECT_FALSE(model.IsPointInContour(0, {500, -10}));  // above it
    EXPECT_FALSE(model.IsPointInContour(0, {500, 1100})); // below the outline
}

TEST(LineModelRegions, RectangularOnlyWithRightAnglesAndStraightAxisEdges)
{
    TLineModel model;
    SetRectRegion(model, 1, 0, 0, 1000, 500);
    EXPECT_TRUE(model.IsRegionRectangular(1));
    model.Regions(1)[2].R = 0.0001;
    EXPECT_FALSE(model.IsRegionRectangular(1));
    // Rebuilding the region drops the radius set above, so that the next check depends on the
    // angle alone.
    SetRectRegion(model, 1, 0, 0, 1000, 500);
    model.Regions(1)[1].Angle = 89.9999;
    EXPECT_FALSE(model.IsRegionRectangular(1));
    // SetRegion stores 90 for each vertex whatever the shape, so only the coordinates of the
    // sloping edge from (1000,500) to (0,600) can give this region away.
    SetRegion(model, 2, {{0, 0}, {1000, 0}, {1000, 500}, {0, 600}});
    EXPECT_FALSE(model.IsRegionRectangular(2));
    // Coordinates have a tolerance: an edge that is off level by 0.000005 still counts as
    // horizontal.
    SetRegion(model, 3, {{0, 0}, {1000, 0.000005}, {1000, 500}, {0, 500}});
    EXPECT_TRUE(model.IsRegionRectangular(3));
}

TEST(LineModelRegions, BoundsInWholeMillimetresWithTheArcBulge)
{
    TLineModel model;
    SetRegion(model, 0, {{0.4, 500, -500}, {1000.4, 500}, {1000.4, 1000}, {0.4, 1000}});
    // The smallest vertex Y is 500, so the lower bound of 0 comes from the arc's top at 500 - 500.
    // In X, 0.4 and 1000.4 round to 0 and 1000.
    ExpectBox(model.GetRegionBounds(0), 0, 0, 1000, 1000);
    model.SetDrawScale(2);
    // The scale is applied before rounding: 0.4 * 2 = 0.8 gives 1 and 1000.4 * 2 = 2000.8 gives
    // 2001. Rounding first would give 0 and 2000.
    ExpectBox(model.GetRegionBounds(0), 1, 0, 2001, 2000);
    EXPECT_FALSE(model.GetRegionBounds(7));
}

TEST(LineModelRegions, EnclosingContoursAndOpenings)
{
    // Contours -2 (left) and -1 (right) beside each other inside 0.
    TLineModel model;
    SetTwoContours(model, 0);
    SetRegionCounts(model, -2, 2);
    SetRectRegion(model, 1, 100, 100, 400, 400);
    SetRectRegion(model, 2, 600, 100, 900, 400);
    model.SetSashCodeByNOS(1, 2);
    model.SetSashCodeByNOS(2, TLineModel::FixedGlazingCode);
    // Contour 0 spans both halves and encloses opening 1 as well, yet the narrower contour -2 must
    // be reported.
    EXPECT_EQ(model.FindEnclosingRegion(1), -2);
    EXPECT_EQ(model.FindEnclosingRegion(2), -1);
    EXPECT_EQ(model.FindRegionAtPoint({600, 50}, {800, 50}), -1);
    EXPECT_EQ(model.FindRegionAtPoint({1200, 50}, {1400, 50}), 0);
    EXPECT_EQ(model.FindOpeningAtSegment({200, 200}, {300, 200}), 1);
    // Fixed glazing is no opening with a sash.
    EXPECT_EQ(model.FindOpeningAtSegment({700, 200}, {800, 200}), 0);
    SetRectRegion(model, 3, 150, 150, 200, 200);
    EXPECT_EQ(model.FindEnclosingOpening(3), 1);
    // With one contour everything lies in it.
    model.SetCConturR(0);
    // Openings 1 and 2 do not overlap, so the positive answer comes from the single contour
    // together with the third argument. With false, the same pair is rejected.
    EXPECT_TRUE(model.RegionInRegion(2, 1, true));
    EXPECT_FALSE(model.RegionInRegion(2, 1, false));
}

TEST(LineModelRegions, PointsOnEdges)
{
    Window w;
    w.Model.SetSashCodeByNOS(1, 2);
    w.Model.SetSashCodeByNOS(2, 0);
    EXPECT_TRUE(w.Model.PointOnRegionEdge(0, {1000, 250}));
    EXPECT_TRUE(w.Model.PointOnRegionEdge(1, {1000, 250})); // a positive index: every contour
    EXPECT_FALSE(w.Model.PointOnRegionEdge(0, {500, 250}));
    // The point lies on the edge shared by both openings. Opening 1 has the code 2, which is
    // enough for a match even though opening 2 has the code 0.
    EXPECT_TRUE(w.Model.PointOnOpeningEdge({500, 250}));
    EXPECT_FALSE(w.Model.PointOnOpeningEdge({1000, 250})); // only on opening 2, whose code is 0
    SetRegion(w.Model, 0, {{0, 500, -500}, {1000, 500}, {1000, 1000}, {0, 1000}});
    EXPECT_TRUE(w.Model.PointOnRegionEdge(0, {500, 0}));
    // The point is 499 from the centre (500,500), one unit inside the circle of radius 500, and so
    // no longer on the edge.
    EXPECT_FALSE(w.Model.PointOnRegionEdge(0, {500, 1}));
}
