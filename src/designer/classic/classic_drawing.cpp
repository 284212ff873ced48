/*
 * Draws a construction of frames, imposts, sashes, openings and glazing bars, with its dimensions,
 * onto a canvas sized to fit the requested picture. DrawConstruction works out zoom, bitmap size
 * and origin, stores them in the shared ClassicDrawingState, asks the caller's opener for a canvas
 * and runs one ClassicDrawingRun over it. The run paints from back to front, so the order of steps
 * in its Draw decides what covers what, and sizes and angles come last. The steps also share the
 * text unit, the hotspot list and the named contours in the model file, so several of them rely on
 * what an earlier one left there. Arched pieces met on the way are collected in a table and, on
 * request, in a data set.
 */
#include "designer/classic/classic_drawing.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/stages/arc_joins.h"
#include "calc/stages/calc_drawings.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/classic_picture.h"
#include "designer/classic/dimension_line.h"
#include "editor/draw/painter_canvas.h"
#include "editor/draw/zk_canvas.h"
#include "editor/draw/zk_colors.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int GraphicEditorTip = 7;
constexpr int PolygonTip = 2;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb HotspotBlue = 0xFF0000FF;
constexpr double Pi = std::numbers::pi;
// The classic drawing draws arched pieces on a picture this high.
constexpr int PiecePictureHeight = 420;
constexpr double BeadAllowance = 20;
// Clear sizes (setting 23): impost sizes are given from the sash.
constexpr int ImpostFromSashSetting = 23;
const QString Custom = QStringLiteral("CUSTOM");

// The coordinate lists of the dimension chains keep each text once, in the
// order met.
void AddDistinct(QStringList &List, const QString &Text)
{
    // Texts are compared, not numbers, so two coordinates that differ only beyond the printed
    // digits become one entry and give no dimension of zero length between them.
    if (!List.contains(Text))
        List.append(Text);
}

double ListValue(const QString &Text)
{
    return XMLTextToFloat(Text);
}

// Descending for the X list, ascending for the Y list.
void SortByValue(QStringList &List, bool Descending)
{
    // The texts are compared as numbers because plain text order would put "1000" before "200".
    // Entries of equal value keep the order in which they were met.
    std::stable_sort(List.begin(), List.end(), [Descending](const QString &A, const QString &B) {
        return Descending ? ListValue(A) > ListValue(B) : ListValue(A) < ListValue(B);
    });
}

// Codes 3 and 7, and everything outside 1 to 14, are not sashes; DrawSashes passes over regions
// with such codes.
bool IsSashCode(int Code)
{
    return Code == 1 || Code == 2 || Code == 4 || Code == 5 || Code == 6 || (Code >= 8 && Code <= 14);
}

// The region has an edge: two distinct vertices at least.
bool HasEdges(const RegionVertices &V)
{
    // The last vertex closes the contour and is left out of the comparison, so a list of fewer
    // than three entries never has edges. Writing the bound as k + 1 < size also keeps the
    // unsigned arithmetic from wrapping on an empty list.
    for (std::size_t k = 1; k + 1 < V.size(); ++k)
        if (!SamePoint({V[k].X, V[k].Y}, {V[0].X, V[0].Y}))
            return true;
    return false;
}

// Gives 0 when the data set is missing, closed or empty, so an arc row can be written even when
// there is no current offer or construction.
int CurrentID(const CalcEnvironment &Environment, const QString &Name)
{
    if (!Environment.HasDataSet(Name))
        return 0;
    DataSet &set = Environment.NamedDataSet(Name);
    if (!set.Active() || set.RecordCount() == 0)
        return 0;
    return set.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// A chain of dimensions between neighbouring coordinates; its pieces are
// measured between the rounded positions, so that they add up to the whole.
int ChainValue(double From, double To, double UnitK)
{
    // With UnitK 1 and positions 0, 10.4 and 20.8 the pieces are 10 and 11, which make 21, the
    // rounded whole; rounding each length of 10.4 by itself would give 20. The absolute value lets
    // the descending X lists use the same formula.
    return std::abs(RoundPixel(To * UnitK) - RoundPixel(From * UnitK));
}

// Notes the hotspot count and sets it back, withdrawing the labels recorded since.
class HotspotMark {
public:
    explicit HotspotMark(ClassicDrawingState &State)
        : FState(State)
        , FCount(State.SizeHotspots.size())
    {
    }
    // The smaller of the two counts is taken so that a list shortened since the mark is never
    // grown again. Destroying a mark without this call keeps the labels, which lets the loops
    // below replace one mark with the next.
    void Withdraw() { FState.SizeHotspots.resize(std::min(FCount, FState.SizeHotspots.size())); }

private:
    ClassicDrawingState &FState;
    std::size_t FCount;
};

// One object serves one drawing. It holds references to the picture, its state, model and canvas,
// so the ClassicPicture must outlive it.
class ClassicDrawingRun {
public:
    explicit ClassicDrawingRun(ClassicPicture &Picture)
        : P(Picture)
        , S(Picture.Context.State)
        , M(Picture.Model)
        , C(Picture.Canvas)
    {
    }

    void Draw();

private:
    void DrawCross();
    void DrawGlazingBars(QStringList &Xs, QStringList &Ys);
    void DrawGlazingBarChains(const QStringList &Xs, const QStringList &Ys);
    void MeasureTextUnit(int FontSize);
    void DrawFrames();
    void DrawSashes();
    void DrawPieces(const QString &Name, int Nor, int Nos, const QString &ProfileName, bool RadiusLabels);
    void DrawRadiusLabel(const TXMLItem &Piece);
    void RecordArcPiece(const TXMLItem &List, int Index, const TXMLItem &Piece, const QString &ProfileName, int Nor,
                        int Nos);
    void DrawSashEdgeSizes(int Opening);
    void DrawProfileBands();
    bool NewSizeLayout() const;
    bool HideSizes() const;
    void DrawStoredSizes(bool NewLayout);
    void DrawStoredSize(DataSet &Lines, bool SkipShared);
    void DrawOpeningStoredSizes();
    void DrawAutomaticSizes(bool NewLayout);
    void DrawClassicChains();
    void DrawNewLayoutChains();
    void DrawAngles();
    void OutlineHotspots();
    void Dimension(QRgb Colour, double X1, double Y1, double X2, double Y2, double Value, double Offset, bool S1,
                   bool S2, bool S3, int S4);
    void DrawPieceStyle();

    ClassicPicture &P;
    ClassicDrawingState &S;
    const TLineModel &M;
    ZkCanvas &C;
    // Set by DrawStoredSize and read by DrawAutomaticSizes to choose the side for the overall
    // width, so the stored sizes have to be drawn first.
    bool FHorizontalStoredSize = false;
};

// The ends are given in drawing units, that is model units divided by UnitK, while Value is the
// number to show and is already in model units. S1 to S4 are, in this order, SkipShared,
// DrawLines, RecordLabel and PartNumber.
void ClassicDrawingRun::Dimension(QRgb Colour, double X1, double Y1, double X2, double Y2, double Value,
                                  double Offset, bool S1, bool S2, bool S3, int S4)
{
    DimensionLineParams d;
    d.FontSize = P.Params.FontSize;
    d.Colour = QColor::fromRgba(Colour);
    d.X1 = X1;
    d.Y1 = Y1;
    d.X2 = X2;
    d.Y2 = Y2;
    d.Value = Value;
    d.Offset = Offset;
    d.SkipShared = S1;
    d.DrawLines = S2;
    d.RecordLabel = S3;
    d.PartNumber = S4;
    DrawDimensionLine(P.Context, C, d);
}

// Sets S.TextUnit from the height of a "0" at the given size; the offsets of later dimension lines
// are multiples of it. The canvas is left at Params.FontSize, not at the size it had before the
// call.
void ClassicDrawingRun::MeasureTextUnit(int FontSize)
{
    C.SetFontSize(FontSize);
    S.TextUnit = RoundPixel(C.TextHeight(QStringLiteral("0")) / P.Params.TextUnitDivisor);
    C.SetFontSize(P.Params.FontSize);
}

void ClassicDrawingRun::DrawCross()
{
    C.SetPenColor(Black);
    C.SetPenStyle(0);
    C.SetPenWidth(1);
    C.SetFillColor(White);
    // The left margin is used on both sides and the top margin above and below, so the cross is
    // centred in the bitmap even when the right and bottom margins differ.
    const double left = P.Params.MarginLeft;
    const double top = P.Params.MarginTop;
    const double right = P.Bitmap.width() - left;
    const double bottom = P.Bitmap.height() - top;
    C.Line({left, top}, {right, bottom});
    C.Line({right, top}, {left, bottom});
}

// Adds the ends of the bars it draws to Xs and Ys, so the caller can sort the lists only after
// this call.
void ClassicDrawingRun::DrawGlazingBars(QStringList &Xs, QStringList &Ys)
{
    C.SetPenColor(P.Params.OutlineColor.rgba());
    C.SetPenStyle(0);
    C.SetPenWidth(1);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    // Goes from the last bar to the first, so where bars overlap the one with the lower number
    // lies on top.
    for (int i = M.LinedCount(); i >= 1; --i) {
        const GlazingBarLine &bar = M.LINED(i);
        if (S.RegionFilter > 0 && !M.SegmentMidInRegion(S.RegionFilter, false, bar.End1(), bar.End2()))
            continue;
        // W is in model units: a bar 20 wide at UnitK 10 reaches 1 drawing unit to each side of
        // its axis. The second pair of corners is taken along the reversed line, so it starts on
        // the side where the first pair ended and the outline does not cross itself.
        const double half = bar.W / P.UnitK * 0.5;
        const LinePoint corners[] = {
            PointAtAngle(bar.End1(), bar.End2(), half, -Pi / 2), PointAtAngle(bar.End1(), bar.End2(), half, Pi / 2),
            PointAtAngle(bar.End2(), bar.End1(), half, -Pi / 2), PointAtAngle(bar.End2(), bar.End1(), half, Pi / 2)};
        QList<QPointF> polygon;
        for (const LinePoint &c : corners)
            polygon << QPointF(P.PixelX(c.X), P.PixelY(c.Y));
        C.Polygon(polygon);
        AddDistinct(Xs, XMLFloatToText(bar.x1));
        AddDistinct(Xs, XMLFloatToText(bar.x2));
        AddDistinct(Ys, XMLFloatToText(bar.y1));
        AddDistinct(Ys, XMLFloatToText(bar.y2));
    }
}

// Expects Xs sorted in descending and Ys in ascending order. The horizontal chain then runs along
// Y = 0 starting with the rightmost piece, and the vertical chain stands at the greatest X.
void ClassicDrawingRun::DrawGlazingBarChains(const QStringList &Xs, const QStringList &Ys)
{
    const double offset = S.TextUnit * 1.5 + 3;
    for (int k = 0; k + 1 < Xs.size(); ++k) {
        HotspotMark mark(S);
        const double a = ListValue(Xs[k]);
        const double b = ListValue(Xs[k + 1]);
        Dimension(Black, b, 0, a, 0, ChainValue(a, b, P.UnitK), offset, true, true, true, 0);
        // In a designer redraw the rightmost piece stays drawn but loses the hotspots recorded for
        // it; the last vertical piece is treated the same way below.
        if (k == 0 && S.DesignerRedraw)
            mark.Withdraw();
    }
    if (Xs.isEmpty())
        return;
    const double x0 = ListValue(Xs.front());
    // The mark is renewed for each piece, so after the loop it covers just the last one. It stays
    // empty when there are fewer than two Y values.
    std::optional<HotspotMark> last;
    for (int k = 0; k + 1 < Ys.size(); ++k) {
        last.emplace(S);
        const double a = ListValue(Ys[k]);
        const double b = ListValue(Ys[k + 1]);
        Dimension(Black, x0, a, x0, b, ChainValue(a, b, P.UnitK), offset, true, true, true, 0);
    }
    if (last && S.DesignerRedraw)
        last->Withdraw();
}

void ClassicDrawingRun::DrawPieceStyle()
{
    C.SetPenWidth(1);
    C.SetPenStyle(0);
    C.SetPenColor(P.Params.OutlineColor.rgba());
    C.SetFillStyle(ZkBrush::bsSolid);
    // The panel's own colour is used only from ColorChoice 2 upwards; below that the pieces are
    // white.
    C.SetFillColor(P.Panel.ColorChoice >= 2 ? ColorToAlphaColor(quint32(P.Panel.DrawingColor)) : White);
}

// GetArcMidPoint receives the radius with its sign, while the label shows only its size.
void ClassicDrawingRun::DrawRadiusLabel(const TXMLItem &Piece)
{
    const TXMLItem *points = FindItem(&Piece, mn::Points);
    const TXMLItem *p0 = points->SubItems(0);
    const TXMLItem *p1 = points->SubItems(1);
    double mx = 0;
    double my = 0;
    GetArcMidPoint(Num(p0, mn::X), Num(p0, mn::Y), Num(p1, mn::X), Num(p1, mn::Y), Num(&Piece, mn::R), mx, my);
    const QString text = QStringLiteral(" R %1 ").arg(RoundPixel(std::abs(Num(&Piece, mn::R))));
    // The midpoint is in model units, so it is divided by UnitK before the zoom and origin are
    // applied. Y is taken from the full height because model Y grows upwards and canvas Y
    // downwards: a midpoint at my = 0 lands on the lower edge of the drawing.
    const int x = RoundPixel(mx / P.UnitK * S.DrawZoom + S.DrawOriginX);
    const int y = RoundPixel((P.Height - my) / P.UnitK * S.DrawZoom + S.DrawOriginY);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    C.TextOut(QPointF(x - int(C.TextWidth(text)) / 2, y - int(C.TextHeight(text)) / 2), 0, text);
}

void ClassicDrawingRun::RecordArcPiece(const TXMLItem &List, int Index, const TXMLItem &Piece,
                                       const QString &ProfileName, int Nor, int Nos)
{
    // The contour image is shared, so the origin and zoom of this drawing are written into it
    // before the piece picture is made from it.
    TZkImage &image = ContourImage();
    image.DeltaX = S.DrawOriginX;
    image.DeltaY = PiecePictureHeight - S.DrawOriginY;
    image.CurrMST = S.DrawZoom;
    ArcPieceEntry entry;
    entry.Picture = DrawProfilePiecePicture(image, Index, List, Piece);
    const TXMLItem *points = FindItem(&Piece, mn::Points);
    const TXMLItem *p0 = points->SubItems(0);
    const TXMLItem *p1 = points->SubItems(1);
    entry.NAME = ProfileName;
    entry.R = std::abs(Num(&Piece, mn::R));
    double ab = 0;
    double ae = 0;
    entry.ARC = ArcA(Num(p0, mn::X), Num(p0, mn::Y), Num(p1, mn::X), Num(p1, mn::Y), entry.R, ab, ae);
    // Arc length is radius times angle, with ARC in radians: R 1000 and an ARC of 1.5708 give an L
    // of 1571 after rounding.
    double length = entry.R * entry.ARC;
    // A piece marked MergedB also counts the L of the piece before it, and one marked MergedA the
    // L of the piece after it. CyclicSubItem is used because the neighbour of the first piece is
    // the last one, and the other way round.
    if (Int(&Piece, ModelName("MergedB")) == 1)
        length += Num(CyclicSubItem(&List, Index - 1), mn::L);
    if (Int(&Piece, ModelName("MergedA")) == 1)
        length += Num(CyclicSubItem(&List, Index + 1), mn::L);
    entry.L = RoundPixel(length);
    // The row has to be written before the entry is moved into the table, as the move may leave
    // its picture and name empty.
    if (S.RecordArcPieces)
        AppendArcPieceRow(entry, Nor, Nos);
    ArcPieceTable().push_back(std::move(entry));
}

// Draws the bars stored under Name, which BuildContourBars must have built beforehand. Nor and Nos
// are only passed on to the arc rows.
void ClassicDrawingRun::DrawPieces(const QString &Name, int Nor, int Nos, const QString &ProfileName,
                                   bool RadiusLabels)
{
    TXMLItem *list = ContourItem(Name);
    for (int i = 0; i < list->SubItemCount(); ++i) {
        const TXMLItem &piece = *list->SubItems(i);
        // The style is set again for each piece because DrawRadiusLabel changes the fill of the
        // canvas to white for its text.
        DrawPieceStyle();
        if (const TXMLItem *points = FindItem(&piece, mn::Points))
            DrawPiecePolygon(P.Context, C, *points, true, -1);
        // Straight pieces have R = 0 and need no entry. A drawing of a single region records
        // nothing either, since DrawConstruction empties the arc table only for full drawings and
        // entries would pile up.
        if (Num(&piece, mn::R) == 0 || S.RegionFilter != 0)
            continue;
        if (RadiusLabels)
            DrawRadiusLabel(piece);
        RecordArcPiece(*list, i, piece, ProfileName, Nor, Nos);
    }
}

void ClassicDrawingRun::DrawFrames()
{
    const CalcPanelState &panel = P.Panel;
    const double width = panel.otshrg + BeadAllowance;
    // Frames have the region numbers from CConturR() up to 0, sashes those from 1. The arc rows
    // number the frames from 1 as 1 - n, so region 0 becomes 1 and region -1 becomes 2.
    for (int n = M.CConturR(); n <= 0; ++n) {
        const RegionVertices &v = M.Regions(n);
        if (!HasEdges(v))
            continue;
        // Vertices gather in the shared contour image, so it must be emptied before each region or
        // the edges of the previous one would be joined to it.
        ResetContourImage();
        for (std::size_t k = 0; k + 1 < v.size(); ++k) {
            AddContourVertex(P.Context, false, v[k].X, v[k].Y, v[k].R, int(k) + 1, 0, width);
            if (panel.mehpar && M.SegmentOnSpecialEdge({v[k].X, v[k].Y}, {v[k + 1].X, v[k + 1].Y})) {
                // The record is looked up by the number just given to AddContourVertex, so the
                // vertex has to be added first.
                TXMLItem *record = ContourImage().PParams()->NamedItem(QStringLiteral("C") + QString::number(k + 1));
                // otpr and otrp are two different panel fields: the joint is 2 only when otpr is
                // positive and otrp is zero, and 4 otherwise.
                const int joint = panel.otpr > 0 && panel.otrp == 0 ? 2 : 4;
                SetInt(record, mn::T1, joint);
                SetInt(record, mn::T2, joint);
            }
        }
        const QString suffix = QString::number(n);
        BuildInnerContour(P.Context, QStringLiteral("Rama_") + suffix, 0, width);
        const QString pieces = QStringLiteral("SRContur_") + suffix;
        BuildContourBars(pieces, QStringLiteral("WR"));
        TXMLItem *list = ContourItem(pieces);
        for (int i = 0; i < list->SubItemCount(); ++i)
            SetInt(list->SubItems(i), ModelName("CI"), 1);
        MarkArcJoins(list, 1);
        DrawPieces(pieces, 1 - n, 0, panel.ramap, true);
    }
}

// Reads the contour SashS_ of the region, so DrawSashes calls it only after that contour is built.
// Arched edges get no size.
void ClassicDrawingRun::DrawSashEdgeSizes(int Opening)
{
    const TXMLItem *contour = ContourItem(QStringLiteral("SashS_") + QString::number(Opening));
    const bool u90 = ModelFile().Marks(Opening).U90;
    const int count = contour->SubItemCount();
    for (int i = 0; i < count; ++i) {
        const TXMLItem *a = contour->SubItems(i);
        // The cyclic access joins the last corner to the first, so the closing edge is measured as
        // well.
        const TXMLItem *b = CyclicSubItem(contour, i + 1);
        if (Num(a, ModelName("r")) != 0)
            continue;
        const double x1 = Num(a, ModelName("x")), y1 = Num(a, ModelName("y"));
        const double x2 = Num(b, ModelName("x")), y2 = Num(b, ModelName("y"));
        const int direction = SegmentDirection(x1, y1, x2, y2, 0);
        // In a region marked U90 only edges of directions 1 and 2 are sized; without the mark each
        // straight edge is.
        if (u90 && direction != 1 && direction != 2)
            continue;
        MeasureTextUnit(P.Params.UnitFontSize);
        // Going through text with one decimal rounds the shown length: 812.346 becomes 812.3.
        const double length =
            XMLTextToFloat(QString::number(SegmentLength(x1, y1, x2, y2, 0), 'f', 1));
        Dimension(P.Params.OutlineColor.rgba(), x1 / P.UnitK, y1 / P.UnitK, x2 / P.UnitK, y2 / P.UnitK, length,
                  S.TextUnit * 1.5 + 3, true, true, false, 1);
    }
}

void ClassicDrawingRun::DrawSashes()
{
    const CalcPanelState &panel = P.Panel;
    // With otshro 78 and otsvr 8 the width is 90. The last contour built below is given 70, the
    // same difference without the bead allowance.
    const double width = panel.otshro - panel.otsvr + BeadAllowance;
    for (int n = 1; n <= M.CContur(); ++n) {
        // A region filter of 0 lets all sashes through; any other value leaves just the region
        // with that number.
        if ((S.RegionFilter != 0 && S.RegionFilter != n) || !IsSashCode(M.SashCodeByNOS(n)))
            continue;
        const RegionVertices &v = M.Regions(n);
        if (!HasEdges(v))
            continue;
        ResetContourImage();
        for (std::size_t k = 0; k + 1 < v.size(); ++k) {
            // An arched edge takes the panel's otsvr, while a straight one takes the value that
            // belongs to its segment. The lower limit of 0.001 keeps the offset above zero when
            // that value is 0 or negative.
            const double offset = v[k].R != 0 ? panel.otsvr
                                              : M.SegmentKindValue({v[k].X, v[k].Y}, {v[k + 1].X, v[k + 1].Y});
            AddContourVertex(P.Context, false, v[k].X, v[k].Y, v[k].R, int(k) + 1, std::max(offset, 0.001), width);
        }
        const QString suffix = QString::number(n);
        BuildInnerContour(P.Context, QStringLiteral("SashF_") + suffix, BeadAllowance, 0);
        BuildInnerContour(P.Context, QStringLiteral("SashS_") + suffix, 0, width);
        const QString pieces = QStringLiteral("SSContur_") + suffix;
        BuildContourBars(pieces, QStringLiteral("WR"));
        if (n == S.RegionFilter)
            DrawSashEdgeSizes(n);
        MarkArcJoins(ContourItem(pieces), 1);
        // The frame number comes from the enclosing region by the same 1 - n rule as in
        // DrawFrames, so arc rows of a sash and of its frame carry the same Nor.
        DrawPieces(pieces, 1 - M.FindEnclosingRegion(n), n, panel.stvorka, false);
        // These two contours are not used in this loop but remain under their names. They have to
        // be built before the next ResetContourImage clears the vertices they come from.
        BuildInnerContour(P.Context, QStringLiteral("SashSC_") + suffix, width, 0);
        BuildInnerContour(P.Context, QStringLiteral("SashSCC_") + suffix, width - BeadAllowance, 0);
    }
}

void ClassicDrawingRun::DrawProfileBands()
{
    C.SetPenColor(P.Params.OutlineColor.rgba());
    C.SetPenWidth(1);
    C.SetPenStyle(0);
    C.SetFillColor(P.Params.OutlineColor.rgba());
    C.SetFillStyle(ZkBrush::bsSolid);
    const auto band = [&](const SegmentProfileRecord &Record, double Depth) {
        // Segments without a profile have a record whose Set is false and get no band.
        if (!Record.Set)
            return;
        const LinePoint a{Record.X1, Record.Y1};
        const LinePoint b{Record.X2, Record.Y2};
        // Turning by -Pi/2 along the edge and by Pi/2 along the reversed edge leads to the same
        // side, so the band is a strip of the given depth on one side of the edge.
        const LinePoint corners[] = {a, b, PointAtAngle(a, b, Depth, -Pi / 2), PointAtAngle(b, a, Depth, Pi / 2)};
        QList<QPointF> polygon;
        for (const LinePoint &c : corners)
            polygon << QPointF(P.PixelX(c.X), P.PixelY(c.Y));
        C.Polygon(polygon);
    };
    // The depths 15 and 10 are in model units, hence the division by UnitK. The SProfile bands
    // come second and cover the AProfile ones where both meet.
    for (const SegmentProfileRecord &record : ModelFile().AProfile)
        band(record, 15 / P.UnitK);
    for (const SegmentProfileRecord &record : ModelFile().SProfile)
        band(record, 10 / P.UnitK);
    C.SetFillColor(White);
}

// The new layout is chosen by the configuration or by a single slanted line: a line from (0, 0) to
// (300, 500) switches it on, one from (0, 0) to (0, 500) does not.
bool ClassicDrawingRun::NewSizeLayout() const
{
    const TXMLItem *root = Calc().Environment().GlobalConfigDoc().Root();
    if (const TXMLItem *item = FindItem(root, QStringLiteral("NewSizeAlgo")); item && item->AsBoolean())
        return true;
    for (int i = 1; i <= M.LineCount(); ++i) {
        const LineRecord &line = M.Lines(i);
        if (line.X1 != line.X2 && line.Y1 != line.Y2)
            return true;
    }
    return false;
}

// A missing, closed or empty data set, or one without the field, counts as "show". Only
// DrawStoredSizes asks this; the automatic sizes and the chains depend on ShowSizes alone.
bool ClassicDrawingRun::HideSizes() const
{
    const CalcEnvironment &environment = Calc().Environment();
    if (!environment.HasDataSet(QStringLiteral("constrtypes")))
        return false;
    DataSet &types = environment.constrtypes();
    if (!types.Active() || types.RecordCount() == 0)
        return false;
    const Field *field = types.FindField(QStringLiteral("HideSizes"));
    return field && field->AsInteger() == 1;
}

// Works on the current record of Lines, so the caller must have moved to it. The shown number is
// the stored LL, rounded, and not the distance between the two ends.
void ClassicDrawingRun::DrawStoredSize(DataSet &Lines, bool SkipShared)
{
    const auto value = [&](const char *Name) { return Lines.FieldByName(QLatin1String(Name))->AsFloat(); };
    const LinePoint a{value("X1"), value("Y1")};
    const LinePoint b{value("X2"), value("Y2")};
    const LinePoint middle{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    // A size whose middle is not on the edge of region 1 is moved further out: with otshig 40,
    // DrawZoom 2 and UnitK 10 by (40 + 20) * 2 / 10 = 12.
    const double extra =
        M.PointOnRegionEdge(1, middle) ? 0 : (P.Panel.otshig + BeadAllowance) * S.DrawZoom / P.UnitK;
    Dimension(P.Params.OutlineColor.rgba(), a.X, a.Y, b.X, b.Y, RoundPixel(value("LL")),
              S.TextUnit * 0.5 + 3 + extra, SkipShared, true, true, 1);
    if (FloatsEqual(a.Y, b.Y))
        FHorizontalStoredSize = true;
}

// Serves only full drawings in the old layout; a drawing of one region gets its stored sizes from
// DrawOpeningStoredSizes.
void ClassicDrawingRun::DrawStoredSizes(bool NewLayout)
{
    DataSet *lines = M.DesignLines();
    if (S.RegionFilter != 0 || NewLayout || !P.Params.ShowSizes || HideSizes() || !lines || !lines->Active())
        return;
    MeasureTextUnit(P.Params.UnitFontSize);
    // The scan moves the cursor of a data set that belongs to the model, so the row is noted here
    // and restored at the end. A number of 0 or less means there is no row to go back to.
    const int row = lines->RecNo();
    for (lines->First(); !lines->Eof(); lines->Next())
        if (lines->FieldByName(QStringLiteral("RASM"))->AsInteger() != 0)
            DrawStoredSize(*lines, true);
    if (row > 0)
        lines->SetRecNo(row);
}

// Finds the lines marked nastvor whose middle lies in the filtered region and draws the stored
// sizes that share an end with one of them. Neither ShowSizes nor the size layout is consulted
// here.
void ClassicDrawingRun::DrawOpeningStoredSizes()
{
    DataSet *lines = M.DesignLines();
    if (S.RegionFilter <= 0 || !lines || !lines->Active())
        return;
    const int row = lines->RecNo();
    // Reads the record the inner loop stands on, so the values change with each Next().
    const auto value = [&](const char *Name) { return lines->FieldByName(QLatin1String(Name))->AsFloat(); };
    const auto same = [](LinePoint A, LinePoint B) { return FloatsEqual(A.X, B.X) && FloatsEqual(A.Y, B.Y); };
    for (int i = 1; i <= M.LineCount(); ++i) {
        const LineRecord &line = M.Lines(i);
        if (!line.nastvor || !M.SegmentMidInRegion(S.RegionFilter, false, line.End1(), line.End2()))
            continue;
        for (lines->First(); !lines->Eof(); lines->Next()) {
            if (lines->FieldByName(QStringLiteral("RASM"))->AsInteger() == 0)
                continue;
            const LinePoint a{value("X1"), value("Y1")};
            const LinePoint b{value("X2"), value("Y2")};
            const bool shares = same(a, line.End1()) || same(a, line.End2()) || same(b, line.End1()) ||
                                same(b, line.End2());
            const int direction = PointsDirection(a.X, a.Y, b.X, b.Y);
            if (shares && direction >= 1 && direction <= 4)
                DrawStoredSize(*lines, false);
        }
    }
    if (row > 0)
        lines->SetRecNo(row);
}

void ClassicDrawingRun::DrawAutomaticSizes(bool NewLayout)
{
    // The bounds are in model units: they are divided by UnitK for positions, while the
    // differences w and h are shown as they are.
    const std::optional<LineBox> box = M.GetRegionBounds(0);
    const QString name = Calc().Designer().ModelName();
    if (NewLayout || name == Custom || !box)
        return;
    const int tip = Calc().Designer().ModelTip();
    const double k = P.UnitK;
    const double minX = box->MinX / k, minY = box->MinY / k, maxX = box->MaxX / k, maxY = box->MaxY / k;
    const double w = box->MaxX - box->MinX;
    const double h = box->MaxY - box->MinY;
    const double offset = S.TextUnit * 1.5 + 3;
    const QRgb colour = P.Params.OutlineColor.rgba();
    if (tip == 4) {
        if (h >= 1)
            Dimension(colour, minX, maxY, minX, minY, h, offset, true, true, false, 1);
        Dimension(colour, maxX, maxY, minX, maxY, w, offset, false, true, false, 1);
        // The rise of the arch over the last straight upright of the outline.
        double upright = 0;
        const RegionVertices &v = M.Regions(0);
        // R = 0 together with equal X picks the straight vertical edges, and a later one replaces
        // an earlier one. With a height of 1500 and an upright of 1100 the rise is 400; without
        // any upright the full height is shown.
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            if (v[i].R == 0 && FloatsEqual(v[i].X, v[i + 1].X))
                upright = std::abs(v[i + 1].Y - v[i].Y) * k;
        Dimension(colour, 0, (h - upright) / k, 0, 0, h - upright, S.TextUnit, true, true, false, 1);
    } else if ((tip == 0 || tip == 6) && !(P.Width * k == 1 && P.Height * k == 1)) {
        Dimension(colour, maxX, minY, maxX, maxY, h, offset, false, true, true, 0);
        // The overall width lies along the minimum Y, but moves to the maximum Y when a horizontal
        // stored size has been drawn.
        if (FHorizontalStoredSize)
            Dimension(colour, maxX, maxY, minX, maxY, w, offset, false, true, true, 0);
        else
            Dimension(colour, minX, minY, maxX, minY, w, offset, false, true, true, 0);
    } else if (tip == 3) {
        Dimension(colour, minX, maxY, minX, minY, h, offset, false, true, true, 0);
        Dimension(colour, minX, minY, maxX, minY, w, offset, false, true, true, 0);
        // Each additional frame gets its own height and width. Its region number goes along as the
        // part number, which sets these labels apart from those of the whole, which pass 0.
        for (int r = M.CConturR(); r <= -1; ++r) {
            const std::optional<LineBox> own = M.GetRegionBounds(r);
            if (!own)
                continue;
            Dimension(colour, own->MaxX / k, own->MinY / k, own->MaxX / k, own->MaxY / k, own->MaxY - own->MinY,
                      offset, false, true, true, r);
            Dimension(colour, own->MinX / k, own->MinY / k, own->MaxX / k, own->MinY / k, own->MaxX - own->MinX,
                      offset, false, true, true, r);
        }
    }
}

void ClassicDrawingRun::DrawClassicChains()
{
    QStringList xs;
    QStringList ys;
    for (int n = M.CConturR(); n <= M.CConturS(); ++n) {
        // Arched edges add their ends, in drawing units like the vertices.
        for (const RegionVertex &v : M.Regions(n)) {
            AddDistinct(xs, XMLFloatToText(v.X));
            AddDistinct(ys, XMLFloatToText(v.Y));
        }
    }
    SortByValue(xs, true);
    SortByValue(ys, false);
    // With a TextUnit of 10 the pieces lie at 18 and the overall dimension at 33, outside them.
    const double near = S.TextUnit * 1.5 + 3;
    const double far = S.TextUnit * 2.5 + 8;
    for (int k = 0; k + 1 < xs.size(); ++k) {
        HotspotMark mark(S);
        const double a = ListValue(xs[k]);
        const double b = ListValue(xs[k + 1]);
        Dimension(Black, b, 0, a, 0, ChainValue(a, b, P.UnitK), near, true, true, true, 0);
        if (k == 0 && xs.size() >= 3 && S.DesignerRedraw)
            mark.Withdraw();
    }
    // With only two coordinates the single piece already shows the whole, so the overall dimension
    // needs at least three.
    if (xs.size() >= 3) {
        const double first = ListValue(xs.front());
        const double last = ListValue(xs.back());
        Dimension(Black, last, 0, first, 0, ChainValue(last, first, P.UnitK), far, true, true, true, 0);
    }
    if (xs.isEmpty())
        return;
    const double x0 = ListValue(xs.front());
    std::optional<HotspotMark> mark;
    for (int k = 0; k + 1 < ys.size(); ++k) {
        mark.emplace(S);
        const double a = ListValue(ys[k]);
        const double b = ListValue(ys[k + 1]);
        Dimension(Black, x0, a, x0, b, ChainValue(a, b, P.UnitK), near, true, true, true, 0);
    }
    if (ys.size() >= 3) {
        // The labels of the last piece must be withdrawn before the overall dimension is drawn;
        // afterwards the call would drop the overall label too.
        if (mark)
            mark->Withdraw();
        const double first = ListValue(ys.front());
        const double last = ListValue(ys.back());
        Dimension(Black, x0, first, x0, last, ChainValue(first, last, P.UnitK), far, true, true, true, 0);
    }
}

// Replaces both the stored and the automatic sizes. It also sets S.TextUnit from the main font
// size, and DrawAngles, which runs later, places its labels by that value.
void ClassicDrawingRun::DrawNewLayoutChains()
{
    C.SetFontSize(P.Params.FontSize);
    S.TextUnit = RoundPixel(C.TextHeight(QStringLiteral("0")) / P.Params.TextUnitDivisor);
    QStringList xs;
    QStringList ys;
    for (int n = M.CConturR(); n <= 0; ++n)
        for (const RegionVertex &v : M.Regions(n)) {
            AddDistinct(xs, XMLFloatToText(v.X));
            AddDistinct(ys, XMLFloatToText(v.Y));
        }
    for (int i = 1; i <= M.LineCount(); ++i) {
        const LineRecord &cut = M.Lines(i);
        // Besides the frame corners, the cut points of the lines divide the chains. A cut
        // coordinate of 0 is left out.
        for (double x : {cut.CutX1, cut.CutX2})
            if (x != 0)
                AddDistinct(xs, XMLFloatToText(x));
        for (double y : {cut.CutY1, cut.CutY2})
            if (y != 0)
                AddDistinct(ys, XMLFloatToText(y));
    }
    SortByValue(xs, true);
    SortByValue(ys, false);
    if (xs.isEmpty() || ys.isEmpty())
        return;
    // Neighbouring pieces are staggered in two rows: with a TextUnit of 10 the even ones lie at 6
    // and the odd ones at 11.
    const auto offset = [&](int k) { return k % 2 == 0 ? S.TextUnit * 0.5 + 1 : S.TextUnit + 1.0; };
    const double x0 = ListValue(xs.front());
    const double yLast = ListValue(ys.back());
    if (xs.size() >= 3)
        for (int k = 0; k + 1 < xs.size(); ++k) {
            HotspotMark mark(S);
            const double a = ListValue(xs[k]);
            const double b = ListValue(xs[k + 1]);
            Dimension(Black, a, yLast, b, yLast, ChainValue(a, b, P.UnitK), offset(k), true, true, true, 0);
            if (k == 0 && S.DesignerRedraw)
                mark.Withdraw();
        }
    // The overall width is measured from 0 and not from the smallest listed X; the overall height
    // below does the same in Y.
    Dimension(Black, 0, 0, x0, 0, ChainValue(0, x0, P.UnitK), S.TextUnit + 1, true, true, true, 0);
    std::optional<HotspotMark> mark;
    if (ys.size() >= 3)
        for (int k = 0; k + 1 < ys.size(); ++k) {
            mark.emplace(S);
            const double a = ListValue(ys[k]);
            const double b = ListValue(ys[k + 1]);
            Dimension(Black, x0, a, x0, b, ChainValue(a, b, P.UnitK), offset(k), true, true, true, 0);
        }
    if (mark)
        mark->Withdraw();
    Dimension(Black, 0, yLast, 0, 0, ChainValue(0, yLast, P.UnitK), S.TextUnit + 1, true, true, true, 0);
}

void ClassicDrawingRun::DrawAngles()
{
    const double previousSize = C.FontSize();
    C.SetFontColor(Black);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    C.SetFontSize(-std::abs(P.Params.FontSize));
    for (int n = M.CConturR(); n <= M.CContur(); ++n) {
        if (n >= 1 && M.SashCodeByNOS(n) == TLineModel::FixedGlazingCode)
            continue;
        const RegionVertices &v = M.Regions(n);
        // The size is converted to int before 2 is taken off, so a region with fewer than three
        // vertices gives an empty loop instead of a huge unsigned bound. It also keeps k - 1 and k
        // + 1 inside the list.
        const int last = int(v.size()) - 2;
        // The start vertex carries no corner of its own.
        for (int k = 1; k <= last; ++k) {
            const double angle = v[std::size_t(k)].Angle;
            const QString text = XMLFloatToText(angle);
            // The comparison is made on the text, so an angle that differs from 90 or 180 only
            // beyond the printed digits gets no label either.
            if (text == QLatin1String("90") || text == QLatin1String("180"))
                continue;
            const LinePoint corner{v[std::size_t(k)].X, v[std::size_t(k)].Y};
            const LinePoint before{v[std::size_t(k - 1)].X, v[std::size_t(k - 1)].Y};
            const LinePoint after{v[std::size_t(k + 1)].X, v[std::size_t(k + 1)].Y};
            const double a = LineAngle(before, corner, corner, after);
            // The label goes on the line that halves the corner: for a = 90 the turn is (Pi/2 -
            // Pi) / 2 = -Pi/4. Dividing by DrawZoom cancels the zoom applied later, so the
            // distance on the picture stays one TextUnit at any scale.
            const LinePoint at = PointAtAngle(before, corner, -S.TextUnit / S.DrawZoom, (a * Pi / 180 - Pi) / 2);
            const QString label = FormatFloat(QStringLiteral("0.##"), angle) + QChar(0x00B0);
            C.TextOut(QPointF(P.PixelX(at.X) - int(C.TextWidth(label)) / 2,
                              P.PixelY(at.Y) - int(C.TextHeight(label)) / 2),
                      0, label);
        }
    }
    C.SetFontSize(int(previousSize));
}

void ClassicDrawingRun::OutlineHotspots()
{
    C.SetPenColor(HotspotBlue);
    C.SetPenStyle(0);
    C.SetPenWidth(1);
    for (const SizeHotspot &h : S.SizeHotspots) {
        const QPointF corners[] = {{double(h.Xmin), double(h.Ymin)},
                                   {double(h.Xmax), double(h.Ymin)},
                                   {double(h.Xmax), double(h.Ymax)},
                                   {double(h.Xmin), double(h.Ymax)}};
        for (int i = 0; i < 4; ++i)
            C.Line(corners[i], corners[(i + 1) % 4]);
    }
}

void ClassicDrawingRun::Draw()
{
    // A model of 1 by 1 is shown as a crossed box, without pieces, sizes or hotspots.
    if (FloatsEqual(P.Width, 1) && FloatsEqual(P.Height, 1)) {
        DrawCross();
        return;
    }
    DrawOpenings(P, true);

    QStringList xs;
    QStringList ys;
    for (int n = M.CConturR(); n <= 0; ++n)
        for (const RegionVertex &v : M.Regions(n)) {
            AddDistinct(xs, XMLFloatToText(v.X));
            AddDistinct(ys, XMLFloatToText(v.Y));
        }
    // The lists hold the frame corners so far and gain the ends of the bars here, so sorting has
    // to wait until after this call.
    DrawGlazingBars(xs, ys);
    SortByValue(xs, true);
    SortByValue(ys, false);
    S.TextUnit = RoundPixel(C.TextHeight(QStringLiteral("0")) / P.Params.TextUnitDivisor);
    if (S.ShowGlazingBarSizesOnce) {
        // The request holds for one drawing only, so it is cleared as soon as it is taken up.
        S.ShowGlazingBarSizesOnce = false;
        DrawGlazingBarChains(xs, ys);
    }
    MeasureTextUnit(P.Params.UnitFontSize);

    if (S.RegionFilter == 0)
        DrawFrames();
    C.SetFillColor(White);
    // Imposts are drawn after the frames and before the sashes, so a sash covers an impost where
    // they overlap.
    DrawImposts(P, false);
    DrawImposts(P, true);
    DrawSashes();
    DrawOpenings(P, false);
    C.SetFillColor(White);
    DrawSashMarks(P);
    if (S.RegionFilter == 0)
        DrawProfileBands();

    const bool newLayout = NewSizeLayout();
    // Stored sizes go first because they decide on which side DrawAutomaticSizes puts the overall
    // width.
    DrawStoredSizes(newLayout);
    DrawOpeningStoredSizes();
    if (S.RegionFilter == 0 && P.Params.ShowSizes) {
        DrawAutomaticSizes(newLayout);
        const int tip = Calc().Designer().ModelTip();
        // Automatic sizes skip the new layout and the CUSTOM model and have no case for tip 2, so
        // the chains supply the sizes there. Tip 4 in the old layout gets both.
        if (newLayout)
            DrawNewLayoutChains();
        else if (tip == 2 || tip == 4 || Calc().Designer().ModelName() == Custom)
            DrawClassicChains();
    }
    if (S.ShowAngles)
        DrawAngles();
    if (S.DesignerRedraw && P.UnitK == 1)
        OutlineHotspots();
}

// Clears the designer's redraw switch however the drawing ends.
class RedrawSwitchReset {
public:
    explicit RedrawSwitchReset(ClassicDrawingState &State)
        : FState(State)
    {
    }
    ~RedrawSwitchReset() { FState.DesignerRedraw = false; }
    // Copying is ruled out because a copy would clear the switch when it is destroyed, while the
    // drawing may still be running.
    RedrawSwitchReset(const RedrawSwitchReset &) = delete;
    RedrawSwitchReset &operator=(const RedrawSwitchReset &) = delete;

private:
    ClassicDrawingState &FState;
};

} // namespace

double ClassicPicture::PixelX(double X) const
{
    return Context.PixelX(X);
}

double ClassicPicture::PixelY(double Y) const
{
    return Context.PixelY(Y);
}

// There is one table for the whole program. It keeps the pieces of the last full drawing until the
// next one clears it, and adding a piece may invalidate references to earlier entries.
std::vector<ArcPieceEntry> &ArcPieceTable()
{
    static std::vector<ArcPieceEntry> table;
    return table;
}

// An empty Nos leaves the NOS field unset. The 0 that DrawFrames passes is a value, so it is
// written.
void AppendArcPieceRow(const ArcPieceEntry &Entry, int Nor, std::optional<int> Nos)
{
    const CalcEnvironment &environment = Calc().Environment();
    DataSet &rows = environment.constructions_arc();
    QByteArray bytes;
    BitmapToStream(Entry.Picture, bytes);
    rows.Append();
    rows.FieldByName(QStringLiteral("OID"))->SetAsInteger(CurrentID(environment, QStringLiteral("offers")));
    rows.FieldByName(QStringLiteral("CID"))->SetAsInteger(CurrentID(environment, QStringLiteral("constructions")));
    rows.FieldByName(QStringLiteral("NAME"))->SetAsString(Entry.NAME);
    rows.FieldByName(QStringLiteral("R"))->SetAsFloat(Entry.R);
    rows.FieldByName(QStringLiteral("ARC"))->SetAsFloat(Entry.ARC);
    rows.FieldByName(QStringLiteral("L"))->SetAsFloat(Entry.L);
    rows.FieldByName(QStringLiteral("NOR"))->SetAsInteger(Nor);
    if (Nos)
        rows.FieldByName(QStringLiteral("NOS"))->SetAsInteger(*Nos);
    rows.FieldByName(QStringLiteral("IMG"))->SetAsBytes(bytes);
    rows.Post();
}

void DrawConstruction(ClassicDrawingContext &Context, const ClassicDrawingParams &Params,
                      const ClassicCanvasOpener &Open)
{
    CalcState &calc = Calc();
    if (!Context.Model || calc.Designer().ModelTip() == GraphicEditorTip)
        return;
    ClassicDrawingState &state = Context.State;
    // Placed after the check above, so a call refused there leaves DesignerRedraw as it was. From
    // here on each way out clears it, including a picture without room and an opener that returns
    // no canvas.
    const RedrawSwitchReset redrawReset(state);
    // A working copy, because the font sizes and margins are adjusted below and the caller's
    // parameters must stay as they are.
    ClassicDrawingParams params = Params;
    if (params.UnitFontSize == 0)
        params.UnitFontSize = params.FontSize;
    if (params.LabelFontSize == 0)
        params.LabelFontSize = params.FontSize;
    if (state.DesignerRedraw)
        state.SizeHotspots.clear();
    const CalcEnvironment &environment = calc.Environment();
    // Drawing a single region leaves the arc table and its rows from the last full drawing in
    // place.
    if (state.RegionFilter == 0) {
        ArcPieceTable().clear();
        if (state.RecordArcPieces)
            EmptyClientDataSet(environment.constructions_arc());
    }
    state.ClearSizeLabels = environment.Settings().Flag(ImpostFromSashSetting) && params.ImpostFromSashSizes;
    // The margins have to grow before the spans are computed, since the zoom is derived from what
    // they leave over.
    if (calc.Designer().ModelTip() == PolygonTip && params.WideMargins) {
        params.MarginLeft *= 3;
        params.MarginRight *= 3;
        params.MarginTop *= 3;
        params.MarginBottom *= 3;
    }

    const TLineModel &model = *Context.Model;
    const double width = model.XG();
    const double height = model.YG();
    const double unitK = Context.UnitK();
    const int spanX = params.PictureWidth - params.MarginLeft - params.MarginRight;
    const int spanY = params.PictureHeight - params.MarginTop - params.MarginBottom;
    // A picture no larger than its margins has no room to draw in.
    if (spanX <= 0 || spanY <= 0)
        return;
    // The larger ratio is taken so that both directions fit. A model of 1200 by 1400 in a span of
    // 400 by 350 gives 3 and 4, so m is 4 model units per pixel; at UnitK 10 the zoom is 2.5 and
    // the drawing takes 300 by 350 pixels plus margins.
    const double m = std::max(width / spanX, height / spanY);
    if (m <= 0)
        return;
    state.DrawZoom = unitK / m;
    const QSize bitmap(RoundPixel(width / unitK * state.DrawZoom) + params.MarginLeft + params.MarginRight,
                       RoundPixel(height / unitK * state.DrawZoom) + params.MarginTop + params.MarginBottom);
    // At UnitK 1 the frames need not start at 0, so the origin is shifted by their smallest
    // coordinates: a minX of -100 at zoom 0.5 moves it 50 pixels to the right. The bitmap size is
    // computed beforehand with the plain margins, so the shift moves the drawing without resizing
    // the picture.
    if (unitK == 1) {
        std::optional<double> minX;
        std::optional<double> minY;
        for (int n = model.CConturR(); n <= 0; ++n)
            if (const std::optional<LineBox> box = model.GetRegionBounds(n)) {
                minX = std::min(minX.value_or(box->MinX), box->MinX);
                minY = std::min(minY.value_or(box->MinY), box->MinY);
            }
        params.MarginLeft -= RoundPixel(minX.value_or(0) * state.DrawZoom);
        params.MarginTop -= RoundPixel(minY.value_or(0) * state.DrawZoom);
    }
    state.DrawOriginX = params.MarginLeft;
    state.DrawOriginY = params.MarginTop;
    state.FontSize = params.FontSize;
    state.LabelFontSize = params.LabelFontSize;

    // The canvas is requested only now that its size is known and the zoom, origin and font sizes
    // are in the state. A null result ends the drawing.
    ZkCanvas *canvas = Open(bitmap);
    if (!canvas)
        return;
    ClassicPicture picture{Context, *canvas, params, bitmap, calc.Panel().State(), model, width, height, unitK};
    ClassicDrawingRun(picture).Draw();
}

void DrawConstruction(ClassicDrawingContext &Context, QImage &Image, const ClassicDrawingParams &Params)
{
    std::unique_ptr<PainterCanvas> canvas;
    QImage picture;
    // The opener runs only if the drawing gets as far as needing a canvas. Otherwise canvas stays
    // null and the caller's Image is left untouched.
    DrawConstruction(Context, Params, [&](QSize Size) -> ZkCanvas * {
        picture = QImage(Size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        canvas = PainterCanvas::Open(&picture, ZkCanvas::Kind::VCL);
        return canvas.get();
    });
    if (!canvas)
        return;
    // The canvas paints on picture, so it is closed before the finished image is handed over.
    canvas.reset();
    Image = picture;
}
