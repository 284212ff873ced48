// The classic dimension line on the recording canvas and on a picture.

#include "editor/drawing_test_support.h"

#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/dimension_line.h"
#include "editor/draw/painter_canvas.h"
#include "foundation/format_settings.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Holds what a drawing needs: State and Model behind the Context, and a canvas that records
// operations. gtest builds a new fixture for each test, so flags, regions and hotspots set in one
// test don't reach the next.
struct Dimensions : ::testing::Test {
    ClassicDrawingState State;
    TLineModel Model;
    ClassicDrawingContext Context{State, &Model};
    RecordingCanvas Canvas;

    Dimensions()
    {
        // Model coordinates are shifted by 100 both ways and drawn at scale 1, so model (1000, 0)
        // is expected at canvas (1100, 100).
        State.DrawOriginX = 100;
        State.DrawOriginY = 100;
        SetDecimalSeparator(QLatin1Char('.'));
    }

    static DimensionLineParams Segment(double X1, double Y1, double X2, double Y2, double Value = 1000)
    {
        DimensionLineParams p;
        p.X1 = X1;
        p.Y1 = Y1;
        p.X2 = X2;
        p.Y2 = Y2;
        p.Value = Value;
        p.Offset = 20;
        return p;
    }

    std::vector<CanvasOp> Draw(const DimensionLineParams &Params)
    {
        Canvas.Ops.clear();
        DrawDimensionLine(Context, Canvas, Params);
        return Canvas.Ops;
    }

    CanvasOp Label(const DimensionLineParams &Params)
    {
        Draw(Params);
        const std::vector<CanvasOp> texts = Canvas.OfKind(CanvasOp::Text);
        EXPECT_EQ(texts.size(), 1u);
        // EXPECT_EQ doesn't leave the function, and ASSERT_EQ can't be used in one that returns a
        // value, so an empty list has to be handled before front() is called.
        return texts.empty() ? CanvasOp{} : texts.front();
    }

    // Regions as the search leaves them, by their corners.
    void SetRect(int Region, double X0, double Y0, double X1, double Y1, bool Glazed)
    {
        // The ring runs clockwise on the screen and repeats its first corner, so a rectangle takes
        // five entries. The shared-edge test depends on this direction: the left pane's right side
        // must run downwards.
        Model.Regions(Region) = {{X0, Y0, 0, 0}, {X1, Y0, 90, 0}, {X1, Y1, 90, 0}, {X0, Y1, 90, 0}, {X0, Y0, 0, 0}};
        Model.SetPaneActive(Region, Glazed);
    }
};

QList<QPointF> Line(double X1, double Y1, double X2, double Y2)
{
    return {QPointF(X1, Y1), QPointF(X2, Y2)};
}

} // namespace

TEST_F(Dimensions, NothingForValueZeroOrASegmentWithoutLength)
{
    EXPECT_TRUE(Draw(Segment(0, 0, 1000, 0, 0)).empty());
    EXPECT_TRUE(Draw(Segment(5, 5, 5.000001, 5)).empty());
    // A negative value still gets the full drawing, with a question mark for the number. The text
    // is recorded last, so back() is the label.
    const std::vector<CanvasOp> unknown = Draw(Segment(0, 0, 1000, 0, -1));
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Line).size(), 7u);
    EXPECT_EQ(unknown.back().S, QStringLiteral("   ?   "));
}

TEST_F(Dimensions, LeftToRightGetsItsLineAboveWithOutwardArrowsAndACentredLabel)
{
    Draw(Segment(0, 0, 1000, 0));
    const std::vector<CanvasOp> lines = Canvas.OfKind(CanvasOp::Line);
    ASSERT_EQ(lines.size(), 7u);
    // The order is the line itself, its two extension lines, then two strokes for each arrowhead.
    // The segment lies at canvas Y 100 and the offset is 20, so the line is at 80. Arrow strokes
    // go 7 along and 2 to either side.
    EXPECT_EQ(lines[0].Points, Line(100, 80, 1100, 80));
    EXPECT_EQ(lines[1].Points, Line(100, 100, 100, 80));
    EXPECT_EQ(lines[2].Points, Line(1100, 100, 1100, 80));
    EXPECT_EQ(lines[3].Points, Line(100, 80, 107, 82));
    EXPECT_EQ(lines[4].Points, Line(100, 80, 107, 78));
    EXPECT_EQ(lines[5].Points, Line(1100, 80, 1093, 78));
    EXPECT_EQ(lines[6].Points, Line(1100, 80, 1093, 82));
    const CanvasOp label = Canvas.OfKind(CanvasOp::Text).front();
    EXPECT_EQ(label.S, QStringLiteral("1000"));
    EXPECT_EQ(label.Angle, 0);
    // "1000" is 24 x 10 on this canvas: its box centred on (600, 80).
    EXPECT_EQ(label.Points.front(), QPointF(588, 75));
    EXPECT_EQ(label.FillColor, 0x00FFFFFFu);

    // Given right to left, the line runs below.
    Draw(Segment(1000, 0, 0, 0));
    // The line lies to the left of somebody going from the first end to the second. Going left on
    // the screen, that is below: 100 + 20 = 120.
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Line)[0].Points, Line(1100, 120, 100, 120));
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Text).front().Angle, 0);
}

TEST_F(Dimensions, LabelAnglesNeverStandOnTheirHead)
{
    // Angles count counter-clockwise. A vertical reads as 90 both ways, and (-500, -866), which
    // points up and left, is read from its other end, down to the right. Its slope is about 59.999
    // degrees and the last one's about 30.001, so the exact comparison relies on a rounded angle.
    const struct {
        DimensionLineParams Params;
        double Angle;
    } cases[] = {
        {Segment(0, 0, 0, 1000), 90},
        {Segment(0, 1000, 0, 0), 90},
        {Segment(0, 0, -500, -866), -60},
        {Segment(0, 0, 866, -500), 30},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Label(c.Params).Angle, c.Angle) << c.Params.X2 << ", " << c.Params.Y2;
    // A slanted line keeps its arrowheads horizontal.
    Draw(Segment(0, 0, -500, -866));
    const std::vector<CanvasOp> lines = Canvas.OfKind(CanvasOp::Line);
    // Strokes 3 and 4 start at the segment's first end. Subtracting the tip leaves just their
    // direction: 7 towards the other end in X and 2 up or down, not turned with the slope.
    const QPointF tip = lines[3].Points[0];
    EXPECT_EQ(lines[3].Points[1] - tip, QPointF(-7, 2));
    EXPECT_EQ(lines[4].Points[1] - tip, QPointF(-7, -2));
}

TEST_F(Dimensions, ValuesShowWithAtMostTwoDecimals)
{
    const struct {
        double Value;
        const char *Text;
    } cases[] = {{1234.5, "1234.5"}, {1200, "1200"}, {12.347, "12.35"}};
    for (const auto &c : cases)
        EXPECT_EQ(Label(Segment(0, 0, 1000, 0, c.Value)).S, QLatin1String(c.Text));
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(Label(Segment(0, 0, 1000, 0, 12.347)).S, QStringLiteral("12,35"));
    SetDecimalSeparator(QLatin1Char('.'));
}

TEST_F(Dimensions, ClearSizesSubtractTheFrameOffsetFromASashSide)
{
    // A frame 2400 wide holding one sash, divided inside into two panes.
    Model.SetCConturR(0);
    // CContur counts the openings, here region 1, and CConturS goes on to the last inner region,
    // so 2 and 3 are the panes inside that opening.
    Model.SetCContur(1);
    Model.SetCConturS(3);
    SetRect(0, 0, 0, 2400, 1000, false);
    SetRect(1, 0, 0, 2400, 1000, false);
    SetRect(2, 0, 0, 1200, 1000, true);
    SetRect(3, 1200, 0, 2400, 1000, true);
    // The measured side is the top of region 2, from the frame at X = 0 to the divider at 1200,
    // and one offset is subtracted: 1200 - 60 = 1140. With ClearSizeLabels this follows in
    // brackets; with region 3 as the filter it replaces the full size. With a zero offset the two
    // sizes are equal and one number is shown.
    const struct {
        bool Clear;
        int Filter;
        double otsvr;
        const char *Text;
    } cases[] = {
        {true, 0, 60, "1200 (1140)"},
        {false, 3, 60, "1140"}, // the opening's own picture
        {true, 0, 0, "1200"},
        {false, 3, 0, "1200"},
        {false, 0, 60, "1200"},
    };
    for (const auto &c : cases) {
        State.ClearSizeLabels = c.Clear;
        State.RegionFilter = c.Filter;
        State.Offsets.otsvr = c.otsvr;
        EXPECT_EQ(Label(Segment(0, 0, 1200, 0, 1200)).S, QLatin1String(c.Text));
    }
}

TEST_F(Dimensions, SharedEdgeOfTwoPanesIsSkippedOnRequestElseTakesTheLastEdgesWay)
{
    Model.SetCContur(2);
    Model.SetCConturS(2);
    SetRect(1, 0, 0, 500, 500, true);
    SetRect(2, 500, 0, 1000, 500, true);
    // The segment is given upwards, as region 2 runs along it, while region 1 runs the same edge
    // downwards. If it weren't turned, the line would be at X 500 + 100 - 20 = 580.
    DimensionLineParams impost = Segment(500, 500, 500, 0, 500);
    impost.SkipShared = true;
    EXPECT_TRUE(Draw(impost).empty());
    impost.SkipShared = false;
    Draw(impost);
    // Run downwards as the left pane's edge runs, the line lies to the right.
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Line)[0].Points, Line(620, 100, 620, 600));
}

TEST_F(Dimensions, LabelsAreRecordedOnlyWhileTheDesignerRedrawsAndWithoutLimit)
{
    DataSet lines;
    lines.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    lines.CreateDataSet();
    lines.Append();
    lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    lines.Post();
    Model.SetDesignLines(&lines);

    DimensionLineParams p = Segment(0, 0, 1000, 0);
    p.RecordLabel = true;
    p.PartNumber = 2;
    Draw(p);
    EXPECT_TRUE(State.SizeHotspots.empty());

    State.DesignerRedraw = true;
    Draw(p);
    ASSERT_EQ(State.SizeHotspots.size(), 1u);
    const SizeHotspot &spot = State.SizeHotspots[0];
    EXPECT_EQ(spot.LineID, 7);
    EXPECT_EQ(spot.PartNumber, 2);
    // Twice the label's extent about the line's middle (600, 80).
    EXPECT_EQ(QRect(QPoint(spot.Xmin, spot.Ymin), QPoint(spot.Xmax, spot.Ymax)),
              QRect(QPoint(576, 70), QPoint(624, 90)));
    // The segment's ends are stored in model units, without the origin shift of 100 that the
    // label's box includes.
    EXPECT_EQ(QRectF(QPointF(spot.x1, spot.y1), QPointF(spot.x2, spot.y2)), QRectF(0, 0, 1000, 0));

    p.PartNumber = 0;
    Draw(p);
    EXPECT_EQ(State.SizeHotspots.back().LineID, -1);
    for (int i = 0; i < 150; ++i)
        Draw(p);
    // One drawing with part 2, one with part 0 and 150 repeats make 152: drawing adds to the list
    // and doesn't clear it.
    EXPECT_EQ(State.SizeHotspots.size(), 152u);
}

TEST_F(Dimensions, OnAPictureTheLabelIsBoldOnRequestAndTheFontPlainAfterwards)
{
    const auto darkPixels = [](const QImage &Picture) {
        int dark = 0;
        for (int y = 0; y < Picture.height(); ++y)
            for (int x = 0; x < Picture.width(); ++x)
                dark += qGray(Picture.pixel(x, y)) < 128;
        return dark;
    };
    const auto picture = [&](int FontSize) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::unique_ptr<PainterCanvas> canvas = PainterCanvas::Open(&image, ZkCanvas::Kind::VCL);
        DimensionLineParams p = Segment(0, 0, 200, 0, 1234);
        // A negative FontSize asks for bold. With either sign the canvas must come back with a
        // plain font of size 10, or later texts on it would inherit the label's font.
        p.FontSize = FontSize;
        DrawDimensionLine(Context, *canvas, p);
        EXPECT_FALSE(canvas->FontBold());
        EXPECT_EQ(canvas->FontSize(), 10);
        return image;
    };
    const QImage plain = picture(10);
    const QImage bold = picture(-10);
    EXPECT_GT(darkPixels(bold), darkPixels(plain));
    // The line, its extension lines, and white under the label.
    EXPECT_EQ(plain.pixelColor(120, 80), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(100, 90), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(300, 90), QColor(Qt::black));
}
