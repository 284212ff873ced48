/*
 * Checks how classic regions are marked with the mouse on the panel, and how they are drawn and
 * found again in a fitted picture. The panel tests share one model of four regions and send
 * presses in pixels, then read the marks back from Panel.RegionSelected, the redraw from
 * Designer.Calls or the pixels of an image. The other tests need no panel: they build their own
 * model or plain vertices and check the rounding of points and the way from model to pixels and
 * back to a region number.
 */
#include "classic_regions_support.h"
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/classic/region_marking.h"
#include "pricing/classic/region_picture.h"

#include <QImage>

namespace {

// A classic model of two rectangles side by side (scale 2: 0..100 and
// 100..200 pixels wide), a region without glass below the first and a
// triangle below the second.
class RegionMarkingTest : public PanelTest {
protected:
    TLineModel &Model = Calc().LineModel;

    void SetUp() override
    {
        Designer.Tip = 0;
        Panel.ClassicDrawingScale = 2;
        SetRectRegion(Model, 1, 0, 0, 50, 50);
        SetRectRegion(Model, 2, 50, 0, 100, 50);
        SetRectRegion(Model, 3, 0, 50, 50, 100, false);
        SetTriangleRegion(Model, 4, 50, 50, 100, 100);
    }

    // A press at the pixel that lands on model point (X, Y) of a preview.
    void Press(bool DoubleClick, double X, double Y)
    {
        // Model 25 is sent as pixel 25 * 2 - 5 = 45.
        Panel.Image1MouseDown(1, DoubleClick, int(X * 2) - 5, int(Y * 2) - 5);
    }

    QList<int> Marked() const { return MarkedRegions(Panel.RegionSelected, Model.CConturS()); }
};

TEST_F(RegionMarkingTest, OnlyADoubleClickOnARectangularGlassRegionFlipsItsMark)
{
    struct Case {
        const char *Name;
        bool DoubleClick;
        double X;
        double Y;
        QList<int> Marked;
    };
    // The rows run in order on one panel and the marks carry over: row 1 marks region 1, the next
    // four must leave it alone, row 6 takes it off again and row 7 starts from no marks. Moving a
    // row changes what the later ones expect.
    const Case cases[] = {
        {"double click on a glass rectangle", true, 25, 25, {1}},
        {"single click", false, 75, 25, {1}},
        {"double click without glass", true, 25, 75, {1}},
        {"double click on a triangle", true, 60, 90, {1}},
        {"double click outside every region", true, 150, 150, {1}},
        {"second double click", true, 25, 25, {}},
        {"double click on the other rectangle", true, 75, 25, {2}},
    };
    for (const Case &c : cases) {
        // Emptied before each press, so the comparison below also proves that one press draws
        // exactly once.
        Designer.Calls.clear();
        Press(c.DoubleClick, c.X, c.Y);
        EXPECT_EQ(Marked(), c.Marked) << c.Name;
        // Every press redraws the preview with the marks it has now.
        QStringList marks;
        for (int region : c.Marked)
            marks << QString::number(region);
        // With no marks the joined list is empty and the expected call reads "RisovSost(4:)".
        EXPECT_EQ(Designer.Calls, QStringList{QStringLiteral("RisovSost(4:%1)").arg(marks.join(QLatin1Char(',')))}) << c.Name;
    }
}

TEST_F(RegionMarkingTest, EveryRegionHoldingThePointFlips)
{
    // A region lying over the first one.
    SetRectRegion(Model, 5, 10, 10, 40, 40);
    // (25, 25) lies in region 1 (0 to 50) and in region 5 (10 to 40), so one press has to mark
    // both.
    Press(true, 25, 25);
    EXPECT_EQ(Marked(), (QList<int>{1, 5}));
}

TEST_F(RegionMarkingTest, APressDrawsTheGlazingBarsOnImage4)
{
    Model.SetLinedCount(1);
    // The bars are numbered from 1, so with a count of 1 this is the single bar.
    GlazingBarLine &bar = Model.LINED(1);
    bar.x1 = 10.25;
    bar.y1 = bar.y2 = 30;
    bar.x2 = 40.25;
    // A fresh white canvas, so that a black pixel can only come from the press below.
    Panel.Images[4] = QImage(250, 250, QImage::Format_RGB32);
    Panel.Images[4].fill(Qt::white);
    Press(false, 25, 25);
    // x 10.25 * 2 = 20.5 rounds to even 20, then the 5 pixels of margin.
    EXPECT_EQ(Panel.Images[4].pixelColor(25, 65), QColor(Qt::black));
    // The far end: 40.25 * 2 = 80.5 rounds to 80, plus 5 gives 85; the row is 30 * 2 + 5 = 65.
    EXPECT_EQ(Panel.Images[4].pixelColor(85, 65), QColor(Qt::black));
    // The pixels just outside both ends stay white, which pins the rounding: an end rounded the
    // other way would miss by one.
    EXPECT_EQ(Panel.Images[4].pixelColor(24, 65), QColor(Qt::white));
    EXPECT_EQ(Panel.Images[4].pixelColor(86, 65), QColor(Qt::white));
}

TEST_F(RegionMarkingTest, ClearingForgetsTheMarksOfEveryRegion)
{
    Press(true, 25, 25);
    Press(true, 75, 25);
    Panel.ClearRegionSelected();
    EXPECT_TRUE(Marked().isEmpty());
}

TEST(RegionPolygon, RoundsHalvesToEven)
{
    // At scale 2 the halves are 0.5, 1.5 and 2.5, which go to 0, 2 and 2; rounding halves up would
    // give 1, 2 and 3. No margin is added at this stage.
    const RegionVertices vertices{{0.25, 0.75, 90, 0}, {1.25, 0.75, 90, 0}};
    EXPECT_EQ(RegionPolygon(vertices, 2), QPolygon({QPoint(0, 2), QPoint(2, 2)}));
}

TEST(ClassicRegionPicture, NumbersTheGlassRegionsAndFindsThemAgain)
{
    TLineModel model;
    SetRectRegion(model, 1, 0, 0, 100, 50);
    SetRectRegion(model, 2, 100, 0, 200, 50);
    SetRectRegion(model, 3, 0, 50, 200, 100, false);
    // 200 x 100 model units into 410 x 300 pixels: scale 2.
    const ClassicRegionPicture picture = ClassicRegionPicture::Fitting(model, QSize(410, 300));
    EXPECT_DOUBLE_EQ(picture.Scale, 2);
    QImage image(410, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    picture.Draw(image, model);
    EXPECT_EQ(image.pixelColor(5, 50), QColor(Qt::black)) << "left edge of region 1";
    EXPECT_EQ(image.pixelColor(5, 150), QColor(Qt::white)) << "region 3 has no glass";
    // The number of region 1 stands at the middle of its box.
    bool numbered = false;
    // Region 1 covers pixels 5 to 205 by 5 to 105, so its middle is (105, 55). The search takes a
    // window around it, since the exact pixels of a digit depend on the font.
    for (int x = 90; x < 120 && !numbered; ++x)
        for (int y = 40; y < 70 && !numbered; ++y)
            numbered = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(numbered);

    EXPECT_EQ(picture.RegionAt(model, QPoint(100, 50)), 1);
    EXPECT_EQ(picture.RegionAt(model, QPoint(300, 50)), 2);
    // This point is inside region 3, but a region without glass is answered like no region, with
    // 0.
    EXPECT_EQ(picture.RegionAt(model, QPoint(100, 150)), 0);
    // Region 2 ends at pixel 200 * 2 + 5 = 405, so 408 is already in the margin.
    EXPECT_EQ(picture.RegionAt(model, QPoint(408, 50)), 0);
}

TEST(ClassicRegionPicture, TheAccessoryDialogOffersTheGlassRegionsAndPicksThemByAPoint)
{
    TLineModel model;
    SetRectRegion(model, 1, 0, 0, 100, 50);
    SetRectRegion(model, 2, 100, 0, 200, 50);
    SetRectRegion(model, 3, 0, 50, 200, 100, false);
    // Same model and size as in the test above, so the same pixels meet the same regions; here the
    // answers are lists of texts instead of a number.
    const ClassicOpenings openings = ClassicOpeningsOf(model, QSize(410, 300));
    EXPECT_EQ(openings.Picture.size(), QSize(410, 300));
    EXPECT_EQ(openings.Numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(openings.RegionsAt(QPointF(300, 50)), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(openings.RegionsAt(QPointF(100, 150)).isEmpty());
}

TEST(ClassicRegionPicture, AModelWithoutRegionsLeavesThePictureAlone)
{
    const TLineModel model;
    const ClassicRegionPicture picture = ClassicRegionPicture::Fitting(model, QSize(100, 100));
    // Scale 0 marks a picture with nothing to fit; drawing and searching must still work with it.
    EXPECT_EQ(picture.Scale, 0);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage shares its pixels until one copy is written to, so painting on image would leave this
    // copy white.
    const QImage before = image;
    picture.Draw(image, model);
    EXPECT_EQ(image, before);
    EXPECT_EQ(picture.RegionAt(model, QPoint(50, 50)), 0);
}

} // namespace
