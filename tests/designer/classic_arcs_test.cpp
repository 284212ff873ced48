// The classic arc and the arched impost's dimensions.

#include "editor/drawing_test_support.h"

#include "designer/classic/classic_arcs.h"
#include "designer/classic/classic_drawing_context.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// An arc drawn with the model's (0, 0) at the picture's (100, 200).
QImage Arc(double x1, double y1, double x2, double y2, double r)
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.translate(100, 200);
    DrawElipse(painter, x1, y1, x2, y2, r);
    return image;
}

// Some pixel next to (x, y) (model point) is drawn.
bool Drawn(const QImage &Picture, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Picture.pixelColor(100 + x + dx, 200 + y + dy) == QColor(Qt::black))
                return true;
    return false;
}

struct ArcDimensions : ::testing::Test {
    ClassicDrawingState State;
    ClassicDrawingContext Context{State, nullptr};
    RecordingCanvas Canvas;

    ArcDimensions()
    {
        State.DrawZoom = 0.5;
        State.DrawOriginX = 30;
        State.DrawOriginY = 30;
        State.TextUnit = 10;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
            texts << op.S;
        return texts;
    }
};

} // namespace

TEST(ClassicArcs, ArcBulgesToTheRightForAPositiveRadiusToTheLeftForANegative)
{
    const QImage below = Arc(0, 0, 200, 0, 100);
    EXPECT_TRUE(Drawn(below, 100, 100));
    EXPECT_FALSE(Drawn(below, 100, -100));
    const QImage above = Arc(0, 0, 200, 0, -100);
    EXPECT_TRUE(Drawn(above, 100, -100));
    EXPECT_FALSE(Drawn(above, 100, 100));
}

TEST(ClassicArcs, EqualEndsDrawTheCircleAndATooLongChordFallsShort)
{
    const QImage circle = Arc(100, 0, 100, 0, 50);
    for (const QPoint p : {QPoint(100, 50), QPoint(100, -50), QPoint(50, 0), QPoint(150, 0)})
        EXPECT_TRUE(Drawn(circle, p.x(), p.y())) << p.x() << ", " << p.y();
    // The circle of radius 50 about the chord's middle, from the ray to
    // (0, 0) round to the ray to (200, 0): its lower half only.
    const QImage short_ = Arc(0, 0, 200, 0, 50);
    EXPECT_TRUE(Drawn(short_, 100, 50));
    EXPECT_FALSE(Drawn(short_, 100, -50));
    EXPECT_FALSE(Drawn(short_, 0, 0));
    EXPECT_FALSE(Drawn(short_, 200, 0));
}

TEST_F(ArcDimensions, HalfCircleArchHasItsRadiusOnTheCrownWithSpanAndRise)
{
    // An arch of 600 mm radius over a 1200 mm span, drawn at half size: from
    // right to left with a positive radius it bulges upwards. The ends'
    // texts are the same, whatever their last digits.
    DrawArcDimensions(Context, Canvas, 630, 330, 30.0000000000001, 330.0000000000001, 300);
    EXPECT_EQ(Texts(), QStringList({" R 600 ", "1200", "600"}));
    // " R 600 " is 42 x 10 on this canvas, centred on the crown (330, 30).
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Text).front().Points.front(), QPointF(309, 25));
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Text).front().FillColor, 0x00FFFFFFu);
    // Span along the top from left to right, rise upwards.
    const std::vector<CanvasOp> lines = Canvas.OfKind(CanvasOp::Line);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1].Points.front(), QPointF(30, 30));
    EXPECT_EQ(lines[8].Points.front(), QPointF(30, 330));
}

TEST_F(ArcDimensions, ShallowArchHasASpanChainAndARiseChain)
{
    // Radius 1000 mm over 1200: the crown stands 200 mm over the ends.
    DrawArcDimensions(Context, Canvas, 630, 330, 30, 330, 500);
    EXPECT_EQ(Texts(), QStringList({" R 1000 ", "1200", "200"}));
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Text).front().Points.front(), QPointF(330 - 24, 230 - 5));
}
