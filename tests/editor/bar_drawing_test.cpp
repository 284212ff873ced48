// Bars of a contour as the model lays them out and the editor paints them,
// and the vertex markers.

#include "drawing_test_support.h"

#include "editor/draw/zk_colors.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A bar starts at its vertex and takes that vertex's ConfigID, so the default of 1 gives bars made
// from the C1 record that most tests set up.
struct Vertex {
    double X;
    double Y;
    int ConfigID = 1;
};

class BarDrawingTest : public ::testing::Test {
protected:
    // With the scale at 1 and DeltaY at ScreenBase, model Y is flipped on the canvas: y = 900 is
    // painted at 100. PColor is the colour the hidden joint lines are expected in, and FColor the
    // plain bar fill.
    void SetUp() override
    {
        Image.SetView(&View);
        View.Surface().SetZkCanvas(&Canvas);
        Image.DeltaX = 0;
        Image.DeltaY = ScreenBase;
        Image.CurrMST = 1;
        Item(Image.DConfig(), ModelName("PColor"))->SetAsInt64(0xFF808080LL);
        Item(Image.DConfig(), ModelName("FColor"))->SetAsInt64(0xFFFFFFFFLL);
    }
    // Profile record C<ID>: width W0, butting width W1 and joint codes.
    TXMLItem *Profile(int ID, double W0, double W1, int Joints)
    {
        TXMLItem *record = Item(Image.PParams(), ModelName(QStringLiteral("C%1").arg(ID)));
        SetNum(record, ModelName("W0"), W0);
        SetNum(record, ModelName("W1"), W1);
        SetInt(record, mn::T1, Joints);
        SetInt(record, mn::T2, Joints);
        SetInt(record, mn::TT, Joints);
        return record;
    }
    // Each call adds another contour to level 0, so the first one a test makes has index 0. Bar i
    // runs from vertex i to the next, and the last bar closes back to vertex 0.
    TXMLItem *Contur(std::initializer_list<Vertex> Vertices)
    {
        TXMLItem *contur = Item(Image.LevelItem(0), mn::Conturs)->New(QStringLiteral("C"));
        for (const Vertex &v : Vertices) {
            TXMLItem *item = contur->New(QStringLiteral("V"));
            SetNum(item, mn::X, v.X);
            SetNum(item, mn::Y, v.Y);
            SetInt(item, mn::ConfigID, v.ConfigID);
        }
        return contur;
    }
    // Listed clockwise from the top left, so bars 0 to 3 are top, right, bottom and left, and the
    // odd ones are vertical.
    TXMLItem *Square() { return Contur({{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}}); }
    // W0 names the profile field read as the bar width. SNT names the one for the side width at
    // butt joints and is empty unless a test passes it.
    void Draw(const TXMLItem *Contur, const QString &SNT = QString())
    {
        Image.DrawContur(true, 0, Contur, nullptr, QStringLiteral("W0"), SNT, nullptr, nullptr, 1);
    }
    // The bars' polygons in model coordinates.
    std::vector<QList<QPointF>> Bars() const
    {
        // Keeps the order of painting, so bars[i] belongs to vertex i, and undoes the Y flip from
        // SetUp.
        std::vector<QList<QPointF>> bars;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon)) {
            QList<QPointF> model;
            for (const QPointF &p : op.Points)
                model.append(QPointF(p.x(), ScreenBase - p.y()));
            bars.push_back(model);
        }
        return bars;
    }

    TZkImage Image;
    DrawingView View;
    RecordingCanvas Canvas;
};

TEST_F(BarDrawingTest, MitresMeetOnTheDiagonals)
{
    Profile(1, 100, 100, 1);
    Draw(Square());
    // Each polygon goes along the outer edge and back along the inner one. The top bar's inner
    // edge y = 900 meets the right bar's x = 900 at (900, 900), which both polygons share.
    const std::vector<QList<QPointF>> expected = {
        {{0, 1000}, {1000, 1000}, {900, 900}, {100, 900}},
        {{1000, 1000}, {1000, 0}, {900, 100}, {900, 900}},
        {{1000, 0}, {0, 0}, {100, 100}, {900, 100}},
        {{0, 0}, {0, 1000}, {100, 900}, {100, 100}},
    };
    EXPECT_EQ(Bars(), expected);
    const CanvasOp &bar = Canvas.Ops[0];
    EXPECT_EQ(bar.PenColor, AlphaColorToColor(DrawingBlack()));
    EXPECT_EQ(bar.FillColor, AlphaColorToColor(0xFFFFFFFF));
    EXPECT_EQ(bar.PenWidth, 1);
}

TEST_F(BarDrawingTest, VerticalBarsRunThroughAndTheOthersButtAtTheirSideWidth)
{
    // The two widths differ to show which one is used where: the horizontal bars are 100 deep
    // (1000 to 900) but stop 60 short of each side, running from 60 to 940.
    Profile(1, 100, 60, 2);
    Draw(Square(), QStringLiteral("W1"));
    const std::vector<QList<QPointF>> bars = Bars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0], (QList<QPointF>{{60, 1000}, {940, 1000}, {940, 900}, {60, 900}}));
    EXPECT_EQ(bars[1], (QList<QPointF>{{1000, 1000}, {1000, 0}, {900, 0}, {900, 1000}}));
    EXPECT_EQ(bars[2], (QList<QPointF>{{940, 0}, {60, 0}, {60, 100}, {940, 100}}));
    EXPECT_EQ(bars[3], (QList<QPointF>{{0, 0}, {0, 1000}, {100, 1000}, {100, 0}}));
}

TEST_F(BarDrawingTest, FictitiousBarsAreRedHatchedAndMarkedBarsBlack)
{
    SetBool(Profile(1, 100, 100, 1), mn::Skip, true);
    Profile(2, 100, 100, 1);
    SetInt(Image.DConfig(), mn::MarkID, 2);
    // Vertices 3 and 4 name configuration 3, which has no record. Their bars are still painted, in
    // the plain white fill, so there are four polygons.
    Draw(Contur({{0, 1000, 1}, {1000, 1000, 2}, {1000, 0, 3}, {0, 0, 3}}));
    const auto polygons = Canvas.OfKind(CanvasOp::Polygon);
    ASSERT_EQ(polygons.size(), 4u);
    EXPECT_EQ(polygons[0].FillStyle, ZkBrush::bsDiagCross);
    EXPECT_EQ(polygons[0].FillColor, AlphaColorToColor(ZkRed));
    EXPECT_EQ(polygons[1].FillStyle, ZkBrush::bsSolid);
    EXPECT_EQ(polygons[1].FillColor, AlphaColorToColor(DrawingBlack()));
    EXPECT_EQ(polygons[2].FillColor, AlphaColorToColor(ZkWhite));
    // The hatch and the mark colour must not leak into later drawing, so the brush has to end up
    // plain again.
    EXPECT_EQ(Canvas.FillColor(), AlphaColorToColor(ZkWhite));
    EXPECT_EQ(Canvas.FillStyle(), ZkBrush::bsSolid);
}

TEST_F(BarDrawingTest, TenonsAddTwoJointLinesHiddenByTheirCode)
{
    // Code 2 makes the butt joint and 8 adds the tenon lines: two lines at both ends of four bars
    // give the 16 below.
    Profile(1, 100, 100, 2 | 8);
    Draw(Square());
    // After each bar: its start's two lines, then its end's two.
    const auto lines = Canvas.OfKind(CanvasOp::Line);
    ASSERT_EQ(lines.size(), 16u);
    const quint32 hidden = AlphaColorToColor(0xFF808080);
    for (std::size_t bar = 0; bar < 4; ++bar) {
        const bool vertical = bar % 2 == 1;
        for (std::size_t k = 0; k < 4; ++k) {
            // k 0 and 1 are the start's lines, 2 and 3 the end's. For example, lines[5] is the
            // right bar's second start line, which is solid.
            const CanvasOp &line = lines[bar * 4 + k];
            // A through bar hides its first line, a butting one its second.
            const bool dotted = vertical ? k % 2 == 0 : k % 2 == 1;
            EXPECT_EQ(line.PenStyle, dotted ? Qt::DotLine : Qt::SolidLine) << bar << " " << k;
            EXPECT_EQ(line.PenColor, dotted ? hidden : AlphaColorToColor(DrawingBlack()));
        }
    }
    // These points are raw canvas coordinates, not passed through Bars(): (100, 0) to (100, 100)
    // is x = 100 from y = 1000 down to 900 in the model.
    EXPECT_EQ(lines[0].Points, (QList<QPointF>{{100, 0}, {100, 100}}))
        << "the top bar's start: the left bar's inner line across the top edge";
    EXPECT_EQ(Canvas.PenStyle(), Qt::SolidLine);
    EXPECT_EQ(Canvas.PenColor(), AlphaColorToColor(DrawingBlack()));
}

TEST_F(BarDrawingTest, AButtWhoseLinesDoNotCrossKeepsTheContourVertex)
{
    // The 5 mm jog is too short for its bars and is skipped; the two left
    // edges it joined are parallel, so the upper one's butt has no crossing.
    Profile(1, 100, 100, 2);
    Draw(Contur({{0, 0}, {0, 500}, {5, 500}, {5, 1000}, {1000, 1000}, {1000, 0}}));
    const std::vector<QList<QPointF>> bars = Bars();
    ASSERT_EQ(bars.size(), 6u);
    // Six polygons are still recorded, so index 2 is the upper left bar from (5, 500) to (5,
    // 1000), and its first point is the outer corner at its start.
    EXPECT_EQ(bars[2][0], QPointF(5, 500));
}

TEST_F(BarDrawingTest, ContursWithoutBarsDrawAndWriteNothing)
{
    // Bars 100 wide leave nothing of the small triangle and square.
    Profile(1, 100, 100, 1);
    for (TXMLItem *contur : {Contur({}), Contur({{0, 0}}), Contur({{0, 0}, {0, 10}, {10, 0}}),
                             Contur({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}) {
        TXMLItem inner;
        TXMLItem results;
        Image.DrawContur(true, 0, contur, &inner, QStringLiteral("W0"), QString(), &results, nullptr, 1);
        EXPECT_EQ(inner.Count(), 0) << contur->Count();
        // Only the contours with no vertex or one must leave the results empty; for the small
        // triangle and square the count is left open.
        if (contur->Count() < 2) {
            EXPECT_EQ(results.Count(), 0) << contur->Count();
        }
    }
    EXPECT_TRUE(Canvas.Ops.empty());
}

TEST_F(BarDrawingTest, AMissingConfigurationReadsWidthZero)
{
    TXMLItem results;
    const TXMLItem *contur = Contur({{0, 1000, 7}, {1000, 1000, 7}, {1000, 0, 7}, {0, 0, 7}});
    Image.DrawContur(true, 0, contur, nullptr, QStringLiteral("W0"), QString(), &results, nullptr, 1);
    ASSERT_EQ(results.Count(), 4);
    EXPECT_DOUBLE_EQ(Num(results.SubItems(0), mn::A1), 90);
    EXPECT_DOUBLE_EQ(Num(results.SubItems(0), mn::A2), 90);
    // With no width the inner edge falls onto the outer one, so the last two points repeat the
    // first two in reverse.
    EXPECT_EQ(Bars()[0], (QList<QPointF>{{0, 1000}, {1000, 1000}, {1000, 1000}, {0, 1000}}));
}

TEST_F(BarDrawingTest, VertexMarkersAreRedOnTheSelection)
{
    Square();
    TXMLItem *line = Item(Image.LevelItem(0), mn::Lines)->New(QStringLiteral("L"));
    SetNum(line, mn::X1, 300);
    SetNum(line, mn::Y1, 0);
    SetNum(line, mn::X2, 300);
    SetNum(line, mn::Y2, 1000);
    const struct {
        int Type;
        int Index;
        std::vector<QPointF> Red;
    } cases[] = {
        {0, 0, {}},
        {1, 1, {{1000, 1000}}},
        {2, 3, {{0, 0}, {0, 1000}}},
        {3, 0, {{300, 0}}},
        {4, 0, {{300, 1000}}},
        {5, 0, {{300, 0}, {300, 1000}}},
    };
    const std::vector<QPointF> points = {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}, {300, 0}, {300, 1000}};
    for (const auto &c : cases) {
        Image.SetSelectContur(0);
        Image.SetSelectType(c.Type);
        Image.SetSelectIndex(c.Index);
        for (const QPointF &p : points) {
            Canvas.Ops.clear();
            View.DrawVertex(Image, p.x(), p.y());
            ASSERT_EQ(Canvas.Ops.size(), 1u);
            const bool red = std::find(c.Red.begin(), c.Red.end(), p) != c.Red.end();
            // A selected marker is also larger: at (300, 0) its box starts at (295, 995) and is 10
            // wide, against 4 for a plain one.
            const double r = red ? 5 : 2;
            EXPECT_EQ(Canvas.Ops[0].Rect, QRectF(QPointF(p.x() - r, 1000 - p.y() - r), QSizeF(2 * r, 2 * r)))
                << c.Type << " " << p.x() << "," << p.y();
            EXPECT_EQ(Canvas.Ops[0].FillColor, AlphaColorToColor(red ? ZkRed : ZkWhite));
        }
    }
}

} // namespace
