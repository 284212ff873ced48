/*
 * Produces the pictures a report needs for the current construction: a thumbnail, extra drawings
 * from the configuration, a glass unit and an opening picture for each region, and the overviews.
 * RenderReportDrawings runs them in sequence and puts the results into the logo record, the rows
 * of panes_images and the image tables of the environment. GlassUnitDrawing draws panes with their
 * bars and sizes from data that the splitting calls leave in the calculation state. Zoom, origin
 * and switches live in the shared ClassicDrawingState, so the order of the drawings matters.
 */
#include "designer/classic/report_drawings.h"

#include "calc/stages/glazing_bar_split.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_arcs.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/dimension_line.h"
#include "editor/draw/painter_canvas.h"
#include "editor/draw/zk_canvas.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "calc/model_file/model_file_globals.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int ThumbnailSide = 280;
constexpr int OpeningSide = 300;
constexpr int OverviewWidth = 420;
constexpr int OverviewHeight = 400;
constexpr int GlassMargin = 36;
// Counts both ends of the edge as well as the points where bars meet it.
constexpr int MaxEdgePoints = 100;
constexpr int MaxAdditionalFields = 3;
// User settings of the drawing's and the labels' font sizes.
constexpr int DrawingFontSetting = 205;
constexpr int LabelFontSetting = 206;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

// An inactive or empty set gives 0, so rows can still be written with 0 as the key.
int CurrentID(DataSet &Set)
{
    if (!Set.Active() || Set.RecordCount() == 0)
        return 0;
    return Set.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// What the report's constructions have in common; the callers vary only the size, the one margin
// used on all four sides, the font size and the text divisor.
ClassicDrawingParams PictureParams(int Width, int Height, int Margin, int FontSize, double Divisor)
{
    ClassicDrawingParams p;
    p.PictureWidth = Width;
    p.PictureHeight = Height;
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = Margin;
    p.FontSize = FontSize;
    p.UnitFontSize = 8;
    p.ShowSizes = p.ShowGlazedOpenings = p.ShowUnglazedOpenings = p.Reserved = true;
    p.ImpostFromSashSizes = false;
    p.OutlineColor = Qt::black;
    p.DetailColor = Qt::black;
    p.TextUnitDivisor = Divisor;
    p.LabelFontSize = 0;
    p.WideMargins = true;
    return p;
}

// Sets a drawing switch for one step and puts it back however the step ends.
class SwitchFor {
public:
    SwitchFor(bool &Switch, bool Value)
        : FSwitch(Switch)
    {
        FSwitch = Value;
    }
    // Runs during an exception too, and leaves the switch off.
    ~SwitchFor() { FSwitch = false; }
    SwitchFor(const SwitchFor &) = delete;
    SwitchFor &operator=(const SwitchFor &) = delete;

private:
    bool &FSwitch;
};

// Sets RegionFilter to one region for a scope; the destructor returns it to 0, also when a drawing
// throws.
class RegionFilterFor {
public:
    RegionFilterFor(ClassicDrawingState &State, int Region)
        : FState(State)
    {
        FState.RegionFilter = Region;
    }
    ~RegionFilterFor() { FState.RegionFilter = 0; }
    RegionFilterFor(const RegionFilterFor &) = delete;
    RegionFilterFor &operator=(const RegionFilterFor &) = delete;

private:
    ClassicDrawingState &FState;
};

// Writes the report rows of the current construction: its earlier rows
// go first, and every new row takes the next free ID.
class PaneRows {
public:
    PaneRows()
        : FEnvironment(Calc().Environment())
        , FRows(FEnvironment.panes_images())
        , FOffer(CurrentID(FEnvironment.offers()))
        , FConstruction(CurrentID(FEnvironment.constructions()))
    {
        // Next is called only for a row that is kept: after Delete the loop relies on the cursor
        // standing on the following row, and another step would pass over it.
        for (FRows.First(); !FRows.Eof();) {
            if (FRows.FieldByName(QStringLiteral("OID"))->AsInteger() == FOffer &&
                FRows.FieldByName(QStringLiteral("CID"))->AsInteger() == FConstruction)
                FRows.Delete();
            else
                FRows.Next();
        }
        // Taken over the rows of all constructions that remain, so a new ID cannot repeat one in
        // use. In an empty table FLastID stays 0 and the first row gets 1.
        for (FRows.First(); !FRows.Eof(); FRows.Next())
            FLastID = std::max(FLastID, FRows.FieldByName(QStringLiteral("ID"))->AsInteger());
    }

    void Add(int NOP, const QImage &Picture)
    {
        // The picture is encoded before Append, so a failure there leaves no half-made row behind.
        QByteArray bytes;
        BitmapToStream(Picture, bytes);
        FRows.Append();
        try {
            FRows.FieldByName(QStringLiteral("ID"))->SetAsInteger(++FLastID);
            FRows.FieldByName(QStringLiteral("OID"))->SetAsInteger(FOffer);
            FRows.FieldByName(QStringLiteral("CID"))->SetAsInteger(FConstruction);
            FRows.FieldByName(QStringLiteral("NOP"))->SetAsInteger(NOP);
            FRows.FieldByName(QStringLiteral("IMG"))->SetAsBytes(bytes);
            FRows.Post();
        } catch (...) {
            // Drops the unfinished row so that the set does not stay in insert mode, then lets the
            // caller see the error.
            FRows.Cancel();
            throw;
        }
    }

private:
    // The constructor fills the members below from this one, so it has to be declared before them.
    CalcEnvironment &FEnvironment;
    DataSet &FRows;
    int FOffer;
    int FConstruction;
    int FLastID = 0;
};

// Writes the same picture into each of the named fields of the current logo record with a single
// Post; on an error the edit is cancelled and none of the fields is posted.
void StoreLogo(const QStringList &Fields, const QImage &Picture)
{
    DataSet &logo = Calc().Environment().LogoCD();
    QByteArray bytes;
    BitmapToStream(Picture, bytes);
    logo.Edit();
    try {
        for (const QString &field : Fields)
            logo.FieldByName(field)->SetAsBytes(bytes);
        logo.Post();
    } catch (...) {
        logo.Cancel();
        throw;
    }
}

QImage WhitePicture(int Width, int Height)
{
    QImage picture(Width, Height, QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels until it is filled.
    picture.fill(Qt::white);
    return picture;
}

// Adds the text of a value once, in the order met.
void AddDistinct(QStringList &List, double Value)
{
    // Comparing texts rather than doubles merges coordinates that differ only beyond the printed
    // digits, which would otherwise give size lines of almost no length.
    const QString text = XMLFloatToText(Value);
    if (!List.contains(text))
        List.append(text);
}

std::vector<double> SortedValues(const QStringList &List, bool Descending)
{
    std::vector<double> values;
    for (const QString &text : List)
        values.push_back(XMLTextToFloat(text));
    std::stable_sort(values.begin(), values.end(),
                     [Descending](double A, double B) { return Descending ? A > B : A < B; });
    return values;
}

// Draws the glass units of one region or of all of them. Draw gathers the arcs and the coordinates
// for the outer size chains in lists that only grow, so an object is good for one drawing.
class GlassUnitDrawing {
public:
    GlassUnitDrawing(ClassicDrawingContext &Context, ZkCanvas &Canvas, QSize Size)
        : FContext(Context)
        , S(Context.State)
        , C(Canvas)
        , FSize(Size)
        , M(*Context.Model)
        , FUnitK(Context.UnitK())
    {
    }

    void Draw(int Opening);

    // The arched edges drawn, in pixels with their radius: they are drawn
    // with the arc primitive once the canvas is closed.
    struct Arc {
        double X1, Y1, X2, Y2, R;
    };
    const std::vector<Arc> &Arcs() const { return FArcs; }

private:
    QPointF Pixel(double X, double Y) const { return {double(FContext.PixelX(X)), double(FContext.PixelY(Y))}; }
    void FitToRegions(int Opening);
    void DrawBars();
    void DrawEdgeBarSizes(LinePoint P1, LinePoint P2);
    void DrawRectangularUnit(int Region, int Opening);
    void DrawShapedUnit(int Region);
    void Label(QPointF At, const QString &Text);
    void Dimension(LinePoint A, LinePoint B, double Value, double Offset, bool DrawLines);

    ClassicDrawingContext &FContext;
    ClassicDrawingState &S;
    ZkCanvas &C;
    QSize FSize;
    const TLineModel &M;
    double FUnitK;
    QStringList FXs;
    QStringList FYs;
    std::vector<Arc> FArcs;
};

// Sets the zoom and origin in the shared state so that the regions fill the picture inside
// GlassMargin. Without a box or without room the values of the drawing before stay in force.
void GlassUnitDrawing::FitToRegions(int Opening)
{
    std::optional<LineBox> box;
    const auto join = [&](int Region) {
        const std::optional<LineBox> own = M.GetRegionBounds(Region);
        if (!own)
            return;
        if (!box) {
            box = own;
            return;
        }
        box->MinX = std::min(box->MinX, own->MinX);
        box->MinY = std::min(box->MinY, own->MinY);
        box->MaxX = std::max(box->MaxX, own->MaxX);
        box->MaxY = std::max(box->MaxY, own->MaxY);
    };
    if (Opening > 0)
        join(Opening);
    else
        for (int n = 1; n <= M.CConturS(); ++n)
            join(n);
    const double roomX = FSize.width() - 2 * GlassMargin;
    const double roomY = FSize.height() - 2 * GlassMargin;
    if (!box || roomX <= 0 || roomY <= 0)
        return;
    // Units per pixel, the tighter direction deciding. A box of 1140 by 570 in a 300 pixel picture
    // has 228 pixels of room, so m is 5 and, with a unit factor of 1, the zoom 0.2.
    const double m = std::max((box->MaxX - box->MinX) / roomX, (box->MaxY - box->MinY) / roomY);
    // A unit without extent keeps the scale of the drawing before.
    if (m <= 0)
        return;
    S.DrawZoom = FUnitK / m;
    // Brings the box's left end onto the margin: for MinX = 100 and a zoom of 0.2 the origin is 36
    // - 20 = 16, and 100 is drawn at pixel 36.
    S.DrawOriginX = GlassMargin - RoundPixel(box->MinX * S.DrawZoom);
    S.DrawOriginY = GlassMargin - RoundPixel(box->MinY * S.DrawZoom);
}

void GlassUnitDrawing::Dimension(LinePoint A, LinePoint B, double Value, double Offset, bool DrawLines)
{
    DimensionLineParams d;
    d.FontSize = 8;
    d.Colour = Qt::black;
    d.X1 = A.X;
    d.Y1 = A.Y;
    d.X2 = B.X;
    d.Y2 = B.Y;
    d.Value = Value;
    d.Offset = Offset;
    d.SkipShared = true;
    d.DrawLines = DrawLines;
    // None of these labels is to become a size hotspot.
    d.RecordLabel = false;
    d.PartNumber = 1;
    DrawDimensionLine(FContext, C, d);
}

// Draws the segments of the last split, so the splitting call for the region has to come first.
// They are painted from the last to the first, and where two overlap the one with the lower number
// covers the other.
void GlassUnitDrawing::DrawBars()
{
    const CalcState &calc = Calc();
    C.SetPenColor(Black);
    C.SetPenStyle(0);
    C.SetPenWidth(1);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    for (int i = calc.GlazingBarSegmentCount; i >= 1; --i) {
        const GlazingBarSegment &bar = calc.GlazingBarSegments[i];
        const QPointF p1 = Pixel(bar.X1, bar.Y1);
        const QPointF p2 = Pixel(bar.X2, bar.Y2);
        const LinePoint a{p1.x(), p1.y()};
        const LinePoint b{p2.x(), p2.y()};
        // Half the bar's width in pixels: 20 wide at a zoom of 0.2 and a unit factor of 1 gives 2,
        // a bar 4 pixels across.
        const double d = bar.W * S.DrawZoom / FUnitK / 2;
        QList<QPointF> corners;
        // The direction is reversed at the second end, so the same two angles give the sides in
        // the opposite order there. This lets the corners run round the bar instead of crossing in
        // the middle.
        for (const LinePoint &c : {PointAtAngle(a, b, d, -Pi / 2), PointAtAngle(a, b, d, Pi / 2),
                                   PointAtAngle(b, a, d, -Pi / 2), PointAtAngle(b, a, d, Pi / 2)})
            corners << QPointF(RoundPixel(c.X), RoundPixel(c.Y));
        C.Polygon(corners);
    }
}

// The distances between the points where bars meet or cross the edge, each
// as a label on the edge.
void GlassUnitDrawing::DrawEdgeBarSizes(LinePoint P1, LinePoint P2)
{
    const CalcState &calc = Calc();
    // P1 and P2 are there from the start, so an edge that no bar touches still gets one label with
    // its whole length.
    std::vector<LinePoint> points{P1, P2};
    const auto add = [&](LinePoint P) {
        if (int(points.size()) >= MaxEdgePoints)
            throw ERangeError(QStringLiteral("{Слишком много точек на кромке стеклопакета}"));
        points.push_back(P);
    };
    for (int i = calc.GlazingBarSegmentCount; i >= 1; --i) {
        const GlazingBarSegment &bar = calc.GlazingBarSegments[i];
        const LinePoint a{bar.X1, bar.Y1};
        const LinePoint b{bar.X2, bar.Y2};
        // A segment from a point to itself tests whether that bar end lies on the edge.
        if (SegmentOnSegment(a, a, P1, P2))
            add(a);
        if (SegmentOnSegment(b, b, P1, P2))
            add(b);
    }
    for (int i = calc.GlazingBarSegmentCount; i >= 1; --i) {
        const GlazingBarSegment &bar = calc.GlazingBarSegments[i];
        if (const std::optional<LinePoint> cross = SegmentsIntersectionPoint({bar.X1, bar.Y1}, {bar.X2, bar.Y2}, P1, P2))
            add(*cross);
    }
    const auto distance = [&](LinePoint P) { return std::hypot(P.X - P1.X, P.Y - P1.Y); };
    // P1 stays in front, and P2 moves to the end as the farthest point of the edge. With bars at
    // 700 and 300 on an edge of 1000 the order becomes 0, 300, 700, 1000 and the labels read 300,
    // 400, 300.
    std::stable_sort(points.begin() + 1, points.end(),
                     [&](LinePoint A, LinePoint B) { return distance(A) < distance(B); });
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const LinePoint a = points[k];
        const LinePoint b = points[k + 1];
        Dimension(a, b, RoundPixel(std::hypot(b.X - a.X, b.Y - a.Y) * FUnitK), 0, false);
    }
}

void GlassUnitDrawing::Label(QPointF At, const QString &Text)
{
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    // TextOut gets the upper left corner, so half the text's size is taken off to centre it on the
    // point.
    C.TextOut(QPointF(RoundPixel(At.x()) - int(C.TextWidth(Text)) / 2,
                      RoundPixel(At.y()) - int(C.TextHeight(Text)) / 2),
              0, Text);
}

void GlassUnitDrawing::DrawRectangularUnit(int Region, int Opening)
{
    CalcState &calc = Calc();
    // Has to precede DrawBars, which reads the segments this call leaves in the calculation state.
    SplitPaneByGlazingBars(Region);
    const TPaneSize &pane = calc.CalcPanes[Region];
    // In the picture of all units a pane with SLength 0 is left out; when its region is asked for
    // alone it is drawn all the same.
    if (Opening == 0 && pane.SLength == 0)
        return;
    C.SetPenColor(Black);
    C.SetPenStyle(0);
    C.SetPenWidth(1);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    const QPointF a = Pixel(pane.xl, pane.yl);
    const QPointF b = Pixel(pane.xr, pane.yr);
    C.Polygon({a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y())});
    DrawBars();
    // The four sides are walked in one direction round the pane. The sizes stand on the edges
    // themselves, and no coordinates go into FXs and FYs, so a rectangular unit adds nothing to
    // the outer size chains.
    DrawEdgeBarSizes({pane.xl, pane.yl}, {pane.xr, pane.yl});
    DrawEdgeBarSizes({pane.xr, pane.yl}, {pane.xr, pane.yr});
    DrawEdgeBarSizes({pane.xr, pane.yr}, {pane.xl, pane.yr});
    DrawEdgeBarSizes({pane.xl, pane.yr}, {pane.xl, pane.yl});
    C.SetFontSize(10);
    Label((a + b) / 2, QString::number(Region) + calc.PaneCaptions[Region]);
}

void GlassUnitDrawing::DrawShapedUnit(int Region)
{
    CalcState &calc = Calc();
    SplitContourPaneByGlazingBars(Region);
    DrawBars();
    const TXMLItem *outline = calc.PaneContours.Root()->NamedItem(QStringLiteral("Pane_") + QString::number(Region));
    const int count = outline->SubItemCount();
    for (int j = 0; j < count; ++j) {
        const TXMLItem *v = outline->SubItems(j);
        // Unlike the model's regions, this outline does not repeat its first vertex, so the index
        // wraps round to close it. The radius of an edge is stored with its starting vertex.
        const TXMLItem *w = outline->SubItems((j + 1) % count);
        const LinePoint p1{Num(v, ModelName("x")), Num(v, ModelName("y"))};
        const LinePoint p2{Num(w, ModelName("x")), Num(w, ModelName("y"))};
        const double r = Num(v, ModelName("r"));
        AddDistinct(FXs, p1.X);
        AddDistinct(FYs, p1.Y);
        // An edge of a millimetre or less is a seam of the outline, not a side.
        if (std::hypot(p2.X - p1.X, p2.Y - p1.Y) * FUnitK <= 1)
            continue;
        C.SetPenColor(Black);
        C.SetPenStyle(0);
        C.SetPenWidth(1);
        if (r == 0) {
            C.Line(Pixel(p1.X, p1.Y), Pixel(p2.X, p2.Y));
            DrawEdgeBarSizes(p1, p2);
            continue;
        }
        const double x1 = p1.X * S.DrawZoom + S.DrawOriginX;
        const double y1 = p1.Y * S.DrawZoom + S.DrawOriginY;
        const double x2 = p2.X * S.DrawZoom + S.DrawOriginX;
        const double y2 = p2.Y * S.DrawZoom + S.DrawOriginY;
        // The radius is in millimetres: dividing by the unit factor gives drawing units, and the
        // zoom makes them pixels.
        const double rho = r / FUnitK * S.DrawZoom;
        FArcs.push_back({x1, y1, x2, y2, rho});
        const LinePoint chordMiddle{(x1 + x2) / 2, (y1 + y2) / 2};
        const double half = std::hypot(x2 - x1, y2 - y1) / 2;
        // Distance from the arc's centre to the chord. A radius shorter than half the chord makes
        // the root not a number, and the arc is then treated as a half circle.
        double h = std::sqrt(rho * rho - half * half);
        if (!std::isfinite(h))
            h = 0;
        const double s = r < 0 ? -1 : 1;
        // Goes from the chord's middle at a right angle by the height of the arc, which keeps the
        // sign of the radius: rho = 50 and half = 30 give h = 40 and a step of 10, while rho = -50
        // gives -50 + 40 = -10.
        const LinePoint m = PointAtAngle({x1, y1}, chordMiddle, rho - s * h, Pi / 2, chordMiddle);
        LineBox bounds{std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
        // Takes the bulge into the bounds, so the outer sizes also reach the highest point of the
        // arc and not only the ends of its chord.
        ExtendBoundsByArc(bounds, 0, r / FUnitK, p1, p2);
        AddDistinct(FXs, bounds.MinX);
        AddDistinct(FXs, bounds.MaxX);
        AddDistinct(FYs, bounds.MinY);
        AddDistinct(FYs, bounds.MaxY);
        // The label turns the sign round: r = -500 reads "R 500".
        Label(QPointF(m.X, m.Y), QStringLiteral("R ") + QString::number(RoundPixel(-r)));
    }
}

void GlassUnitDrawing::Draw(int Opening)
{
    C.Clear(White);
    C.SetPenColor(Black);
    C.SetPenWidth(1);
    // With another unit factor the drawing uses the zoom and origin that the state already holds.
    if (FUnitK == 1)
        FitToRegions(Opening);
    for (int n = 1; n <= M.CConturS(); ++n) {
        if (Opening != 0 && Opening != n)
            continue;
        if (!M.PaneActive(n))
            continue;
        if (ModelFile().Marks(n).U90)
            DrawRectangularUnit(n, Opening);
        else
            DrawShapedUnit(n);
    }
    // X rises and Y falls, so xs[0] is the left end and ys[0], with Y growing downwards, the
    // bottom of the shaped units. Both lists are empty when only rectangular units were drawn, and
    // no outer chain follows.
    const std::vector<double> xs = SortedValues(FXs, false);
    const std::vector<double> ys = SortedValues(FYs, true);
    if (xs.empty() || ys.empty())
        return;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        // Ten pixels below the lowest point, given in drawing units: 50 at a zoom of 0.2. The
        // segments run from right to left because the size line is set off to the left of its
        // direction, which is then downwards and away from the glass.
        const double y = ys[0] + 10 / S.DrawZoom;
        Dimension({xs[k + 1], y}, {xs[k], y}, RoundPixel(xs[k + 1] * FUnitK - xs[k] * FUnitK), 5, true);
    }
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        // The same on the left side: the segments run upwards, so the offset leads further out to
        // the left.
        const double x = xs[0] - 10 / S.DrawZoom;
        Dimension({x, ys[k]}, {x, ys[k + 1]}, RoundPixel(ys[k] * FUnitK - ys[k + 1] * FUnitK), 5, true);
    }
}

} // namespace

void DrawGlassUnits(ClassicDrawingContext &Context, QImage &Image, int Opening)
{
    if (!Context.Model)
        return;
    std::vector<GlassUnitDrawing::Arc> arcs;
    {
        // The canvas must be gone before the QPainter below opens, as Qt allows one active painter
        // on an image at a time. The arcs are therefore copied out of the inner block, in pixels
        // that need no further scaling.
        const std::unique_ptr<PainterCanvas> canvas = PainterCanvas::Open(&Image, ZkCanvas::Kind::VCL);
        if (!canvas)
            return;
        GlassUnitDrawing drawing(Context, *canvas, Image.size());
        drawing.Draw(Opening);
        arcs = drawing.Arcs();
    }
    if (arcs.empty())
        return;
    QPainter painter(&Image);
    painter.setPen(QPen(Qt::black, 1));
    for (const GlassUnitDrawing::Arc &arc : arcs)
        DrawElipse(painter, arc.X1, arc.Y1, arc.X2, arc.Y2, arc.R);
}

// Rows are told apart by NOP: n for the glass unit of region n, n + 100 for its opening, -11 and
// downwards for the configured drawings, -1 for the overview and 0 for all glass units together.
// The construction's earlier rows are removed before the first picture is drawn.
void RenderReportDrawings(ClassicDrawingContext &Context)
{
    CalcEnvironment &environment = Calc().Environment();
    const CalcSettings &settings = environment.Settings();
    ClassicDrawingState &state = Context.State;
    PaneRows rows;

    QImage picture;
    DrawConstruction(Context, picture,
                     PictureParams(ThumbnailSide, ThumbnailSide, 30, 2 * settings.Integer(DrawingFontSetting) + 2, 1.0));
    StoreLogo({QStringLiteral("i3")}, picture);

    const TXMLItem *root = environment.GlobalConfigDoc().Root();
    if (const TXMLItem *additional = FindItem(root, QStringLiteral("AdDrawing")))
        for (int k = 0; k < additional->SubItemCount(); ++k) {
            const TXMLItem *entry = additional->SubItems(k);
            const int size = Int(entry, ModelName("Size"));
            // A skipped entry still uses up its number, so fields and rows follow the position in
            // the configuration.
            if (size <= 0)
                continue;
            picture = QImage();
            DrawConstruction(Context, picture,
                             PictureParams(size, size, Int(entry, ModelName("Margin")), Int(entry, ModelName("Font")), 1.0));
            // Only the first three drawings have a field in the logo record; each one also becomes
            // a row, the first as -11 and the fifth as -15.
            if (k < MaxAdditionalFields)
                StoreLogo({QStringLiteral("constructions_addrawing") + QString::number(k + 1)}, picture);
            rows.Add(-11 - k, picture);
        }

    const TLineModel &model = *Context.Model;
    for (int n = 1; n <= model.CConturS(); ++n) {
        // Checked before the tables are indexed, as region numbers serve directly as their
        // indexes.
        if (n >= CalcEnvironment::PictureEntries)
            throw ERangeError(QStringLiteral("{Номер области %d вне таблицы рисунков}"), {QString::number(n)});
        // These are references into the environment, so the pictures stay available there after
        // the report rows are written.
        QImage &glass = environment.GlassUnitImages[std::size_t(n)];
        QImage &opening = environment.OpeningImages[std::size_t(n)];
        glass = WhitePicture(OpeningSide, OpeningSide);
        opening = WhitePicture(OpeningSide, OpeningSide);
        {
            // Holds for both drawings of the region and is lifted before the rows are stored. The
            // opening is drawn first, because the glass unit may take over the zoom and origin
            // found in the state.
            const RegionFilterFor filter(state, n);
            DrawConstruction(Context, opening,
                             PictureParams(OpeningSide, OpeningSide, GlassMargin, settings.Integer(LabelFontSetting), 2.0));
            DrawGlassUnits(Context, glass, n);
        }
        rows.Add(n, glass);
        rows.Add(n + 100, opening);
    }

    picture = QImage();
    {
        // Pieces of arcs are recorded during the overview only; both switches go off at the end of
        // this block, before the glass units are drawn.
        const SwitchFor record(state.RecordArcPieces, true);
        // a configuration without drawing settings shows no angles
        const TXMLItem *config = root ? FindItem(root, QStringLiteral("DrawConfig")) : nullptr;
        const TXMLItem *draw = config ? FindItem(config, QStringLiteral("Draw")) : nullptr;
        const TXMLItem *angles = draw ? FindItem(draw, QStringLiteral("DrawASizes")) : nullptr;
        const SwitchFor showAngles(state.ShowAngles, angles && angles->AsBoolean());
        DrawConstruction(Context, picture,
                         PictureParams(OverviewWidth, OverviewHeight, 30, settings.Integer(DrawingFontSetting), 1.0));
    }
    StoreLogo({QStringLiteral("i2"), QStringLiteral("constructions_img_big")}, picture);
    rows.Add(-1, picture);
    // Clears the overview and draws over it in the same size, so the overview must already have
    // been stored above.
    DrawGlassUnits(Context, picture, 0);
    rows.Add(0, picture);
}
