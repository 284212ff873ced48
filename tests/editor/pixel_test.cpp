// The classic canvas on an image: exact pixels of fills, text backgrounds
// and pen styles, with the font shipped under tests/fixtures/editor.

#include "drawing_test_support.h"

#include "common/test_support.h"
#include "editor/draw/zk_colors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Draws through a drawing surface into a small white image and compares single pixels with exact
// colours. SetUp whitens the image and attaches it as canvas, the tests draw through Surface, and
// Painted detaches the canvas before the image is read. Once Painted or Runs has been called,
// drawing needs another SetUp, which is why the loops call it in each pass. The scene test uses
// the second canvas instead, where drawing has to stand between BeginScene and EndScene.
class PixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const int font = QFontDatabase::addApplicationFont(FixturePath(QStringLiteral("editor/DejaVuSansMono.ttf")));
        // A font that fails to load gives -1, and the assertion stops before its families are
        // looked up.
        ASSERT_GE(font, 0);
        QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).value(0)));
    }
    void SetUp() override
    {
        Picture.fill(Qt::white);
        View.SetCanvas(&Picture);
        ASSERT_NE(View.Surface().CanvasVCL(), nullptr);
    }
    // Ends painting, so that the image holds everything drawn.
    const QImage &Painted()
    {
        View.SetCanvas(nullptr);
        return Picture;
    }
    // Lengths of the runs of non-white pixels along row Y.
    std::vector<int> Runs(int Y)
    {
        std::vector<int> runs;
        int run = 0;
        for (int x = 0; x < Picture.width(); ++x) {
            // White pixels end a run: black at x 0 to 2 and at 4 with white at 3 gives {3, 1}.
            if (Painted().pixel(x, Y) != qRgb(255, 255, 255)) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
        // A run that reaches the right edge has no white pixel after it to close it.
        if (run > 0)
            runs.push_back(run);
        return runs;
    }

    QImage Picture{120, 60, QImage::Format_RGB32};
    DrawingView View;
    ZkSurface &Surface = View.Surface();
};

TEST_F(PixelTest, PolygonFillsInItsColourAndAlphaZeroStillPaints)
{
    Surface.SetPenColor(ZkBlack);
    for (const QRgb fill : {QRgb(0xFF00C000), QRgb(0x000000FF)}) {
        SetUp();
        Surface.SetFillColor(fill);
        Surface.DrawPolygon({QPointF(10, 10), QPointF(50, 10), QPointF(50, 50), QPointF(10, 50)});
        // 0x000000FF has alpha 0, yet the pixel must be opaque blue, 0xFF0000FF.
        EXPECT_EQ(Painted().pixel(30, 30), fill | 0xFF000000);
        EXPECT_EQ(Picture.pixel(10, 30), qRgb(0, 0, 0)) << "the outline";
        EXPECT_EQ(Picture.pixel(60, 30), qRgb(255, 255, 255));
    }
}

TEST_F(PixelTest, TextBackgroundIsTheFillUnderASolidFillOnly)
{
    for (const ZkBrush style : {ZkBrush::bsSolid, ZkBrush::bsDiagCross}) {
        SetUp();
        Surface.SetFontSize(10);
        Surface.SetFontColor(ZkBlack);
        Surface.SetFillColor(0xFFFF0000);
        Surface.SetFillStyle(style);
        // A space has no ink: its box is all background.
        Surface.DrawCenteredText(40, 30, 1, 1, 0, QStringLiteral("   "), false);
        const QRgb expected = style == ZkBrush::bsSolid ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(Painted().pixel(45, 35), expected);
    }
}

TEST_F(PixelTest, DottedAndDashDotPensLeaveTheirPatterns)
{
    Surface.SetPenColor(ZkBlack);
    Surface.SetPenWidth(1);
    Surface.SetPenStyle(2);
    Surface.DrawLineR(0, 20, 119, 20, 0);
    Surface.SetPenStyle(3);
    Surface.DrawLineR(0, 40, 119, 40, 0);
    // Runs detaches the canvas, so both lines have to be drawn before the first count.
    const std::vector<int> dots = Runs(20);
    const std::vector<int> dashDot = Runs(40);
    ASSERT_GT(dots.size(), 20u);
    // A longest run of 1 makes every run a single pixel; a solid line would be one long run.
    EXPECT_EQ(*std::max_element(dots.begin(), dots.end()), 1);
    ASSERT_GT(dashDot.size(), 4u);
    EXPECT_GE(*std::max_element(dashDot.begin(), dashDot.end()), 3) << "the dashes";
    EXPECT_EQ(*std::min_element(dashDot.begin(), dashDot.end()), 1) << "the dots";
}

TEST_F(PixelTest, SceneCanvasDrawsBetweenItsScenesWithItsCrossTile)
{
    View.SetCanvasFMX(&Picture);
    ZkCanvas *scene = Surface.CanvasFMX();
    ASSERT_NE(scene, nullptr);
    const QList<QPointF> square = {QPointF(0, 0), QPointF(40, 0), QPointF(40, 40), QPointF(0, 40)};
    Surface.SetFillColor(0xFF0000FF);
    Surface.DrawPolygon(square);
    EXPECT_EQ(Picture.pixel(20, 20), qRgb(255, 255, 255)) << "nothing outside a scene";

    ASSERT_TRUE(scene->BeginScene());
    // Red behind the pattern tells its gaps apart from the white image.
    scene->Clear(0xFFFF0000);
    Surface.SetPenColor(0xFF0000FF);
    Surface.SetFillStyle(ZkBrush::bsCross);
    Surface.DrawPolygon(square);
    scene->EndScene();
    EXPECT_EQ(Picture.pixel(5, 22), qRgb(0, 0, 255)) << "the tile's vertical line";
    EXPECT_EQ(Picture.pixel(22, 15), qRgb(0, 0, 255)) << "the tile's horizontal line";
    EXPECT_EQ(Picture.pixel(22, 22), qRgb(255, 0, 0)) << "between the lines";
    // This point lies outside the 40 by 40 square, so its red comes from Clear alone.
    EXPECT_EQ(Picture.pixel(80, 50), qRgb(255, 0, 0)) << "the cleared scene";
}

} // namespace
