// Imposts and sash marks of the classic drawing, drawn alone at one pixel per
// drawing unit on the recording canvas.

#include "classic_window_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic/classic_picture.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"

#include <QRectF>

#include <algorithm>

namespace {

// All three channels are equal, so the number reads the same in either byte order; it matches the
// DetailColor that Picture() sets.
constexpr quint32 Grey = 0x808080;

// Points must not be empty, because front() seeds both extremes. A straight run of points gives a
// box of zero width or height, which the caller can still compare.
QRectF Bounds(const QList<QPointF> &Points)
{
    // a union of empty rectangles ignores them, so the extremes are taken by hand
    QPointF low = Points.front(), high = Points.front();
    for (const QPointF &p : Points) {
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return QRectF(low, high);
}

// Calls DrawImposts directly instead of running a whole redraw. A test adds its lines first, then
// calls Imposts(), and reads two results: the cut and draw fields written back into the
// LineRecord, and the polygons left in Canvas.Ops.
class ClassicPartsTest : public ClassicWindowTest {
protected:
    ClassicPartsTest()
    {
        // The contour document and the arc table are reached through free functions, not through
        // the fixture, so they are emptied here; the arc test counts table entries from zero.
        ContourDoc().Clear();
        ArcPieceTable().clear();
        SetRectangle(1000, 1000);
        ClassicDrawingState &state = ClassicDrawing();
        // Zoom 1 and a zero origin make canvas coordinates equal drawing units, so expected points
        // can be worked out directly from the line ends and the allowances below.
        state.DrawZoom = 1;
        state.DrawOriginX = 0;
        state.DrawOriginY = 0;
        CalcPanelState &panel = Fixture.Panel().State();
        panel.otshig = 30;
        // This is the 25 by which an impost end is held back from a frame side: an end at 0 is
        // drawn from 25, one at 1000 to 975.
        panel.otshrg = 25;
        panel.otshtvni = 20;
        panel.otshro = 40;
        panel.otshio = 30;
        panel.impostp = QStringLiteral("IMPOST");
    }

    // Appends one line to the model. Sash sets nastvor, which decides in which DrawImposts pass
    // the line appears; R is the arc radius, with 0 for a straight line and a sign for the side it
    // bulges to.
    LineRecord &AddLine(LinePoint A, LinePoint B, bool Sash = false, double R = 0)
    {
        TLineModel &model = Calc().LineModel;
        // Lines are numbered from 1, so after the count is raised LineCount() is itself the index
        // of the new last line.
        model.SetLineCount(model.LineCount() + 1);
        LineRecord &line = model.Lines(model.LineCount());
        // The slot is reset first, so that a test sees only the fields set here and those the
        // drawing writes.
        line = LineRecord{};
        line.X1 = A.X;
        line.Y1 = A.Y;
        line.X2 = B.X;
        line.Y2 = B.Y;
        line.R = R;
        line.nastvor = Sash;
        return line;
    }

    ClassicPicture Picture()
    {
        ClassicDrawingParams params = Redraw(1000, 1000);
        // Outline and detail get different pens because Polygons() tells the impost faces (black)
        // from the bead strips (grey) by pen colour alone.
        params.OutlineColor = Qt::black;
        params.DetailColor = QColor(0x80, 0x80, 0x80);
        TLineModel &model = Calc().LineModel;
        return ClassicPicture{Context, Canvas, params, QSize(1100, 1100), Fixture.Panel().State(), model,
                              model.XG(), model.YG(), model.DrawScale()};
    }

    // Runs one pass over the lines: false draws the frame's imposts, true those flagged nastvor.
    // Earlier operations are dropped first, so the canvas then holds this pass alone.
    void Imposts(bool Kind)
    {
        Canvas.Ops.clear();
        ClassicPicture picture = Picture();
        DrawImposts(picture, Kind);
    }

    std::vector<CanvasOp> Polygons(quint32 Pen) const
    {
        std::vector<CanvasOp> found;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
            if (op.PenColor == Pen)
                found.push_back(op);
        return found;
    }
};

TEST_F(ClassicPartsTest, AFrameImpostIsCutAgainstTheFrameWithMitredBeads)
{
    // The impost runs from top to bottom, so both ends meet the frame: 0 + 25 = 25 and 1000 - 25 =
    // 975.
    AddLine({500, 0}, {500, 1000});
    Imposts(false);
    const LineRecord &line = Calc().LineModel.Lines(1);
    EXPECT_DOUBLE_EQ(line.DrawY1, 25);
    EXPECT_DOUBLE_EQ(line.DrawY2, 975);
    EXPECT_DOUBLE_EQ(line.CutX1, 500);
    EXPECT_DOUBLE_EQ(line.CutX2, 500);
    // For a vertical impost the cut is described by its X alone; the Y fields stay at the zero
    // that AddLine gave them.
    EXPECT_DOUBLE_EQ(line.CutY1, 0);
    EXPECT_DOUBLE_EQ(line.CutY2, 0);
    EXPECT_DOUBLE_EQ(line.CutA1, 90);
    EXPECT_DOUBLE_EQ(line.CutA2, 90);

    const std::vector<CanvasOp> face = Polygons(0);
    ASSERT_EQ(face.size(), 1u);
    // The face reaches 30 to each side of the axis: 500 - 30 = 470 and 500 + 30 = 530.
    EXPECT_EQ(Bounds(face[0].Points), QRectF(QPointF(470, 25), QPointF(530, 975)));
    const std::vector<CanvasOp> beads = Polygons(Grey);
    ASSERT_EQ(beads.size(), 2u);
    QList<QPointF> outer = beads[0].Points;
    QList<QPointF> inner = beads[1].Points;
    // The strips may be painted in either order, so they are sorted by side: outer becomes the
    // right-hand one.
    if (outer[0].x() < inner[0].x())
        std::swap(outer, inner);
    // The strip is 20 wide and its far edge is 20 shorter at each end (25 + 20 = 45, 975 - 20 =
    // 955), which gives a mitre of 45 degrees.
    EXPECT_EQ(outer, (QList<QPointF>{{550, 45}, {550, 955}, {530, 975}, {530, 25}}));
    EXPECT_EQ(inner, (QList<QPointF>{{450, 45}, {450, 955}, {470, 975}, {470, 25}}));
}

TEST_F(ClassicPartsTest, AHorizontalImpostStoresItsCutRowsOnly)
{
    // The vertical case turned by a quarter: now the Y fields carry the cut and the X fields stay
    // zero.
    AddLine({0, 400}, {1000, 400});
    Imposts(false);
    const LineRecord &line = Calc().LineModel.Lines(1);
    EXPECT_DOUBLE_EQ(line.CutY1, 400);
    EXPECT_DOUBLE_EQ(line.CutY2, 400);
    EXPECT_DOUBLE_EQ(line.CutX1, 0);
    EXPECT_DOUBLE_EQ(line.CutX2, 0);
    EXPECT_DOUBLE_EQ(line.DrawX1, 25);
    EXPECT_DOUBLE_EQ(line.DrawX2, 975);
}

TEST_F(ClassicPartsTest, AFreeEndIsCutSquareThroughTheEnd)
{
    // The lower end stops at 600, inside the rectangle and touching nothing, so the 25 is not
    // taken off there.
    AddLine({500, 0}, {500, 600});
    Imposts(false);
    const LineRecord &line = Calc().LineModel.Lines(1);
    EXPECT_DOUBLE_EQ(line.CutA2, 90);
    EXPECT_DOUBLE_EQ(line.DrawY2, 600);
    EXPECT_DOUBLE_EQ(line.CutY2, 0);
    // A square cut leaves no mitre: the beads end on the same row as the face.
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
        EXPECT_EQ(Bounds(op.Points).bottom(), 600);
}

TEST_F(ClassicPartsTest, ASlantedImpostMeetingAFrameSideGetsItsAngleAndIsShortenedAlongItself)
{
    // 45 degrees from the top side down to the left side.
    AddLine({300, 0}, {0, 300});
    Imposts(false);
    const LineRecord &line = Calc().LineModel.Lines(1);
    // The angle may be measured from either direction of the side, so 135 is accepted as 45.
    EXPECT_NEAR(std::min(line.CutA1, 180 - line.CutA1), 45, 1e-6);
    // 25 across the side takes 25 / sin 45 along the impost.
    EXPECT_NEAR(std::hypot(line.DrawX1 - 300, line.DrawY1), 25 * std::sqrt(2.0), 1e-4);
    EXPECT_DOUBLE_EQ(line.CutX1, line.DrawX1);
    EXPECT_DOUBLE_EQ(line.CutY1, 0);
}

TEST_F(ClassicPartsTest, ANegativeArcIsTurnedRoundAndRecordedWithItsPicture)
{
    // The chord of 1000 needs a radius of at least 500, so 600 gives a real arc. The minus sign is
    // removed by swapping the two ends, which leaves the same curve.
    AddLine({0, 500}, {1000, 500}, false, -600);
    ClassicDrawing().RecordArcPieces = true;
    DataSet &rows = Calc().Environment().constructions_arc();
    // The row count is compared with its value before the pass, so rows already in the data set do
    // not matter.
    const int before = rows.RecordCount();
    Imposts(false);
    const LineRecord &line = Calc().LineModel.Lines(1);
    EXPECT_DOUBLE_EQ(line.R, 600);
    EXPECT_DOUBLE_EQ(line.X1, 1000);
    EXPECT_DOUBLE_EQ(line.X2, 0);
    ASSERT_EQ(ArcPieceTable().size(), 1u);
    const ArcPieceEntry &piece = ArcPieceTable()[0];
    // The piece is named after the panel's impostp, set in the constructor.
    EXPECT_EQ(piece.NAME, QStringLiteral("IMPOST"));
    EXPECT_EQ(piece.R, 600);
    EXPECT_FALSE(piece.Picture.isNull());
    EXPECT_GT(piece.ARC, 0);
    EXPECT_EQ(rows.RecordCount(), before + 1);
    // Three strips with two arcs of 99 points each, and the label on the drawing.
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
        EXPECT_EQ(op.Points.size(), 202);
    bool labelled = false;
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
        labelled = labelled || op.S.trimmed() == QStringLiteral("R 600");
    EXPECT_TRUE(labelled);
}

TEST_F(ClassicPartsTest, AnOpeningPictureDrawsOnlyTheSashImpostsInsideIt)
{
    TLineModel &model = Calc().LineModel;
    // The region counts are raised before Regions(1) and Regions(2) are filled. Each outline
    // repeats its first corner at the end to close itself.
    model.SetCContur(2);
    model.SetCConturS(2);
    model.Regions(1) = {{0, 0, 0, 0}, {500, 0, 90, 0}, {500, 1000, 90, 0}, {0, 1000, 90, 0}, {0, 0, 0, 0}};
    model.Regions(2) = {{500, 0, 0, 0}, {1000, 0, 90, 0}, {1000, 1000, 90, 0}, {500, 1000, 90, 0}, {500, 0, 0, 0}};
    AddLine({500, 0}, {500, 1000});
    AddLine({0, 500}, {500, 500}, true);
    AddLine({500, 500}, {1000, 500}, true);
    ClassicDrawing().RegionFilter = 1;
    // The one frame impost lies on the border of opening 1 and is still left out of an opening's
    // picture.
    Imposts(false);
    EXPECT_TRUE(Canvas.Ops.empty());
    Imposts(true);
    const std::vector<CanvasOp> faces = Polygons(0);
    ASSERT_EQ(faces.size(), 1u);
    // Of the two sash imposts only the left one qualifies; its right end is held back from the
    // line at 500.
    EXPECT_LT(Bounds(faces[0].Points).right(), 500);
}

TEST_F(ClassicPartsTest, AnotherScaleDrawsTheMitredStripsAlongTheAxis)
{
    // At scale 10 the allowances shrink to a tenth: 25 becomes 2.5 and the half-width 30 becomes
    // 3.
    SetRectangle(100, 100, 10);
    ClassicDrawingState &state = ClassicDrawing();
    state.DrawZoom = 1;
    AddLine({50, 0}, {50, 100});
    Imposts(false);
    EXPECT_DOUBLE_EQ(Calc().LineModel.Lines(1).DrawY1, 2.5);
    EXPECT_DOUBLE_EQ(Calc().LineModel.Lines(1).CutA1, 90);
    const std::vector<CanvasOp> face = Polygons(0);
    ASSERT_EQ(face.size(), 1u);
    // Half-width 3 units, beads 2 units beyond.
    EXPECT_EQ(Bounds(face[0].Points), QRectF(QPointF(47, 2), QPointF(53, 98)));
    const std::vector<CanvasOp> beads = Polygons(Grey);
    ASSERT_EQ(beads.size(), 2u);
    // The widths are added, so the order of the two strips does not matter: 2 + 2 = 4.
    EXPECT_EQ(Bounds(beads[0].Points).width() + Bounds(beads[1].Points).width(), 4);
}

// --- sash marks ---------------------------------------------------------------

class SashMarksTest : public ClassicPartsTest {
protected:
    // One opening with a sash whose outline, profile and glass boxes are
    // nested squares: 0..1000, 50..950, 70..930.
    void SetSash(int Code, bool Rectangular = true, double Top = 0)
    {
        // The three boxes are written straight into the contour document under the names of
        // opening 1, so the marks can be drawn without the opening pass. Top moves all three down
        // together.
        TLineModel &model = Calc().LineModel;
        model.SetCContur(1);
        model.SetCConturS(1);
        model.SetSashCodeByNOS(1, Code);
        ModelFile().Regions[1].U90 = Rectangular;
        Square(QStringLiteral("SashS_1"), 0, Top, 1000, Top + 1000);
        Square(QStringLiteral("SashSCC_1"), 50, Top + 50, 950, Top + 950);
        Square(QStringLiteral("SashSC_1"), 70, Top + 70, 930, Top + 930);
    }
    static void Square(const QString &Name, double X1, double Y1, double X2, double Y2)
    {
        TXMLItem *item = ContourItem(Name);
        // Clearing lets SetSash() run again for the next code without piling up corners.
        item->Clear();
        // The first pair is spelled out because the element type of the list is deduced from it;
        // the other braces alone carry no type.
        for (const auto &[x, y] : {std::pair{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}}) {
            TXMLItem *v = item->New(QString());
            SetNum(v, ModelName("x"), x);
            SetNum(v, ModelName("y"), y);
            SetNum(v, ModelName("r"), 0);
        }
    }
    void Marks()
    {
        Canvas.Ops.clear();
        ClassicPicture picture = Picture();
        DrawSashMarks(picture);
    }
    std::vector<CanvasOp> Lines(Qt::PenStyle Style) const
    {
        std::vector<CanvasOp> found;
        // The black pen condition keeps the white bands under the strokes out of the count.
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line))
            if (op.PenStyle == Style && op.PenColor == 0)
                found.push_back(op);
        return found;
    }
    std::vector<QRectF> Boxes() const
    {
        std::vector<QRectF> boxes;
        // The boxes keep their painting order: hinges first, the handle last.
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
            boxes.push_back(Bounds(op.Points));
        return boxes;
    }
};

TEST_F(SashMarksTest, EachOpeningTypeGetsItsMarksAndFittings)
{
    // Hinges are 15 by 60, just outside the sash edge at 0 and 10 from its corners: 10..70 at the
    // top, 930..990 at the bottom.
    const QRectF leftHinges[] = {QRectF(QPointF(-16, 10), QPointF(-1, 70)), QRectF(QPointF(-16, 930), QPointF(-1, 990))};
    // The handle is 100 long about the middle at 500, and centred between outline and profile:
    // (1000 + 950) / 2 = 975, so 965..985.
    const QRectF rightHandle(QPointF(965, 450), QPointF(985, 550));
    const QRectF leftHandle(QPointF(15, 450), QPointF(35, 550));
    struct Case {
        int Code;
        std::size_t Dotted;    // dotted strokes of the marks
        std::size_t Fittings;  // hinges and handle
        std::optional<QRectF> Handle;
    };
    // Codes 1 and 2, 9 and 10, 11 and 12, 13 and 14 are mirrored pairs: equal counts, with the
    // handle on the opposite side.
    const Case cases[] = {
        {1, 2, 3, rightHandle},  {2, 2, 3, leftHandle},   {9, 4, 3, rightHandle}, {10, 4, 3, leftHandle},
        {8, 2, 3, QRectF(QPointF(450, 15), QPointF(550, 35))}, {4, 2, 3, QRectF(QPointF(450, 965), QPointF(550, 985))},
        {5, 6, 0, std::nullopt}, {11, 3, 3, rightHandle}, {12, 3, 3, leftHandle}, {13, 5, 3, rightHandle},
        {14, 5, 3, leftHandle},  {6, 0, 0, std::nullopt}, {0, 0, 0, std::nullopt}, {3, 0, 0, std::nullopt},
        {7, 0, 0, std::nullopt}, {16, 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        SetSash(c.Code);
        Marks();
        EXPECT_EQ(Lines(Qt::DotLine).size(), c.Dotted);
        const std::vector<QRectF> boxes = Boxes();
        // An assertion that ends the test, since back() and begin() + 2 below need the boxes to be
        // there.
        ASSERT_EQ(boxes.size(), c.Fittings);
        if (c.Handle) {
            EXPECT_EQ(boxes.back(), *c.Handle);
        }
        if (c.Code == 1) {
            EXPECT_EQ(std::vector<QRectF>(boxes.begin(), boxes.begin() + 2),
                      std::vector<QRectF>(std::begin(leftHinges), std::end(leftHinges)));
        }
        if (c.Code == 8) {
            EXPECT_EQ(boxes[0], QRectF(QPointF(10, 1002), QPointF(70, 1017)));
        }
        // These codes paint nothing at all; 3 and 7 are held only to having no dotted strokes and
        // no fittings.
        if (c.Code == 0 || c.Code == 6 || c.Code == 16) {
            EXPECT_TRUE(Canvas.Ops.empty());
        }
    }
}

TEST_F(SashMarksTest, AShtulpTakesTheHandlesPlaceAsTwoDashDotLines)
{
    SetSash(1);
    // The line lies on the right edge, where code 1 would have its handle.
    LineRecord &shtulp = AddLine({1000, 0}, {1000, 1000});
    shtulp.shtulp = true;
    shtulp.noug = 1;
    Marks();
    EXPECT_EQ(Boxes().size(), 2u) << "the hinges only";
    std::vector<CanvasOp> lines = Lines(Qt::DashDotLine);
    ASSERT_EQ(lines.size(), 2u);
    // The first line runs along the handle's axis at 975, the second one pixel to its left. Both
    // span 500 - 215 to 500 + 215, a length of 430, half the glass height of 860.
    EXPECT_EQ(lines[0].Points, (QList<QPointF>{{975, 285}, {975, 715}}));
    EXPECT_EQ(lines[1].Points, (QList<QPointF>{{974, 285}, {974, 715}}));
}

TEST_F(SashMarksTest, TheSlidingArrowLiesAThirdOfTheGlassAboveItsBottomOverAWhiteBand)
{
    // Glass from 1570 to 2430: the arrow stays inside it.
    SetSash(11, true, 1500);
    Marks();
    const std::vector<CanvasOp> dotted = Lines(Qt::DotLine);
    ASSERT_FALSE(dotted.empty());
    // A third of the glass height 860 is 286.67, and 2430 - 286.67 gives 2143; the stroke crosses
    // the whole glass width.
    EXPECT_EQ(dotted[0].Points, (QList<QPointF>{{70, 2143}, {930, 2143}}));
    std::size_t bands = 0;
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line))
        bands += op.PenWidth == 3;
    // Three bands for the three dotted strokes that code 11 has in the table above.
    EXPECT_EQ(bands, 3u);
}

TEST_F(SashMarksTest, AShapedOpeningHasItsMarkInATwentyPixelBoxAndNoBottomHinges)
{
    // The same code in a rectangular opening has two hinges and a handle; with U90 off, no box is
    // painted.
    SetSash(8, false);
    Marks();
    const std::vector<CanvasOp> dotted = Lines(Qt::DotLine);
    ASSERT_EQ(dotted.size(), 2u);
    // The box is centred on the sash at (500, 500), so it covers 490..510 both ways; the stroke
    // climbs from its lower left corner to the middle of its top.
    EXPECT_EQ(dotted[0].Points, (QList<QPointF>{{490, 510}, {500, 490}}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SashMarksTest, OnlyTheFilteredOpeningIsMarked)
{
    SetSash(1);
    // The model has opening 1 only, so a filter on 2 matches nothing.
    ClassicDrawing().RegionFilter = 2;
    Marks();
    EXPECT_TRUE(Canvas.Ops.empty());
}

} // namespace
