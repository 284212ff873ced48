/*
 * Checks the thumbnails drawn from template codes by sampling pixels instead of comparing whole
 * images. Each case gives a code, the expected image size, points that must be dark and points
 * that must stay light. DrawnNear does the sampling, with some tolerance for line placement. Codes
 * that cannot be drawn must give a null image.
 */
#include "editor/core/template_sketch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whether some pixel within 2 pixels of (X, Y) is drawn.
bool DrawnNear(const QImage &Image, int X, int Y)
{
    // The window of 5 x 5 pixels absorbs rounding of line positions; valid() skips the part of it
    // that falls outside the image.
    for (int y = Y - 2; y <= Y + 2; ++y)
        for (int x = X - 2; x <= X + 2; ++x)
            if (Image.valid(x, y) && qGray(Image.pixel(x, y)) < 128)
                return true;
    return false;
}

struct SketchCase {
    const char *Name;
    const char *Code;
    QSize Size;
    std::vector<QPoint> Drawn;
    std::vector<QPoint> Blank;
};

TEST(TemplateSketch, CellsAreDrawnInProportionWithTheirMarks)
{
    // The longer side is scaled to 100 pixels and a margin of 50 surrounds the drawing: 700 * 100
    // / 1500 = 47, so the first image is 147 x 200.
    const std::vector<SketchCase> cases = {
        // 700 x 1500: 47 x 100 pixels inside the margin.
        {"fixed cell", "7716", {147, 200}, {{50, 100}, {97, 100}, {73, 100}, {68, 95}}, {{73, 70}}},
        {"tilt-turn right", "7710", {147, 200}, {{73, 75}, {61, 100}, {85, 100}}, {{73, 100}}},
        {"fixed with an impost", "77316", {147, 200}, {{73, 116}, {73, 83}, {73, 133}},
         {{73, 100}}},
        // 2100 x 1500: 100 x 71 pixels, cell borders at 83 and 117.
        {"three cells", "7716716716", {200, 171}, {{83, 85}, {117, 85}, {100, 85}}, {{100, 60}}},
        // 700 x 2200: the top row's 700 mm end at 82.
        {"two rows", "77167716", {132, 200}, {{66, 82}, {66, 66}}, {{66, 100}}},
    };
    for (const SketchCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = DrawModelTemplate({200, 200}, QString::fromLatin1(c.Code));
        ASSERT_EQ(image.size(), c.Size);
        for (const QPoint &p : c.Drawn)
            EXPECT_TRUE(DrawnNear(image, p.x(), p.y())) << p.x() << ", " << p.y();
        for (const QPoint &p : c.Blank)
            EXPECT_FALSE(DrawnNear(image, p.x(), p.y())) << p.x() << ", " << p.y();
    }
}

TEST(TemplateSketch, ForeignCodeDrawsNothing)
{
    EXPECT_TRUE(DrawModelTemplate({200, 200}, QStringLiteral("7799")).isNull());
    EXPECT_TRUE(DrawModelTemplate({200, 200}, QString()).isNull());
}

} // namespace
