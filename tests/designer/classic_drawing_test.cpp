// The classic drawing of a whole construction, on a picture and on the
// recording canvas.

#include "classic_window_fixture.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_drawing.h"
#include "foundation/format_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

// Blue is the high byte here, the reverse of the order qRgb uses, so this value is compared with
// recorded pen colours and not with image pixels.
constexpr quint32 VclBlue = 0xFF0000;

// The tests draw either on a QImage through DrawConstruction or on the recording canvas through
// Record, and then examine the written texts, the canvas operations or the contour document.
class ClassicDrawingTest : public ClassicWindowTest {
protected:
    ClassicDrawingTest()
    {
        // The separator and the contour document are shared beyond one test, so each test starts
        // from known values.
        SetDecimalSeparator(QLatin1Char('.'));
        ContourDoc().Clear();
    }

    // The values of the dimensions written, in ascending order.
    std::vector<int> Sizes() const
    {
        // Only texts made wholly of digits count, which leaves out glazing labels such as
        // 1(4-16-4) and angles such as 60°. Repeated values are kept, so the lists compared in the
        // tests also check how often a size is written.
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        std::vector<int> sizes;
        for (const QString &text : Texts())
            if (number.match(text).hasMatch())
                sizes.push_back(text.toInt());
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }

    // The box of a contour of the contour document, millimetres.
    static QRectF Box(const QString &Name)
    {
        // The named contour must exist, as it is used without a check. One that exists but has no
        // points gives an empty rectangle.
        const TXMLItem *contour = ContourItem(Name);
        std::vector<double> xs;
        std::vector<double> ys;
        for (int i = 0; i < contour->SubItemCount(); ++i) {
            xs.push_back(Num(contour->SubItems(i), QStringLiteral("x")));
            ys.push_back(Num(contour->SubItems(i), QStringLiteral("y")));
        }
        if (xs.empty())
            return QRectF();
        const auto [left, right] = std::minmax_element(xs.begin(), xs.end());
        const auto [top, bottom] = std::minmax_element(ys.begin(), ys.end());
        return QRectF(QPointF(*left, *top), QPointF(*right, *bottom));
    }

    // The outline of region 0 with its first edge an arc of Radius bulging up.
    void SetArchedTop(double Radius)
    {
        SetRectangle(1200, 1400);
        // The radius sits on the vertex where its edge starts, so it bends the top edge from (0,
        // 300) to (1200, 300). The tests pass it as a negative number.
        Calc().LineModel.Regions(0) = {
            {0, 300, 0, Radius}, {1200, 300, 0, 0}, {1200, 1400, 90, 0}, {0, 1400, 90, 0}, {0, 300, 0, 0}};
    }
};

using ClassicDrawingScreenshots = ClassicDrawingTest;

} // namespace

TEST_F(ClassicDrawingTest, ZoomFitsTheConstructionBetweenTheMarginsAndKeepsThePictureSize)
{
    SetRectangle(1000, 1000);
    QImage image(493, 493, QImage::Format_RGB32);
    image.fill(Qt::red);
    DrawConstruction(Context, image, Redraw());
    // The margins of 30 on both sides leave 493 - 60 = 433 pixels for 1000 units, hence 0.433.
    EXPECT_NEAR(ClassicDrawing().DrawZoom, 0.433, 1e-12);
    EXPECT_EQ(image.size(), QSize(493, 493));
    // This pixel lies in the margin, so white shows that the whole picture was cleared and not
    // just the part under the drawing.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(Record(Redraw()), QSize(493, 493));
    EXPECT_EQ(ClassicDrawing().DrawOriginX, 30);
    EXPECT_EQ(ClassicDrawing().DrawOriginY, 30);
}

TEST_F(ClassicDrawingTest, NothingDrawableLeavesThePictureAlone)
{
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"a graphic editor's model", [this] { Designer.Tip = 7; }},
        {"a construction without size", [this] { SetRectangle(0, 0); }},
    };
    for (const auto &[name, arrange] : cases) {
        SCOPED_TRACE(name);
        // A drawable rectangle with Tip 0 is restored first, so each case breaks one condition
        // only and the 7 of the first case does not carry over.
        SetRectangle(1000, 1000);
        Designer.Tip = 0;
        arrange();
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QImage before = image;
        DrawConstruction(Context, image, Redraw());
        EXPECT_EQ(image, before);
        EXPECT_FALSE(Record(Redraw()).isValid());
    }
    SetRectangle(1000, 1000);
    // A width of 60 is used up by the two margins of 30, which leaves nothing to draw in.
    ClassicDrawingParams tooSmall = Redraw(60, 493);
    EXPECT_FALSE(Record(tooSmall).isValid()) << "a picture no wider than its margins";
}

TEST_F(ClassicDrawingTest, AConstructionOfOneMillimetreIsACrossInsideTheMargins)
{
    SetRectangle(1, 1);
    EXPECT_EQ(Record(Redraw()), QSize(493, 493));
    ASSERT_EQ(Canvas.Ops.size(), 2u);
    // 463 is 493 - 30, so the two lines are the diagonals of the area inside the margins.
    EXPECT_EQ(Canvas.Ops[0].Points, (QList<QPointF>{{30, 30}, {463, 463}}));
    EXPECT_EQ(Canvas.Ops[1].Points, (QList<QPointF>{{463, 30}, {30, 463}}));
    EXPECT_EQ(Canvas.Ops[0].PenColor, 0u);
}

TEST_F(ClassicDrawingTest, APolygonModelTriplesWideMargins)
{
    SetRectangle(1000, 1000);
    Designer.Tip = 2;
    Record(Redraw());
    // Three times the usual 30. With WideMargins off, the same polygon model goes back to 30.
    EXPECT_EQ(ClassicDrawing().DrawOriginX, 90);
    EXPECT_EQ(ClassicDrawing().DrawOriginY, 90);
    ClassicDrawingParams narrow = Redraw();
    narrow.WideMargins = false;
    Record(narrow);
    EXPECT_EQ(ClassicDrawing().DrawOriginX, 30);
}

TEST_F(ClassicDrawingTest, ARegionFilterDrawsItsOpeningAlone)
{
    LoadClassicWindow();
    ClassicDrawing().RegionFilter = 2;
    Record(Redraw());
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("2(4-16-4)")));
    EXPECT_FALSE(texts.contains(QStringLiteral("1(4-16-4)")));
    // No frames and no overall sizes; the sash's own sizes instead.
    EXPECT_EQ(FindItem(ContourDoc().Root(), QStringLiteral("SRContur_0")), nullptr);
    EXPECT_EQ(ContourItem(QStringLiteral("SSContur_2"))->SubItemCount(), 4);
    // The sash runs from 620 to 1180 and from 20 to 1380, so its sides are 560 and 1360, each
    // written twice.
    EXPECT_EQ(Sizes(), (std::vector<int>{560, 560, 1360, 1360}));
}

TEST_F(ClassicDrawingTest, ArchedFramePiecesAreLabelledAndRecordedOncePerDrawing)
{
    SetArchedTop(-1200.4);
    // A chord of 1200 with radius 1200.4 rises 1200.4 - 1039.7 = 160.7. Added to the straight
    // sides of 1100 this makes 1260.7, rounded to 1261.
    Calc().LineModel.SetYG(1261);
    DataSet &rows = Calc().Environment().constructions_arc();
    ClassicDrawing().RecordArcPieces = true;
    Record(Redraw());
    // The operations are read directly because the spaces around the label are part of the
    // comparison.
    QStringList raw;
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
        raw << op.S;
    EXPECT_TRUE(raw.contains(QStringLiteral(" R 1200 "))) << raw.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ArcPieceTable().size(), 1u);
    EXPECT_EQ(ArcPieceTable()[0].NAME, Fixture.Panel().State().ramap);
    EXPECT_FALSE(ArcPieceTable()[0].Picture.isNull());
    EXPECT_EQ(rows.RecordCount(), 1);

    // Without the flag the database rows stay as they were, while the piece table still holds one
    // entry after the second drawing instead of growing to two.
    ClassicDrawing().RecordArcPieces = false;
    Record(Redraw());
    EXPECT_EQ(rows.RecordCount(), 1) << "a redraw records no rows";
    EXPECT_EQ(ArcPieceTable().size(), 1u);
}

TEST_F(ClassicDrawingTest, TheRadiusLabelIsInMillimetresAtAnyScale)
{
    // The radius is multiplied by the scale before rounding: 1200.4 * 2 = 2400.8 gives 2401, and
    // 1200.4 * 0.5 = 600.2 gives 600.
    const std::pair<double, const char *> cases[] = {{1, " R 1200 "}, {2, " R 2401 "}, {0.5, " R 600 "}};
    for (const auto &[unitK, label] : cases) {
        SCOPED_TRACE(unitK);
        SetArchedTop(-1200.4);
        TLineModel &model = Calc().LineModel;
        model.SetDrawScale(unitK);
        // The overall sizes are set in millimetres, so they grow with the scale while the vertices
        // of region 0 keep their units.
        model.SetXG(1200 * unitK);
        model.SetYG(1261 * unitK);
        Record(Redraw());
        QStringList raw;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
            raw << op.S;
        EXPECT_TRUE(raw.contains(QString::fromLatin1(label))) << raw.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ArcPieceTable().size(), 1u);
    }
}

TEST_F(ClassicDrawingTest, DimensionsByModelKindAndLayout)
{
    struct Case {
        const char *Name;
        int Tip;
        QString ModelName;
        bool Slanted;
        std::vector<int> Sizes;
    };
    const Case cases[] = {
        // Overall height and width, and the stored size of the fixed field.
        {"rectangle", 0, QString(), false, {600, 1200, 1400}},
        // The chains instead of the overall sizes.
        {"custom", 0, QStringLiteral("CUSTOM"), false, {600, 600, 600, 1200, 1400}},
        // Overall sizes and the chains; the arch has no rise.
        {"arch", 4, QString(), false, {600, 600, 600, 1200, 1200, 1400, 1400}},
        // A slanted line: the new layout's overall sizes and the chains of
        // the imposts' cut points: the vertical one at 600, the slanted one
        // cut 40 clear of it at 653.33.
        {"slanted line", 0, QString(), true, {600, 600, 653, 747, 1200, 1400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Reloaded for each case, so that the line added for the slanted one and the changed kind
        // and name start from the same window.
        LoadClassicWindow();
        Designer.Tip = c.Tip;
        Designer.Name = c.ModelName;
        if (c.Slanted) {
            TLineModel &model = Calc().LineModel;
            model.SetLineCount(2);
            model.Lines(2) = LineRecord{};
            model.Lines(2).X2 = 600;
            model.Lines(2).Y2 = 700;
        }
        Record(Redraw());
        // In the slanted case the cut at 653.33 leaves 746.67 of the width of 1200, written as 653
        // and 747; the vertical impost gives the two 600s.
        EXPECT_EQ(Sizes(), c.Sizes);
    }
}

TEST_F(ClassicDrawingTest, ChainPiecesAddUpToTheOverallSizeAtAnyScale)
{
    // 267 and 534 units of 1.5 mm: 400.5 and 801 mm, 1201.5 mm in all.
    SetRectangle(801, 900, 1.5);
    TLineModel &model = Calc().LineModel;
    model.SetCContur(2);
    model.SetCConturS(2);
    model.Regions(1) = {{0, 0, 0, 0}, {267, 0, 90, 0}, {267, 900, 90, 0}, {0, 900, 90, 0}, {0, 0, 0, 0}};
    model.Regions(2) = {{267, 0, 0, 0}, {801, 0, 90, 0}, {801, 900, 90, 0}, {267, 900, 90, 0}, {267, 0, 0, 0}};
    Designer.Name = QStringLiteral("CUSTOM");
    Record(Redraw());
    // The total of 1201.5 is written as 1202 and the first piece of 400.5 as 400. The second is
    // written as 802, the rest of 1202, although it measures 801; rounded separately, the pieces
    // would add up to 1201 only. The height is 900 * 1.5 = 1350.
    EXPECT_EQ(Sizes(), (std::vector<int>{400, 802, 1202, 1350}));
}

TEST_F(ClassicDrawingTest, GlazingBarChainsAreDrawnOnceWhenAsked)
{
    LoadClassicWindow();
    TLineModel &model = Calc().LineModel;
    model.SetLinedCount(1);
    GlazingBarLine &bar = model.LINED(1);
    // A vertical bar at 300 divides the width of 1200 into 300 and 900, two values the plain
    // window does not write.
    bar.x1 = bar.x2 = 300;
    bar.y2 = 1400;
    bar.W = 26;
    ClassicDrawing().ShowGlazingBarSizesOnce = true;
    Record(Redraw());
    std::vector<int> sizes = Sizes();
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 900), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 300), sizes.end());
    // The drawing itself takes the request back, so the second one must be without the 900.
    EXPECT_FALSE(ClassicDrawing().ShowGlazingBarSizesOnce);
    Record(Redraw());
    sizes = Sizes();
    EXPECT_EQ(std::find(sizes.begin(), sizes.end(), 900), sizes.end());
}

TEST_F(ClassicDrawingTest, TheDesignersRedrawRecordsAndOutlinesItsLabelsOnce)
{
    LoadClassicWindow();
    ClassicDrawing().DesignerRedraw = true;
    Record(Redraw());
    ClassicDrawingState &state = ClassicDrawing();
    EXPECT_FALSE(state.DesignerRedraw);
    // One hotspot for each size this window writes: 600, 1200 and 1400.
    ASSERT_EQ(state.SizeHotspots.size(), 3u);
    int outlines = 0;
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line))
        outlines += op.PenColor == VclBlue;
    // Three labels with four sides each make twelve blue lines.
    EXPECT_EQ(outlines, 12);
}

TEST_F(ClassicDrawingTest, CornerAnglesAreWrittenAtTheirOwnVertices)
{
    SetRectangle(1000, 1000);
    RegionVertices &outline = Calc().LineModel.Regions(0);
    outline[0].Angle = 45; // the start vertex has no corner of its own
    outline[2].Angle = 60;
    ClassicDrawing().ShowAngles = true;
    Record(Redraw());
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("60°")));
    EXPECT_FALSE(texts.contains(QStringLiteral("45°")));
    // The right angles at the other corners are not written, which leaves the 60 alone.
    EXPECT_FALSE(texts.contains(QStringLiteral("90°")));
}

TEST_F(ClassicDrawingTest, TheClassicWindowByHand)
{
    LoadClassicWindow();
    Record(Redraw());
    // The frame: four pieces round the outline.
    EXPECT_EQ(Box(QStringLiteral("Rama_0")), QRectF(0, 0, 1200, 1400));
    EXPECT_EQ(ContourItem(QStringLiteral("SRContur_0"))->SubItemCount(), 4);
    // Beads: the fixed field's 60 from the frame and 40 from the impost, the
    // sash's 70 from the frame and 40 from the impost.
    EXPECT_EQ(Box(QStringLiteral("Shtap_1")), QRectF(QPointF(60, 60), QPointF(560, 1340)));
    EXPECT_EQ(Box(QStringLiteral("Shtap_2")), QRectF(QPointF(640, 70), QPointF(1130, 1330)));
    // The sash 20 inside the frame and the impost's axis, its pieces 70 wide.
    EXPECT_EQ(Box(QStringLiteral("SashS_2")), QRectF(QPointF(620, 20), QPointF(1180, 1380)));
    // Measured inward from the sash's outer edge at 620, this contour lies 20 in, SashSC 70 in at
    // 690 and SashSCC 50 in at 670.
    EXPECT_EQ(Box(QStringLiteral("SashF_2")), QRectF(QPointF(640, 40), QPointF(1160, 1360)));
    EXPECT_EQ(Box(QStringLiteral("SashSC_2")), QRectF(QPointF(690, 90), QPointF(1110, 1310)));
    EXPECT_EQ(Box(QStringLiteral("SashSCC_2")), QRectF(QPointF(670, 70), QPointF(1130, 1330)));
    EXPECT_EQ(ContourItem(QStringLiteral("SSContur_2"))->SubItemCount(), 4);
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1(4-16-4)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2(4-16-4)")));
    EXPECT_EQ(Sizes(), (std::vector<int>{600, 1200, 1400}));
}

TEST_F(ClassicDrawingScreenshots, ClassicWindow)
{
    LoadClassicWindow();
    // The image starts out null, and the drawing has to give it its size, unlike the tests that
    // pass a ready picture.
    QImage image;
    ClassicDrawing().DesignerRedraw = true;
    DrawConstruction(Context, image, Redraw(600, 600));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir(ScreenshotFolder()).filePath(QStringLiteral("classic_window.png"))));
}
