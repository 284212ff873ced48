// The canvas layer on a recording canvas: setters by canvas kind, restored
// state, transforms, text placement and primitives that are skipped.

#include "drawing_test_support.h"

#include "editor/draw/zk_colors.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = ZkCanvas::Kind;

// Each TEST_P below runs once per canvas kind. Member order matters: Canvas takes its kind from
// GetParam() when constructed, and Surface, which is handed a pointer to Canvas, is declared after
// it and so destroyed first.
class SurfaceTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // With these values a model point (x, y) lands on the screen at (10 + x, ScreenBase - y).
        // The expected points below follow from that with a ScreenBase of 1000: model (30.5, 40)
        // becomes (40.5, 960).
        Image.DeltaX = 10;
        Image.DeltaY = ScreenBase;
        Image.CurrMST = 1;
        Surface.SetZkCanvas(&Canvas);
    }
    bool IsVCL() const { return GetParam() == Kind::VCL; }
    // A colour as this canvas holds it.
    quint32 Held(QRgb C) const { return IsVCL() ? AlphaColorToColor(C) : C; }

    TZkImage Image;
    RecordingCanvas Canvas{GetParam()};
    ZkSurface Surface;
};

TEST(PixelOfTest, RoundsHalvesToEvenAndRefusesWhatIsNoPixel)
{
    // The large values sit on both sides of the int range: 2147483647.4 still rounds down to the
    // largest int, 2147483647.6 would round to one above it, and -2147483649 is one below the
    // smallest.
    const struct {
        double V;
        std::optional<int> Pixel;
    } cases[] = {
        {0.5, 0},        {1.5, 2},         {2.5, 2},          {-0.5, 0},
        {-1.5, -2},      {2.4999, 2},      {2147483647.4, 2147483647},
        {2147483647.6, std::nullopt},      {-2147483649.0, std::nullopt},
        {std::nan(""), std::nullopt},      {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PixelOf(c.V), c.Pixel) << c.V;
}

TEST(ColorTest, ClassicColoursDropAlphaAndSwapRedAndBlue)
{
    // The bytes 80 11 22 33 are alpha, red, green, blue. Dropping 80 and swapping 11 with 33 gives
    // 00332211; the way back has no alpha to restore and makes the colour opaque.
    EXPECT_EQ(AlphaColorToColor(0x80112233), 0x00332211u);
    EXPECT_EQ(AlphaColorToColor(0x00FF0000), 0x000000FFu);
    EXPECT_EQ(ColorToAlphaColor(0x00332211), 0xFF112233u);
}

TEST_P(SurfaceTest, DrawLineUsesAWidthForOneLineAndKeepsTheCurrentOne)
{
    Surface.SetPenWidth(2);
    // Width 0 means the pen's current width, here 2, while 5 holds for this one line. The recorded
    // operation shows the width used and the canvas shows what is left afterwards.
    for (const int width : {0, 5}) {
        Canvas.Ops.clear();
        Surface.DrawLine(Image, 1, 2, 30.5, 40, width);
        ASSERT_EQ(Canvas.Ops.size(), 1u);
        EXPECT_EQ(Canvas.Ops[0].PenWidth, width == 0 ? 2 : width);
        EXPECT_EQ(Canvas.PenWidth(), 2);
        const QPointF end = Canvas.Ops[0].Points[1];
        // 10 + 30.5 rounds to the even 40 on the classic canvas.
        EXPECT_EQ(end, IsVCL() ? QPointF(40, 960) : QPointF(40.5, 960));
    }
    // The canvas now throws in the middle of the call, with the pen at 5. The width must go back
    // to 2 on that path too, or later lines would be drawn too thick.
    Canvas.Failing = true;
    EXPECT_THROW(Surface.DrawLine(Image, 0, 0, 1, 1, 5), Exception);
    EXPECT_EQ(Canvas.PenWidth(), 2);
}

TEST_P(SurfaceTest, CoordinatesThatAreNoPixelSkipTheirPrimitive)
{
    // 3e9 is a finite number beyond the int range, so it is refused where coordinates become whole
    // pixels, on the classic canvas. NaN and infinity are refused on both kinds.
    const double huge = 3e9;
    const double nan = std::nan("");
    Surface.DrawLineR(0, 0, nan, 1, 0);
    Surface.DrawLineR(0, std::numeric_limits<double>::infinity(), 1, 1, 0);
    Surface.DrawPolygon({QPointF(0, 0), QPointF(nan, 5), QPointF(5, 5)});
    Surface.DrawCircle(nan, 0, 3);
    Surface.DrawCenteredText(nan, 0, 0, 0, 0, QStringLiteral("x"), false);
    if (IsVCL()) {
        Surface.DrawLineR(0, 0, huge, 1, 0);
        Surface.DrawPolygon({QPointF(0, 0), QPointF(-huge, 5), QPointF(5, 5)});
        Surface.DrawCircle(0, 0, huge);
    }
    EXPECT_TRUE(Canvas.Ops.empty());
    // An ordinary line still arrives, so the empty list above comes from skipping and not from a
    // canvas that records nothing.
    Surface.DrawLineR(0, 0, 1, 1, 0);
    EXPECT_EQ(Canvas.Ops.size(), 1u);
}

TEST_P(SurfaceTest, PenStylesFollowTheCanvasKind)
{
    // The order of the rows matters. Style 1 follows style 2, so the classic pen still holds the
    // dots set by the row before, while the scene pen changes to dashes.
    const struct {
        int SD;
        Qt::PenStyle VCL;
        Qt::PenStyle FMX;
    } cases[] = {
        {2, Qt::DotLine, Qt::DotLine},
        {1, Qt::DotLine, Qt::DashLine}, // the classic pen keeps its style
        {3, Qt::DashDotLine, Qt::DashDotLine},
        {7, Qt::DashDotLine, Qt::DashDotLine},
        {4, Qt::DashDotDotLine, Qt::DashDotDotLine},
        {0, Qt::SolidLine, Qt::SolidLine},
    };
    for (const auto &c : cases) {
        Surface.SetPenStyle(c.SD);
        EXPECT_EQ(Canvas.PenStyle(), IsVCL() ? c.VCL : c.FMX) << c.SD;
    }
}

TEST_P(SurfaceTest, ColoursGoOutInTheCanvasKindsForm)
{
    Surface.SetPenColor(0x80112233);
    EXPECT_EQ(Canvas.PenColor(), IsVCL() ? 0x00332211u : 0x80112233u);
}

TEST_P(SurfaceTest, NegativeFontSizeIsBoldOnTheClassicCanvas)
{
    // The scene canvas takes the size in pixels at 96 per inch, so 10 points become 10 * 96 / 72 =
    // 13.33. The minus sign is dropped on both kinds.
    Surface.SetFontSize(-10);
    EXPECT_DOUBLE_EQ(Canvas.FontSize(), IsVCL() ? 10.0 : 10 * 96.0 / 72);
    EXPECT_EQ(Canvas.FontBold(), IsVCL());
    // A positive size has to clear the bold left by the negative one, or it would stick to all
    // later text.
    Surface.SetFontSize(10);
    EXPECT_DOUBLE_EQ(Canvas.FontSize(), IsVCL() ? 10.0 : 10 * 96.0 / 72);
    EXPECT_FALSE(Canvas.FontBold());
}

TEST_P(SurfaceTest, FontColourIsTheFillOnTheSceneCanvas)
{
    // The fill is set before the font colour on purpose: on the scene canvas both share one slot,
    // so the later call wins, while the classic canvas keeps green and blue apart.
    Surface.SetFillColor(0xFF00FF00);
    Surface.SetFontColor(0xFF0000FF);
    EXPECT_EQ(Canvas.FillColor(), Held(IsVCL() ? 0xFF00FF00 : 0xFF0000FF));
    EXPECT_EQ(Canvas.FontColor(), Held(0xFF0000FF));
}

TEST_P(SurfaceTest, FillIsWhiteAndSolidAfterPolyRectAndText)
{
    TXMLItem contur;
    // The vertices carry no radius, so the triangle has straight edges and is recorded as one
    // polygon.
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}}) {
        TXMLItem *v = contur.New(QStringLiteral("V"));
        SetNum(v, mn::X, x);
        SetNum(v, mn::Y, y);
    }
    // Sets a fill that is neither white nor solid, so that each check below sees a real reset and
    // not a leftover of the previous one.
    const auto dirty = [&] {
        Surface.SetFillColor(0xFF00FF00);
        Surface.SetFillStyle(ZkBrush::bsCross);
    };
    dirty();
    Surface.DrawPolyRect(Image, contur, 0xFF123456, ZkBrush::bsDiagCross);
    ASSERT_EQ(Canvas.Ops.size(), 1u);
    // The operation holds the fill at the moment of drawing; the canvas getters below it give the
    // fill after the call has put it back.
    EXPECT_EQ(Canvas.Ops[0].FillColor, Held(0xFF123456));
    EXPECT_EQ(Canvas.Ops[0].FillStyle, ZkBrush::bsDiagCross);
    EXPECT_EQ(Canvas.FillColor(), Held(ZkWhite));
    EXPECT_EQ(Canvas.FillStyle(), ZkBrush::bsSolid);

    dirty();
    // The reset must also happen when the drawing throws, otherwise the contour's fill would leak
    // into the next primitive.
    Canvas.Failing = true;
    EXPECT_THROW(Surface.DrawPolyRect(Image, contur, 0xFF123456, ZkBrush::bsSolid), Exception);
    EXPECT_EQ(Canvas.FillColor(), Held(ZkWhite));
    EXPECT_EQ(Canvas.FillStyle(), ZkBrush::bsSolid);
    Canvas.Failing = false;

    dirty();
    Surface.DrawCenteredText(50, 50, 0, 0, 0, QStringLiteral("ab"), false);
    EXPECT_EQ(Canvas.FillColor(), Held(ZkWhite));
    // Only the classic canvas turns its fill style back to solid.
    EXPECT_EQ(Canvas.FillStyle(), IsVCL() ? ZkBrush::bsSolid : ZkBrush::bsCross);
}

TEST_P(SurfaceTest, PolyRectTurnsAnEdgeWithARadiusIntoOneDegreeArcPoints)
{
    // A 100 square, clockwise, whose bottom edge (last vertex to first)
    // bulges 100 down.
    TXMLItem contur;
    // The radius of a vertex belongs to the edge that starts there, so the one on the last vertex
    // bends the edge that wraps round to the first. A chord of 100 with radius 100 makes an
    // equilateral triangle with the centre: 60 degrees, and the centre lies 100 * sqrt(3) / 2 =
    // 86.6 from the chord.
    for (const auto &[x, y, r] : {std::tuple{0.0, 0.0, 0.0}, {0.0, 100.0, 0.0}, {100.0, 100.0, 0.0},
                                  {100.0, 0.0, 100.0}}) {
        TXMLItem *v = contur.New(QStringLiteral("V"));
        SetNum(v, mn::X, x);
        SetNum(v, mn::Y, y);
        SetNum(v, mn::R, r);
    }
    Surface.DrawPolyRect(Image, contur, ZkWhite, ZkBrush::bsSolid);
    ASSERT_EQ(Canvas.Ops.size(), 1u);
    const QList<QPointF> &points = Canvas.Ops[0].Points;
    // The four corners come first and unchanged; the arc's inner points follow the last corner.
    ASSERT_EQ(points.mid(0, 4),
              (QList<QPointF>{{10, 1000}, {10, 900}, {110, 900}, {110, 1000}}));
    // A 60 degree arc: 59 points between its ends, all below the chord and
    // on the circle about (60, 1000 - 86.6) on the screen.
    ASSERT_EQ(points.size(), 4 + 59);
    for (const QPointF &p : points.mid(4)) {
        EXPECT_GT(p.y(), 1000);
        // The tolerance leaves room for the classic canvas, which rounds both coordinates to whole
        // pixels.
        EXPECT_NEAR(std::hypot(p.x() - 60, p.y() - (1000 - 86.6025)), 100, 1.5);
    }
    EXPECT_GT(points[5].x(), points[60].x()) << "the arc runs from the last vertex to the first";
}

TEST_P(SurfaceTest, TextIsCentredOnlyWhenCentreAndAngleAreZero)
{
    const QString s = QStringLiteral("abcd"); // 24 x 10
    // The scene canvas places and turns the box through its matrix, so the box's centre has to be
    // mapped before it can be compared with a screen point.
    const auto centre = [&](const CanvasOp &box) { return box.Matrix.map(box.Rect.center()); };
    // In the first row the classic text is centred on (100, 200): half of 24 x 10 is taken off,
    // giving (88, 195). As soon as an angle or a centre is given, it starts at (100, 200) itself.
    // The scene box moves to the given centre if either coordinate is not zero, so the last row
    // goes to (150, 0) with its zero y taken literally.
    const struct {
        double XC, YC, A;
        QPointF Corner;  // classic canvas: where the text starts
        QPointF Centre;  // scene canvas: the box's centre
    } cases[] = {
        {0, 0, 0, {88, 195}, {100, 200}},
        {0, 0, 30, {100, 200}, {100, 200}},
        {150, 250, 30, {100, 200}, {150, 250}},
        {150, 0, 0, {100, 200}, {150, 0}},
    };
    for (const auto &c : cases) {
        Canvas.Ops.clear();
        Surface.DrawCenteredText(100, 200, c.XC, c.YC, c.A, s, false);
        if (IsVCL()) {
            const auto texts = Canvas.OfKind(CanvasOp::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].Points[0], c.Corner);
            EXPECT_EQ(texts[0].Angle, c.A);
        } else {
            const auto boxes = Canvas.OfKind(CanvasOp::Box);
            ASSERT_EQ(boxes.size(), 1u);
            const QPointF at = centre(boxes[0]);
            EXPECT_NEAR(at.x(), c.Centre.x(), 1e-9);
            EXPECT_NEAR(at.y(), c.Centre.y(), 1e-9);
            // The rectangle is the same for all rows because it is in local coordinates: the
            // text's 24 x 10 with one unit more on the left and on the right.
            EXPECT_EQ(boxes[0].Rect, QRectF(-1, 0, 26, 10));
        }
    }
}

TEST_P(SurfaceTest, ContourLabelsSitOnTheInnerPointOnTheirColour)
{
    TXMLItem square;
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {100.0, 0.0}}) {
        TXMLItem *v = square.New(QStringLiteral("V"));
        SetNum(v, mn::X, x);
        SetNum(v, mn::Y, y);
    }
    SetInt(Image.DConfig(), ModelName("FontSizes"), 0);
    Surface.WriteTextOnPolyRect(Image, square, QStringLiteral("ab"), 0xFF00FF00);
    EXPECT_EQ(Canvas.FontSize(), IsVCL() ? 8 : 8 * 96.0 / 72) << "FontSizes 0 is 8";
    EXPECT_EQ(Canvas.FillColor(), Held(ZkWhite));
    if (IsVCL()) {
        ASSERT_EQ(Canvas.Ops.size(), 1u);
        // The square's inner point is its middle (50, 50), on the screen (60, 950). The two
        // letters measure 12 x 10, so the text starts 6 to the left and 5 above.
        EXPECT_EQ(Canvas.Ops[0].Points[0], QPointF(60 - 6, 950 - 5));
        EXPECT_EQ(Canvas.Ops[0].FillColor, Held(0xFF00FF00));
        EXPECT_EQ(Canvas.Ops[0].FontColor, Held(DrawingBlack()));
    } else {
        // The font colour, set after the background, is the scene's one fill.
        ASSERT_EQ(Canvas.Ops.size(), 2u);
        EXPECT_EQ(Canvas.Ops[0].Matrix.map(Canvas.Ops[0].Rect.center()), QPointF(60, 950));
        EXPECT_EQ(Canvas.Ops[0].FillColor, Held(DrawingBlack()));
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SurfaceTest, ::testing::Values(Kind::VCL, Kind::FMX),
                         [](const auto &Info) { return Info.param == Kind::VCL ? "VCL" : "FMX"; });

TEST(SceneCanvasTest, TextIsInThePenColourOnTheFillSetLast)
{
    RecordingCanvas canvas(Kind::FMX);
    ZkSurface surface;
    surface.SetZkCanvas(&canvas);
    surface.SetPenColor(0xFF112233);
    surface.SetFillColor(0xFF00FF00);
    surface.SetFontColor(0xFF0000FF);
    // The blanks round the text are trimmed before it is drawn. The box comes first with the font
    // colour, which replaced the green fill, and the letters then use the pen colour as their
    // fill.
    surface.DrawCenteredText(0, 0, 40, 40, 45, QStringLiteral(" ab "), false);
    ASSERT_EQ(canvas.Ops.size(), 2u);
    EXPECT_EQ(canvas.Ops[0].What, CanvasOp::Box);
    EXPECT_EQ(canvas.Ops[0].FillColor, 0xFF0000FFu);
    EXPECT_EQ(canvas.Ops[1].What, CanvasOp::BoxText);
    EXPECT_EQ(canvas.Ops[1].FillColor, 0xFF112233u);
    EXPECT_EQ(canvas.Ops[1].S, QStringLiteral("ab"));
}

TEST(DrawViewCanvasTest, ADeviceThatCannotBePaintedLeavesNoCanvas)
{
    TZkImage image;
    DrawingView view;
    image.SetView(&view);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QImage nothing;
    // Each round first attaches a picture that can be painted, so the null image has to remove a
    // live canvas, not merely fail to create one.
    for (const bool scene : {false, true}) {
        if (scene)
            view.SetCanvasFMX(&picture);
        else
            view.SetCanvas(&picture);
        EXPECT_EQ(view.Canvas(), &picture);
        EXPECT_EQ(view.Surface().CanvasFMX() != nullptr, scene);
        EXPECT_EQ(view.Surface().CanvasVCL() != nullptr, !scene);
        if (scene)
            view.SetCanvasFMX(&nothing);
        else
            view.SetCanvas(&nothing);
        EXPECT_EQ(view.Canvas(), nullptr);
        EXPECT_EQ(view.Surface().Current(), nullptr);
    }
    // From here on the view has no canvas: measuring gives 0 and the drawing calls must return
    // quietly.
    EXPECT_EQ(image.TextWidth(QStringLiteral("abc")), 0);
    EXPECT_EQ(image.TextHeight(QStringLiteral("abc")), 0);
    view.DrawSize(image, 0, 10, 30, 10, 30, 5, QString(), true, 0);
    view.Surface().DrawLineR(0, 0, 39, 39, 3);
    view.Surface().DrawCircle(20, 20, 10);
    view.DrawVertex(image, 1, 1);
    // The size call must not even create its list in the level, since a size that was not drawn
    // has no place to record.
    EXPECT_EQ(image.LevelItem(0)->IndexOfName(QStringLiteral("Sizes")), -1);
    // The line from (0, 0) to (39, 39) would cross this pixel if it still reached the earlier
    // picture.
    EXPECT_EQ(picture.pixel(20, 20), qRgb(255, 255, 255));
}

} // namespace
