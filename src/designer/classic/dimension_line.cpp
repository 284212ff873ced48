#include "designer/classic/dimension_line.h"

#include "designer/classic/classic_drawing_context.h"
#include "editor/draw/zk_canvas.h"
#include "foundation/utils/number_text.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>
#include <numbers>

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr double ArrowLength = 7;
constexpr double ArrowHalfWidth = 2;

struct Segment {
    LinePoint P1;
    LinePoint P2;
};

LinePoint At(const RegionVertex &v)
{
    return {v.X, v.Y};
}

// Calls Visit(P1, P2) for every edge of the region.
template <typename Visit>
void ForEachEdge(const TLineModel &Model, int Region, Visit visit)
{
    const RegionVertices &v = Model.Regions(Region);
    for (std::size_t k = 0; k + 1 < v.size(); ++k)
        visit(At(v[k]), At(v[k + 1]));
}

bool IsVertical(LinePoint A, LinePoint B)
{
    return FloatsEqual(A.X, B.X);
}

bool IsHorizontal(LinePoint A, LinePoint B)
{
    return FloatsEqual(A.Y, B.Y);
}

// The edge runs the segment's way, vertical or horizontal.
bool SameWay(Segment Edge, Segment S)
{
    return (IsVertical(Edge.P1, Edge.P2) && IsVertical(S.P1, S.P2)) ||
           (IsHorizontal(Edge.P1, Edge.P2) && IsHorizontal(S.P1, S.P2));
}

// The coordinate along a vertical (y) or horizontal (x) segment.
double Along(Segment S, LinePoint P)
{
    return IsVertical(S.P1, S.P2) ? P.Y : P.X;
}

// The edge runs the segment's way over the same span.
bool SameSpan(Segment Edge, Segment S)
{
    if (!SameWay(Edge, S))
        return false;
    const auto low = [&](Segment x) { return std::min(Along(S, x.P1), Along(S, x.P2)); };
    const auto high = [&](Segment x) { return std::max(Along(S, x.P1), Along(S, x.P2)); };
    return FloatsEqual(low(Edge), low(S)) && FloatsEqual(high(Edge), high(S));
}

// Exactly one end of the segment meets the end coordinates of the edges of
// the openings that hold a sash: it measures a sash's part.
bool MeasuresFromSash(const TLineModel &Model, Segment S)
{
    bool start = false;
    bool end = false;
    for (int c = Model.CContur(); c >= 1; --c) {
        if (Model.PaneActive(c))
            continue;
        ForEachEdge(Model, c, [&](LinePoint E1, LinePoint E2) {
            if (!SameWay({E1, E2}, S))
                return;
            const auto meets = [&](LinePoint P) {
                return FloatsEqual(Along(S, E1), Along(S, P)) || FloatsEqual(Along(S, E2), Along(S, P));
            };
            start = start || meets(S.P1);
            end = end || meets(S.P2);
        });
    }
    return start != end;
}

bool PointOn(LinePoint P, LinePoint E1, LinePoint E2)
{
    return SegmentOnSegment(P, P, E1, E2);
}

// The offset of the element the segment ends on: the frame (or a special
// edge of it), an impost or a shtulp.
double EndElementOffset(const ClassicDrawingContext &Context, Segment S)
{
    const TLineModel &model = *Context.Model;
    bool startTouches = false;
    bool endTouches = false;
    for (int r = model.CConturR(); r <= 0; ++r) {
        ForEachEdge(model, r, [&](LinePoint E1, LinePoint E2) {
            const auto touches = [&](LinePoint P, LinePoint Other) {
                return SamePoint(P, E1) || SamePoint(P, E2) || (PointOn(P, E1, E2) && !PointOn(Other, E1, E2));
            };
            startTouches = startTouches || touches(S.P1, S.P2);
            endTouches = endTouches || touches(S.P2, S.P1);
        });
    }
    const ClassicElementOffsets &o = Context.State.Offsets;
    if (startTouches || endTouches) {
        const bool special1 = model.SegmentOnSpecialEdge(S.P1, S.P1);
        const bool special2 = model.SegmentOnSpecialEdge(S.P2, S.P2);
        return special1 != special2 ? o.otsvp : o.otsvr;
    }
    for (int i = 1; i <= model.LineCount(); ++i) {
        const LineRecord &line = model.Lines(i);
        if (line.shtulp && PointOn(S.P1, line.End1(), line.End2()) != PointOn(S.P2, line.End1(), line.End2()))
            return o.otsvsh;
    }
    return o.otsvi;
}

// E: what the clear size subtracts; 0 when the segment is not measured
// clear, that is unless it spans an edge of a region inside a sash and
// measures from the sash's side.
double ElementOffset(const ClassicDrawingContext &Context, Segment S)
{
    const TLineModel &model = *Context.Model;
    for (int r = model.CConturS(); r > model.CContur(); --r) {
        bool found = false;
        ForEachEdge(model, r, [&](LinePoint E1, LinePoint E2) {
            found = found || (SameSpan({E1, E2}, S) && MeasuresFromSash(model, S));
        });
        if (found)
            return EndElementOffset(Context, S);
    }
    return 0;
}

// How many glazed regions have the segment as an edge; the segment takes
// the direction of the last one.
int SharedEdges(const TLineModel &Model, Segment &S)
{
    int count = 0;
    for (int r = Model.CConturS(); r >= Model.CConturR(); --r) {
        if (!Model.PaneActive(r))
            continue;
        ForEachEdge(Model, r, [&](LinePoint E1, LinePoint E2) {
            if ((SamePoint(E1, S.P1) && SamePoint(E2, S.P2)) || (SamePoint(E1, S.P2) && SamePoint(E2, S.P1))) {
                ++count;
                S = {E1, E2};
            }
        });
    }
    return count;
}

QString LabelText(const ClassicDrawingContext &Context, double Value, double E)
{
    if (Value == -1)
        return QStringLiteral("   ?   ");
    const QString mask = QStringLiteral("0.##");
    const QString text = FormatFloat(mask, Value);
    const ClassicDrawingState &state = Context.State;
    if (!(state.ClearSizeLabels || state.RegionFilter > 0) || E == 0)
        return text;
    const QString clear = FormatFloat(mask, Value - E);
    return state.RegionFilter != 0 ? clear : text + QStringLiteral(" (") + clear + QStringLiteral(")");
}

// Degrees in -90..90, so that the label never stands on its head.
int LabelAngle(double dx, double Length, double Y1, double Y2)
{
    int a = RoundPixel(std::acos(dx / Length) * 180 / std::numbers::pi);
    if (Y1 - Y2 < 0)
        a = 360 - a;
    while (a < -90)
        a += 180;
    while (a > 90)
        a -= 180;
    return a;
}

double SignOr1(double v)
{
    return v < 0 ? -1 : 1;
}

// The canvas's brush is the caller's again however the drawing ends, and the
// font is upright and not bold.
class CanvasRestore {
public:
    CanvasRestore(ZkCanvas &Canvas, int FontSize)
        : FCanvas(Canvas)
        , FFill(Canvas.FillColor())
        , FStyle(Canvas.FillStyle())
        , FFontSize(std::abs(FontSize))
    {
    }
    ~CanvasRestore()
    {
        FCanvas.SetFontSize(FFontSize);
        FCanvas.SetFillStyle(FStyle);
        // The canvas keeps its own colour form; hand it back as it was.
        FCanvas.SetFillColor(FCanvas.ToQColor(FFill).rgba());
    }
    CanvasRestore(const CanvasRestore &) = delete;
    CanvasRestore &operator=(const CanvasRestore &) = delete;

private:
    ZkCanvas &FCanvas;
    quint32 FFill;
    ZkBrush FStyle;
    int FFontSize;
};

} // namespace

void DrawDimensionLine(ClassicDrawingContext &Context, ZkCanvas &Canvas, const DimensionLineParams &Params)
{
    Segment s{{Params.X1, Params.Y1}, {Params.X2, Params.Y2}};
    if (SamePoint(s.P1, s.P2) || Params.Value == 0)
        return;
    const double E = Context.Model ? ElementOffset(Context, s) : 0;
    if (Context.Model && SharedEdges(*Context.Model, s) >= 2 && Params.SkipShared)
        return;

    ClassicDrawingState &state = Context.State;
    const double dx = s.P2.X - s.P1.X;
    const double dy = s.P2.Y - s.P1.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double k = Params.Offset / (length * state.DrawZoom);
    const LinePoint A{s.P1.X + dy * k, s.P1.Y - dx * k};
    const LinePoint B{s.P2.X + dy * k, s.P2.Y - dx * k};
    const auto pixel = [&](LinePoint P, double ShiftX = 0, double ShiftY = 0) {
        return QPointF(Context.PixelX(P.X, ShiftX), Context.PixelY(P.Y, ShiftY));
    };

    CanvasRestore restore(Canvas, Params.FontSize);
    Canvas.SetPenStyle(0);
    Canvas.SetPenWidth(1);
    Canvas.SetPenColor(Params.Colour.rgba());
    Canvas.SetFillColor(White);
    Canvas.SetFillStyle(ZkBrush::bsSolid);

    if (Params.DrawLines) {
        Canvas.Line(pixel(A), pixel(B));
        Canvas.Line(pixel(s.P1), pixel(A));
        Canvas.Line(pixel(s.P2), pixel(B));
        // Arrowheads along the axis, pointing outwards from the line's ends.
        if (dx * k != 0) {
            const double a = ArrowLength * SignOr1(dx);
            Canvas.Line(pixel(A), pixel(A, a, ArrowHalfWidth));
            Canvas.Line(pixel(A), pixel(A, a, -ArrowHalfWidth));
            Canvas.Line(pixel(B), pixel(B, -a, -ArrowHalfWidth));
            Canvas.Line(pixel(B), pixel(B, -a, ArrowHalfWidth));
        } else {
            const double a = ArrowLength * SignOr1(dy);
            Canvas.Line(pixel(A), pixel(A, ArrowHalfWidth, a));
            Canvas.Line(pixel(A), pixel(A, -ArrowHalfWidth, a));
            Canvas.Line(pixel(B), pixel(B, ArrowHalfWidth, -a));
            Canvas.Line(pixel(B), pixel(B, -ArrowHalfWidth, -a));
        }
    }

    const QString text = LabelText(Context, Params.Value, E);
    const int angle = LabelAngle(dx, length, s.P1.Y, s.P2.Y);
    Canvas.SetFontColor(Params.Colour.rgba());
    Canvas.SetFontSize(Params.FontSize);
    // Measured in the label's own font, so the label sits centred on the line.
    const double W = RoundPixel(Canvas.TextWidth(text));
    const double H = RoundPixel(Canvas.TextHeight(text));
    const double radians = angle * std::numbers::pi / 180;
    const int Px = RoundPixel(W * std::cos(radians) + H * std::sin(radians));
    const int Py = RoundPixel(W * std::sin(radians) - H * std::cos(radians));
    const int mx = RoundPixel((A.X + B.X) * state.DrawZoom) / 2 + state.DrawOriginX;
    const int my = RoundPixel((A.Y + B.Y) * state.DrawZoom) / 2 + state.DrawOriginY;
    Canvas.TextOut(QPointF(mx - Px / 2, my + Py / 2), angle, text);

    if (!Params.RecordLabel || !state.DesignerRedraw)
        return;
    SizeHotspot spot;
    spot.PartNumber = Params.PartNumber;
    spot.LineID = 0;
    if (Params.PartNumber < 1) {
        spot.LineID = -1;
    } else if (DataSet *lines = Context.Model ? Context.Model->DesignLines() : nullptr;
               lines && lines->Active() && !lines->IsEmpty()) {
        spot.LineID = lines->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    spot.Xmin = std::min(mx - Px, mx + Px);
    spot.Xmax = std::max(mx - Px, mx + Px);
    spot.Ymin = std::min(my - Py, my + Py);
    spot.Ymax = std::max(my - Py, my + Py);
    spot.x1 = std::min(s.P1.X, s.P2.X);
    spot.y1 = std::min(s.P1.Y, s.P2.Y);
    spot.x2 = std::max(s.P1.X, s.P2.X);
    spot.y2 = std::max(s.P1.Y, s.P2.Y);
    state.SizeHotspots.push_back(spot);
}
