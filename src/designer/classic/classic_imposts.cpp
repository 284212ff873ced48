/*
 * Draws the imposts of one kind as strips: a body with a glazing bead along each side.
 * ImpostDrawing::Draw first turns lines of that kind with a negative radius, then shortens each
 * line by the offset of what its ends meet, stores cut points and angles in the model's line
 * records, and paints. At a scale of exactly 1 the corners come from crossing cut lines with the
 * strip edges, at other scales from the stored cut angles. Arched pieces drawn the exact way also
 * enter the arc piece table, and their dimensions are painted last.
 */
#include "calc/state/calc_panel.h"
#include "designer/classic/classic_arcs.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/classic_picture.h"
#include "editor/draw/painter_canvas.h"
#include "editor/draw/zk_canvas.h"
#include "editor/draw/zk_colors.h"
#include "model/line_model/line_model.h"

#include <QPoint>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double BeadWidth = 20;     // mm
constexpr double TangentProbe = 10;  // drawing units
constexpr double TangentReach = 100; // drawing units
constexpr QRgb White = 0xFFFFFFFF;
// Three polygons of 202 points each fit an arched impost.
constexpr int MaxPolygonPoints = 10000;

double SinDegrees(double A)
{
    return std::sin(A * Pi / 180);
}

// Returns From unchanged when the points coincide or the distance is not finite. Shorten relies on
// this: a sine of exactly 0 makes its distance infinite, and the end then stays put. The distance
// is not clamped, so a long one passes To.
LinePoint MovedToward(LinePoint From, LinePoint To, double Distance)
{
    const double length = std::hypot(To.X - From.X, To.Y - From.Y);
    if (length == 0 || !std::isfinite(Distance))
        return From;
    return {From.X + (To.X - From.X) / length * Distance, From.Y + (To.Y - From.Y) / length * Distance};
}

// The unit normal of A->B to the right as the drawing shows it (Y down).
LinePoint RightNormal(LinePoint A, LinePoint B)
{
    const double length = std::hypot(B.X - A.X, B.Y - A.Y);
    // Coinciding points give a zero normal, so Shifted then leaves its point in place. For A (0,
    // 0) and B (10, 0) the normal is (0, 1), downwards in the picture.
    if (length == 0)
        return {};
    return {-(B.Y - A.Y) / length, (B.X - A.X) / length};
}

LinePoint Shifted(LinePoint P, LinePoint Normal, double Distance)
{
    return {P.X + Normal.X * Distance, P.Y + Normal.Y * Distance};
}

// The four corners of one impost end: face left, face right, bead left,
// bead right, each on its cut line.
struct EndCorners {
    LinePoint Face1;
    LinePoint Face2;
    LinePoint Bead1;
    LinePoint Bead2;
};

struct DrawnArc {
    QPointF From;
    QPointF To;
    double Radius = 0;
};

class ImpostDrawing {
public:
    ImpostDrawing(ClassicPicture &Picture, bool Kind)
        : P(Picture)
        , Panel(Picture.Panel)
        , M(const_cast<TLineModel &>(Picture.Model))
        , FKind(Kind)
    {
    }

    void Draw();

private:
    double EndOffset(const LineRecord &Line, bool Start) const;
    void Shorten(LineRecord &Line, int Index, bool Start, double Offset, LinePoint &S, LinePoint &E);
    double CutAngle(int Index, LinePoint End, LinePoint From, LinePoint Reach, double Offset,
                    LinePoint Other) const;
    EndCorners Corners(const LineRecord &Line, int Index, bool AtStart, LinePoint Own, LinePoint Far, double W0,
                       double Offset) const;
    void DrawExact(const LineRecord &Line, int Index, LinePoint S, LinePoint E, double W0, double W1, double W2);
    void DrawSimple(const LineRecord &Cut, LinePoint S, LinePoint E, double W0);
    void SetStyle(ZkCanvas &Canvas, const QColor &Pen) const;
    void Polygon(ZkCanvas &Canvas, const std::vector<QPoint> &Points, int Count, const QColor &Pen) const;
    QPoint Pixel(LinePoint Point) const;

    ClassicPicture &P;
    const CalcPanelState &Panel;
    // Writable because Draw stores turned ends, cut data and shortened ends in the line records,
    // where they stay after drawing. The model object itself must therefore not be const.
    TLineModel &M;
    bool FKind;
    std::vector<DrawnArc> FArcs;
};

// Picks the distance in mm kept from what one end meets. The first match wins: the frame flag
// comes before everything else, and for Kind true the shtulp line is tested before the plain line.
double ImpostDrawing::EndOffset(const LineRecord &Line, bool Start) const
{
    const LinePoint end = Start ? Line.End1() : Line.End2();
    const bool onFrame = Start ? Line.r1 : Line.r2;
    if (onFrame) {
        const bool special = M.SegmentOnSpecialEdge(end, end);
        if (FKind)
            return special ? Panel.otshpo : Panel.otshro;
        return special ? Panel.otshpg : Panel.otshrg;
    }
    if (!FKind)
        return Panel.otshig;
    if (M.PointOnShtulpLine(end))
        return Panel.otshshtg;
    if (M.PointOnPlainLine(end))
        return Panel.otshio;
    return Panel.otshtvni;
}

// Moves the end S (Start) or E back along the impost by the offset of what
// it meets, and notes the cut point in the coordinate that element crosses.
void ImpostDrawing::Shorten(LineRecord &Line, int Index, bool Start, double Offset, LinePoint &S, LinePoint &E)
{
    LinePoint &end = Start ? S : E;
    // Draw shortens the start first, so the call for the end sees S already moved. An end that
    // meets nothing keeps its place, and its cut point stays 0.
    const LinePoint other = Start ? E : S;
    const std::optional<EdgeThroughPoint> found = M.FindEdgeThroughPoint(end, Index, true, 0, other);
    if (!found)
        return;
    const LinePoint N1 = found->First;
    const LinePoint N2 = found->Second;
    const double unitK = P.UnitK;
    if (Line.R == 0) {
        const double theta = LineAngle(other, end, N1, N2);
        // Offset is measured square to the element, so the way along the impost is longer at a
        // slant: 30 mm at a scale of 1 and 45 degrees moves the end by 30 / 0.707 = 42.4 units.
        end = MovedToward(end, other, Offset / unitK / std::abs(SinDegrees(theta)));
    } else {
        const LinePoint C = ArcCenter(Line.End1(), Line.End2(), Line.R);
        // The tangent at the end stands in for the axis of an arched impost. The end moves along
        // it and so leaves the arc slightly; Corners takes the centre anew from the shortened
        // ends.
        const LinePoint T = PointAtAngle(C, end, TangentProbe, Start ? -Pi / 2 : Pi / 2, end);
        const double theta = LineAngle(T, end, N1, N2);
        end = MovedToward(end, T, Offset / unitK / std::abs(SinDegrees(theta)));
    }
    LineRecord &cuts = M.Lines(Index);
    double &cutX = Start ? cuts.CutX1 : cuts.CutX2;
    double &cutY = Start ? cuts.CutY1 : cuts.CutY2;
    // An upright element has equal X in N1 and N2, so only CutY is noted; a level one sets only
    // CutX, a slanted one both. A coordinate left out keeps the 0 that Draw put there.
    if (!FloatsEqual(N1.X, N2.X))
        cutX = end.X;
    if (!FloatsEqual(N1.Y, N2.Y))
        cutY = end.Y;
}

// The angle in degrees between what the unshortened End meets and the
// impost's way From->Reach; 90 when it meets nothing.
double ImpostDrawing::CutAngle(int Index, LinePoint End, LinePoint From, LinePoint Reach, double Offset,
                               LinePoint Other) const
{
    std::optional<EdgeThroughPoint> found = M.FindEdgeThroughPoint(End, Index, false, 0, Other);
    if (!found)
        found = M.FindEdgeThroughPoint(End, Index, true, Offset / P.UnitK, Other);
    if (!found)
        return 90;
    LinePoint N1 = found->First;
    LinePoint N2 = found->Second;
    // Swapping the element's ends makes the angle not positive, so adding 180 gives the same
    // measure whichever way the element was stored: -120 becomes 60.
    if (LineAngle(N1, N2, From, Reach) > 0)
        std::swap(N1, N2);
    return LineAngle(N1, N2, From, Reach) + 180;
}

// The corners at one end of the shortened axis Own->Far, on the cut lines
// of the element through the unshortened end, or square across the axis
// through that end when it meets nothing. A corner whose lines do not meet falls back to the
// strip's edge at the unshortened end.
EndCorners ImpostDrawing::Corners(const LineRecord &Line, int Index, bool AtStart, LinePoint Own, LinePoint Far,
                                  double W0, double Offset) const
{
    const LinePoint End = AtStart ? Line.End1() : Line.End2();
    const double unitK = P.UnitK;
    // For a free end the cut line is built through Own, square to the axis: with Own (0, 0) and
    // Far (10, 0), N2 is (0, -1), and RightNormal of the two is (1, 0), pointing at Far.
    LinePoint N1 = Own;
    LinePoint N2 = Shifted(Own, RightNormal(Own, Far), -1);
    // A free end has nothing to keep clear of: every strip ends square on it.
    double faceCut = 0;
    double beadCut = 0;
    if (const std::optional<EdgeThroughPoint> found = M.FindEdgeThroughPoint(End, Index, true, 0, Far)) {
        N1 = found->First;
        N2 = found->Second;
        faceCut = Offset / unitK;
        beadCut = (Offset + BeadWidth) / unitK;
    }
    // The found edge may run either way. It is turned so that the cut normal points towards Far;
    // otherwise the offsets would move the cut lines away from the impost.
    if (SideOfLine(Far, N1, N2) < 0)
        std::swap(N1, N2);
    const LinePoint cutNormal = RightNormal(N1, N2);
    const LinePoint F1 = Shifted(N1, cutNormal, faceCut);
    const LinePoint F2 = Shifted(N2, cutNormal, faceCut);
    const LinePoint B1 = Shifted(N1, cutNormal, beadCut);
    const LinePoint B2 = Shifted(N2, cutNormal, beadCut);

    // The axis runs from the start to the end whichever end this is.
    const LinePoint S = AtStart ? Own : Far;
    const LinePoint E = AtStart ? Far : Own;
    const LinePoint normal = RightNormal(S, E);
    const double face = W0 / unitK;
    const double bead = (W0 + BeadWidth) / unitK;
    EndCorners corners;
    if (Line.R == 0) {
        const auto cut = [&](double Side, LinePoint C1, LinePoint C2) {
            const LinePoint a = Shifted(S, normal, Side);
            const LinePoint b = Shifted(E, normal, Side);
            return LineIntersection(a, b, C1, C2).value_or(Shifted(End, normal, Side));
        };
        corners.Face1 = cut(-face, F1, F2);
        corners.Face2 = cut(face, F1, F2);
        corners.Bead1 = cut(-bead, B1, B2);
        corners.Bead2 = cut(bead, B1, B2);
    } else {
        // On an arc the strip edges are circles round one centre: R 1000 with a face of 30 and a
        // bead of 50 gives radii 1030, 970, 1050 and 950. Without a crossing the corner is the
        // unshortened end itself, with no sideways shift.
        const LinePoint C = ArcCenter(S, E, Line.R);
        const double r = std::abs(Line.R);
        const auto cut = [&](double Radius, LinePoint C1, LinePoint C2) {
            return NearestLineCircleIntersection(C1, C2, C, Radius, Own).value_or(End);
        };
        corners.Face1 = cut(r + face, F1, F2);
        corners.Face2 = cut(r - face, F1, F2);
        corners.Bead1 = cut(r + bead, B1, B2);
        corners.Bead2 = cut(r - bead, B1, B2);
    }
    return corners;
}

QPoint ImpostDrawing::Pixel(LinePoint Point) const
{
    return {P.Context.PixelX(Point.X), P.Context.PixelY(Point.Y)};
}

void ImpostDrawing::SetStyle(ZkCanvas &Canvas, const QColor &Pen) const
{
    Canvas.SetPenColor(Pen.rgba());
    Canvas.SetPenStyle(0);
    Canvas.SetPenWidth(1);
    Canvas.SetFillStyle(ZkBrush::bsSolid);
    Canvas.SetFillColor(Panel.ColorChoice >= 2 ? ColorToAlphaColor(quint32(Panel.DrawingColor)) : White);
}

void ImpostDrawing::Polygon(ZkCanvas &Canvas, const std::vector<QPoint> &Points, int Count,
                            const QColor &Pen) const
{
    SetStyle(Canvas, Pen);
    QList<QPointF> polygon;
    polygon.reserve(Count);
    for (int i = 0; i < Count; ++i)
        polygon << QPointF(Points[std::size_t(i)]);
    Canvas.Polygon(polygon);
}

void ImpostDrawing::DrawExact(const LineRecord &Line, int Index, LinePoint S, LinePoint E, double W0, double W1,
                              double W2)
{
    // The second call swaps the shortened ends, and Corners puts the axis back in start-to-end
    // order. So Face1 and Bead1 lie on the same side at both ends, and the strips do not twist.
    const EndCorners a = Corners(Line, Index, true, S, E, W0, W1);
    const EndCorners b = Corners(Line, Index, false, E, S, W0, W2);
    // Left of the axis the corners are Face1/Bead1 (K1, K3), right Face2/Bead2
    // (K2, K4); primes are the end's.
    struct Strip {
        LinePoint K[4];
        double ArcFar;  // radius between the third and fourth corner
        double ArcNear; // between the first and second
        QColor Pen;
    };
    const double R = Line.R;
    // The body comes last, so its outline lies over the edges it shares with the beads. Each
    // outline runs forward along one side and back along the other, hence the negative far radius.
    const Strip strips[] = {
        {{a.Bead1, b.Bead1, b.Face1, a.Face1}, -(R + W0 / P.UnitK), R + (W0 + BeadWidth) / P.UnitK,
         P.Params.DetailColor},
        {{a.Bead2, b.Bead2, b.Face2, a.Face2}, -(R - W0 / P.UnitK), R - (W0 + BeadWidth) / P.UnitK,
         P.Params.DetailColor},
        {{a.Face1, b.Face1, b.Face2, a.Face2}, -(R - W0 / P.UnitK), R + W0 / P.UnitK, P.Params.OutlineColor},
    };

    QImage piece;
    std::unique_ptr<PainterCanvas> pieceCanvas;
    if (R != 0) {
        piece = QImage(P.Bitmap, QImage::Format_RGB32);
        piece.fill(Qt::white);
        pieceCanvas = PainterCanvas::Open(&piece, ZkCanvas::Kind::VCL);
    }
    for (const Strip &strip : strips) {
        std::vector<QPoint> points(MaxPolygonPoints, QPoint());
        int count = 4;
        for (int i = 0; i < 4; ++i)
            points[std::size_t(i)] = Pixel(strip.K[i]);
        if (R != 0) {
            // The far arc goes in first: its points are inserted after the third corner, which
            // leaves the first two in place for the second call.
            InsertArcPolyline(points, count, strip.ArcFar * P.Context.State.DrawZoom, 3);
            InsertArcPolyline(points, count, strip.ArcNear * P.Context.State.DrawZoom, 1);
        }
        Polygon(P.Canvas, points, count, strip.Pen);
        if (pieceCanvas) {
            // The piece's own picture keeps a plain black pen.
            QList<QPointF> polygon;
            for (int i = 0; i < count; ++i)
                polygon << QPointF(points[std::size_t(i)]);
            pieceCanvas->SetPenColor(0xFF000000);
            pieceCanvas->SetFillColor(White);
            pieceCanvas->Polygon(polygon);
        }
    }
    if (R == 0)
        return;

    ArcPieceEntry entry;
    entry.NAME = FKind ? Panel.vnimpastp : Panel.impostp;
    entry.R = RoundPixel(R * P.UnitK);
    double ab = 0;
    double ae = 0;
    entry.ARC = ArcA(a.Bead2.X, a.Bead2.Y, b.Bead2.X, b.Bead2.Y, R, ab, ae);
    // The length uses the radius already rounded to whole mm: 1000 mm and an angle of 1.5708 give
    // 1570.8, stored as 1571.
    entry.L = RoundPixel(entry.R * entry.ARC);
    const QPoint from = Pixel(a.Bead1);
    const QPoint to = Pixel(b.Bead1);
    const double radius = R * P.Context.State.DrawZoom;
    DrawArcDimensions(P.Context, *pieceCanvas, from.x(), from.y(), to.x(), to.y(), radius);
    pieceCanvas.reset();
    entry.Picture = piece;
    FArcs.push_back({QPointF(from), QPointF(to), radius});
    if (P.Context.State.RecordArcPieces) {
        std::optional<int> nos;
        if (FKind)
            nos = M.FindOpeningAtSegment(Line.End1(), Line.End2());
        AppendArcPieceRow(entry, M.FindRegionAtPoint(Line.End1(), Line.End2()), nos);
    }
    ArcPieceTable().push_back(std::move(entry));
}

// Draws the strips from the shortened ends and the cut angles that Draw stored, with four straight
// corners each. The radius is not used, so an arched line appears as a straight strip here and
// adds no arc piece.
void ImpostDrawing::DrawSimple(const LineRecord &Cut, LinePoint S, LinePoint E, double W0)
{
    const double a1 = Cut.CutA1 * Pi / 180;
    const double a2 = Cut.CutA2 * Pi / 180;
    const double w = W0 / P.UnitK;
    const double b = BeadWidth / P.UnitK;
    // Dividing by the sine keeps the half width w square to the axis: w 30 gives a step of 30 at
    // 90 degrees and 42.4 at 45.
    const LinePoint c1 = PointAtAngle(E, S, w / std::sin(a1), -a1, S);
    const LinePoint c2 = PointAtAngle(S, E, w / std::sin(a2), Pi - a2, E);
    // The bead corners lie on the bisector of the face corner, which keeps them b away from both
    // the side and the cut: b 20 at a right angle gives 20 / sin 45 = 28.3.
    const LinePoint m2 = PointAtAngle(c1, c2, b / std::sin(Pi / 2 - a2 / 2), Pi / 2 - a2 / 2, c2);
    const LinePoint m1 = PointAtAngle(c2, c1, b / std::sin(a1 / 2), -a1 / 2, c1);
    const LinePoint f1 = PointAtAngle(E, S, w / std::sin(a1), Pi - a1, S);
    const LinePoint f2 = PointAtAngle(S, E, w / std::sin(a2), -a2, E);
    const LinePoint t2 = PointAtAngle(f1, f2, b / std::sin(a2 / 2), -a2 / 2, f2);
    const LinePoint t1 = PointAtAngle(f2, f1, b / std::sin(Pi / 2 - a1 / 2), Pi / 2 - a1 / 2, f1);
    const auto polygon = [&](std::initializer_list<LinePoint> Corners, const QColor &Pen) {
        std::vector<QPoint> points;
        for (LinePoint c : Corners)
            points.push_back(Pixel(c));
        Polygon(P.Canvas, points, int(points.size()), Pen);
    };
    polygon({c1, c2, m2, m1}, P.Params.DetailColor);
    polygon({f1, f2, t2, t1}, P.Params.DetailColor);
    polygon({f1, c1, c2, f2}, P.Params.OutlineColor);
}

void ImpostDrawing::Draw()
{
    if (FloatsEqual(P.Width, 1) && FloatsEqual(P.Height, 1))
        return;
    M.UpdateLineEndFlags();
    for (int i = 1; i <= M.LineCount(); ++i) {
        LineRecord &line = M.Lines(i);
        if (line.nastvor != FKind)
            continue;
        // A negative radius is the same arc run from its other end: R -500 from (0, 0) to (100, 0)
        // becomes R 500 from (100, 0) to (0, 0). a1, a2 and r1, r2 change places too, so each
        // stays with its end.
        if (line.R < 0) {
            std::swap(line.X1, line.X2);
            std::swap(line.Y1, line.Y2);
            std::swap(line.a1, line.a2);
            std::swap(line.r1, line.r2);
            line.R = -line.R;
        }
        line.DrawX1 = line.X1;
        line.DrawY1 = line.Y1;
        line.DrawX2 = line.X2;
        line.DrawY2 = line.Y2;
    }

    const int filter = P.Context.State.RegionFilter;
    for (int i = 1; i <= M.LineCount(); ++i) {
        LineRecord &line = M.Lines(i);
        if (line.nastvor != FKind)
            continue;
        const double W1 = EndOffset(line, true);
        const double W2 = EndOffset(line, false);
        const double W0 = FKind ? Panel.otshtvni : Panel.otshig;
        line.CutX1 = line.CutY1 = line.CutX2 = line.CutY2 = 0;
        LinePoint S = line.End1();
        LinePoint E = line.End2();
        Shorten(line, i, true, W1, S, E);
        Shorten(line, i, false, W2, S, E);

        LinePoint Q1 = S;
        LinePoint Q2 = E;
        if (line.R != 0) {
            const LinePoint C = ArcCenter(S, E, line.R);
            Q1 = PointAtAngle(C, S, TangentReach, -Pi / 2, S);
            Q2 = PointAtAngle(C, E, TangentReach, Pi / 2, E);
        }
        line.CutA1 = CutAngle(i, line.End1(), S, Q2, W1, line.End2());
        line.CutA2 = CutAngle(i, line.End2(), E, Q1, W2, line.End1());
        line.DrawX1 = S.X;
        line.DrawY1 = S.Y;
        line.DrawX2 = E.X;
        line.DrawY2 = E.Y;

        // The filter comes after the records are filled, so lines left undrawn have current cut
        // data too. With a filter set, lines of Kind false are not drawn, the others only when
        // their middle lies in the region.
        if (filter > 0 && (!FKind || !M.SegmentMidInRegion(filter, false, line.End1(), line.End2())))
            continue;
        if (P.UnitK == 1)
            DrawExact(line, i, S, E, W0, W1, W2);
        else
            DrawSimple(line, S, E, W0);
    }

    // The fill may still be the drawing colour of the last strip. Dimensions wait until all strips
    // are painted, so no later strip covers them.
    P.Canvas.SetFillColor(White);
    for (const DrawnArc &arc : FArcs)
        DrawArcDimensions(P.Context, P.Canvas, arc.From.x(), arc.From.y(), arc.To.x(), arc.To.y(),
                          RoundPixel(arc.Radius));
}

} // namespace

void DrawImposts(ClassicPicture &Picture, bool Kind)
{
    ImpostDrawing(Picture, Kind).Draw();
}
