/*
 * Checks the small shape pictures and the outlines they are drawn from. Builder functions turn
 * sizes into a Sketch, whose dots and edges use shape units with Y growing upwards, and DrawSketch
 * scales that to a QImage, where Y grows downwards. The longer side becomes 180 pixels with a
 * margin of 10 around the shape, so 500 x 1500 gives 60 + 20 by 180 + 20.
 */
#include "designer/main_size_sketch.h"

#include <gtest/gtest.h>

namespace {

bool IsBlack(const QImage &Picture, int X, int Y)
{
    return Picture.pixelColor(X, Y) == QColor(Qt::black);
}

TEST(MainSizeSketch, FitsTheShapeInto180PixelsWithItsMargins)
{
    const QImage square = DrawSketch(RectangleSketch(1000, 1000));
    EXPECT_EQ(square.size(), QSize(200, 200));
    EXPECT_TRUE(IsBlack(square, 10, 100));
    EXPECT_TRUE(IsBlack(square, 100, 190));
    EXPECT_EQ(square.pixelColor(100, 100), QColor(Qt::white));
    // A tall shape keeps its proportions.
    EXPECT_EQ(DrawSketch(RectangleSketch(500, 1500)).size(), QSize(80, 200));
    EXPECT_TRUE(DrawSketch(RectangleSketch(0, 0)).isNull());
}

TEST(MainSizeSketch, BalconyBlockShowsOnlyTheChosenWindowsWithLevelTops)
{
    BalconyBlock block;
    block.LeftWindow = true;
    block.RightWindow = false;
    const Sketch left = BalconySketch(block);
    EXPECT_EQ(left.Width, 1200 + 700);
    EXPECT_EQ(left.Height, 2100);
    ASSERT_EQ(left.Edges.size(), 8);
    // The window hangs from the door's top: 1400 high under 2100.
    EXPECT_EQ(left.Dots[0], QPointF(0, 700));
    EXPECT_EQ(left.Dots[1], QPointF(0, 2100));
    EXPECT_EQ(left.Dots[4], QPointF(1200, 0));
    block.RightWindow = true;
    EXPECT_EQ(BalconySketch(block).Edges.size(), 12);
}

// Spring is the height where the arc starts. With sides of 700 the rise is 800, more than half the
// width, so a half circle of radius 600 starts at 1500 - 600 = 900. With sides of 1100 the rise is
// 400 and R is (1440000 + 640000) / 3200 = 650.
struct ArchCase {
    const char *Name;
    int Straight;
    bool Impost;
    double Spring;
    double R;
};

TEST(MainSizeSketch, ArchStandsAHalfCircleOrAFlatterArcOnItsSides)
{
    // 1200 wide, 1500 high overall.
    for (const ArchCase &c : {ArchCase{"rise above half the width", 700, true, 900, 600},
                              ArchCase{"rise below half the width", 1100, false, 1100, (1200.0 * 1200 + 4 * 400 * 400) / 3200},
                              ArchCase{"no rise", 1500, true, 1500, 0}}) {
        SCOPED_TRACE(c.Name);
        const Sketch arch = ArchSketch(1200, 1500, c.Straight, c.Impost);
        ASSERT_EQ(arch.Edges.size(), c.Impost ? 5 : 4);
        const SketchEdge &top = arch.Edges.last();
        EXPECT_EQ(top.A, QPointF(0, c.Spring));
        EXPECT_EQ(top.B, QPointF(1200, c.Spring));
        EXPECT_DOUBLE_EQ(top.R, c.R);
        EXPECT_EQ(arch.Dots[2], QPointF(0, c.Straight));
        EXPECT_FALSE(DrawSketch(arch).isNull());
    }
}

TEST(MainSizeSketch, PolygonIsMeasuredFromTheBoxOfItsPointsAndBulges)
{
    // A square whose top bulges up by 500 (a half circle).
    const Sketch shape = PolygonSketch({{0, 0, 0}, {0, 1000, 500}, {1000, 1000, 0}, {1000, 0, 0}});
    // The bulge of 500 belongs to the edge from the second point to the third, so the box is 1000
    // by 1000 + 500 and the picture 120 + 20 pixels wide.
    EXPECT_DOUBLE_EQ(shape.Width, 1000);
    EXPECT_DOUBLE_EQ(shape.Height, 1500);
    EXPECT_EQ(shape.Edges[1].R, 500);
    const QImage picture = DrawSketch(shape);
    EXPECT_EQ(picture.size(), QSize(140, 200));
    // The arc's top reaches the upper margin.
    EXPECT_TRUE(IsBlack(picture, 70, 10));
}

} // namespace
