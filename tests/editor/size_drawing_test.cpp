// Dimensions: their lines, label, record and highlight.

#include "drawing_test_support.h"

#include "editor/draw/size_drawing.h"
#include "editor/draw/zk_colors.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SizeDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The designer is cleared before the view and scale are set. At scale 1 and DeltaX 0 a
        // screen x equals the model X, which the selected vertex test relies on.
        Image.ClearDesigner();
        Image.SetView(&View);
        View.Surface().SetZkCanvas(&Canvas);
        Image.CurrMST = 1;
        Image.DeltaX = 0;
        Image.DeltaY = ScreenBase;
    }
    // Takes screen points and fixes the distance of the dimension line from them at 20 pixels. The
    // value l is passed separately and need not match the distance between the points. With FS 0
    // the label takes the model's FontSizes.
    TXMLItem *Size(double x1, double y1, double x2, double y2, double l, bool Arrows = true,
                   const QString &DSC = QString(), int FS = 0)
    {
        return DrawSize(View.Surface(), Image, x1, y1, x2, y2, l, 20, DSC, Arrows, FS);
    }

    TZkImage Image;
    DrawingView View;
    RecordingCanvas Canvas;
};

TEST_F(SizeDrawingTest, AHorizontalSizeWritesItsRecordAndLeavesAGapForItsLabel)
{
    const TXMLItem *rec = Size(100, 400, 600, 400, 500);
    ASSERT_NE(rec, nullptr);
    // The returned pointer is the entry in the level's Sizes list itself, so checks on it read
    // what the model holds.
    EXPECT_EQ(Image.LevelItem(0)->NamedItem(QStringLiteral("Sizes"))->SubItems(0), rec);
    // The record's place is the middle of the dimension line: halfway between 100 and 600, and 20
    // above 400.
    EXPECT_DOUBLE_EQ(Num(rec, mn::X), 350);
    EXPECT_DOUBLE_EQ(Num(rec, mn::Y), 380);
    EXPECT_DOUBLE_EQ(Num(rec, mn::L), 500);
    EXPECT_DOUBLE_EQ(Num(rec, QStringLiteral("FA")), 0);
    EXPECT_EQ(Txt(rec, ModelName("TEXT")), QStringLiteral("500"));
    // The label is 18 x 10: its box's corner is 9 left of and 5 above the middle.
    EXPECT_DOUBLE_EQ(Num(rec, QStringLiteral("XMT")), 341);
    EXPECT_DOUBLE_EQ(Num(rec, QStringLiteral("YMT")), 375);

    const auto lines = Canvas.OfKind(CanvasOp::Line);
    // Stops the test before the indexing below when lines are missing. The order is fixed:
    // extension line, the two halves of the dimension line, extension line, then two strokes for
    // each head.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].Points, (QList<QPointF>{{100, 400}, {100, 380}}));
    EXPECT_EQ(lines[1].Points, (QList<QPointF>{{100, 380}, {341, 380}}));
    // The second half resumes at 359, the label's left edge 341 plus its width 18.
    EXPECT_EQ(lines[2].Points, (QList<QPointF>{{359, 380}, {600, 380}}));
    EXPECT_EQ(lines[3].Points, (QList<QPointF>{{600, 380}, {600, 400}}));
    // Open arrow heads: 10 pixels at 9 degrees, back along the line.
    EXPECT_EQ(lines[4].Points, (QList<QPointF>{{600, 380}, {590, 378}}));
    // 10 * cos 9° is 9.88 and 10 * sin 9° is 1.56, so the stroke's end (590.12, 381.56) rounds to
    // (590, 382).
    EXPECT_EQ(lines[5].Points, (QList<QPointF>{{600, 380}, {590, 382}}));
    EXPECT_EQ(lines[6].Points, (QList<QPointF>{{100, 380}, {110, 382}}));
    EXPECT_EQ(lines[7].Points, (QList<QPointF>{{100, 380}, {110, 378}}));
    for (const CanvasOp &line : lines)
        EXPECT_EQ(line.PenWidth, 1);

    const auto texts = Canvas.OfKind(CanvasOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Points[0], QPointF(341, 375));
    EXPECT_EQ(texts[0].S, QStringLiteral("500"));
    EXPECT_EQ(texts[0].FontColor, AlphaColorToColor(DrawingBlack()));
    EXPECT_EQ(texts[0].FillColor, AlphaColorToColor(ZkWhite));
    EXPECT_EQ(Canvas.FontSize(), 10) << "the model's FontSizes";
}

// Rounding halves up would turn 498.5 into 499, where 498 is expected. A value of -0.4 has to lose
// its sign as well, and a given text replaces the number altogether.
TEST_F(SizeDrawingTest, LabelsRoundHalvesToEvenUnlessATextIsGiven)
{
    const struct {
        double L;
        QString DSC;
        QString Text;
    } cases[] = {
        {499.5, {}, QStringLiteral("500")},
        {498.5, {}, QStringLiteral("498")},
        {-0.4, {}, QStringLiteral("0")},
        {1234.49, {}, QStringLiteral("1234")},
        {10, QStringLiteral("R 10"), QStringLiteral("R 10")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Txt(Size(0, 0, 100, 0, c.L, true, c.DSC), ModelName("TEXT")), c.Text) << c.L;
}

// Without arrows the extension and dimension lines go too, not just the heads. The nonzero FS of
// 12 takes the place of the model's 10.
TEST_F(SizeDrawingTest, WithoutArrowsOnlyTheLabelIsDrawnAndTheRecordWritten)
{
    const TXMLItem *rec = Size(100, 400, 600, 400, 500, false, QString(), 12);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(Canvas.OfKind(CanvasOp::Line).empty());
    EXPECT_EQ(Canvas.OfKind(CanvasOp::Text).size(), 1u);
    EXPECT_EQ(Canvas.FontSize(), 12);
}

// Both vertical directions give 90, and a leftward size gives 0 instead of 180, so no label stands
// upside down.
TEST_F(SizeDrawingTest, UpwardAndLeftwardSizesTurnTheirLabelReadably)
{
    const struct {
        double X1, Y1, X2, Y2;
        double FA;
    } cases[] = {
        {100, 600, 100, 100, 90}, {100, 100, 100, 600, 90}, {600, 400, 100, 400, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Num(Size(c.X1, c.Y1, c.X2, c.Y2, 500), QStringLiteral("FA")), c.FA);
}

// FA is in degrees and positive when the text climbs to the right. Swapping the end points leaves
// it unchanged: down to the right and up to the left both give -36.87.
TEST_F(SizeDrawingTest, ADiagonalSizesLabelRunsAlongItsLine)
{
    const double shallow = std::atan2(3, 4) * 180 / M_PI; // 36.87
    const double steep = std::atan2(2, 1) * 180 / M_PI;   // 63.43
    const struct {
        const char *Name;
        double X1, Y1, X2, Y2;
        double FA;
    } cases[] = {
        {"down to the right", 100, 100, 500, 400, -shallow},
        {"up to the right", 100, 400, 500, 100, shallow},
        {"down to the left", 500, 100, 100, 400, shallow},
        {"up to the left", 500, 400, 100, 100, -shallow},
        {"steeply down to the right", 100, 100, 200, 300, -steep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TXMLItem *rec = Size(c.X1, c.Y1, c.X2, c.Y2, 500);
        const double a = Num(rec, QStringLiteral("FA"));
        EXPECT_NEAR(a, c.FA, 1e-9);
        // The text's direction on the screen (Y down) is parallel to the line.
        const double along = std::cos(a * M_PI / 180) * (c.Y2 - c.Y1) + std::sin(a * M_PI / 180) * (c.X2 - c.X1);
        // The text runs along (cos a, -sin a) on the screen, and its cross product with the line
        // is 0 when they are parallel. For the first case that is 0.8 * 300 - 0.6 * 400 = 0.
        EXPECT_NEAR(along, 0, 1e-9);
    }
    // The 18 x 10 label of the first size, centred on the middle (312, 234) of
    // its dimension line, has its turned box's corner 4.2 left and 9.4 above it.
    const TXMLItem *rec = Image.LevelItem(0)->NamedItem(QStringLiteral("Sizes"))->SubItems(0);
    // The end points' middle is (300, 250). Moving 20 pixels at right angles to the direction
    // (0.8, 0.6) adds (12, -16).
    EXPECT_NEAR(Num(rec, mn::X), 312, 1e-9);
    EXPECT_NEAR(Num(rec, mn::Y), 234, 1e-9);
    // Turning the half box (-9, -5) by the line's angle gives x = -7.2 + 3 = -4.2 and y = -5.4 - 4
    // = -9.4.
    EXPECT_NEAR(Num(rec, QStringLiteral("XMT")), 307.8, 1e-9);
    EXPECT_NEAR(Num(rec, QStringLiteral("YMT")), 224.6, 1e-9);
}

TEST_F(SizeDrawingTest, ASizeEndingAtTheSelectedVertexIsRed)
{
    // Vertex 1 has X 600, where the size ends. Vertex 0 has X 50, which neither end at 100 or 600
    // touches, so selecting it must leave the label black.
    TXMLItem *contur = Item(Image.LevelItem(0), mn::Conturs)->New(QStringLiteral("C"));
    for (const auto &[x, y] : {std::pair{50.0, 600.0}, {600.0, 600.0}}) {
        TXMLItem *v = contur->New(QStringLiteral("V"));
        SetNum(v, mn::X, x);
        SetNum(v, mn::Y, y);
    }
    Image.SetSelectContur(0);
    Image.SetSelectType(1);
    // The matching vertex goes first, so the second pass also shows that red does not carry over
    // to the next size.
    for (const int index : {1, 0}) {
        Image.SetSelectIndex(index);
        Canvas.Ops.clear();
        // Screen x 600 is the selected vertex when its index is 1.
        Size(100, 400, 600, 400, 500);
        const auto texts = Canvas.OfKind(CanvasOp::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].FontColor, AlphaColorToColor(index == 1 ? ZkRed : DrawingBlack()));
        // The canvas font must be black again even after a red label.
        EXPECT_EQ(Canvas.FontColor(), AlphaColorToColor(DrawingBlack()));
    }
}

} // namespace
