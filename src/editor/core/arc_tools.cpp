/*
 * Converts the frame's outline between straight edges and arcs by rewriting the X, Y and R fields
 * of its vertices. A vertex's R belongs to the edge from it to the next vertex, with 0 for a
 * straight edge, and the last vertex joins the first. Commands test their input and compute the
 * new geometry before the undo copy is made, so a refused command adds no undo step. The two
 * whole-frame commands end in ReplaceFrame, while the two that work on a selection edit that
 * contour in place.
 */
#include "editor/core/arc_tools.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/arc_points.h"
#include "model/geometry/circle_fit.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QPointF>
#include <QStringLiteral>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

const QString NotARectangle = QStringLiteral("{Конструкция не является прямоугольником}!");
const QString NoCircle =
    QStringLiteral("{Невозможно провести окружность через промежуточные точки}!");

double Distance(QPointF A, QPointF B)
{
    return std::hypot(A.x() - B.x(), A.y() - B.y());
}

// Vertex I of the contour taken around, as read without creating fields.
const ConturVertex &CyclicVertex(const ConturPoints &Points, int I)
{
    const int count = int(Points.size());
    return Points[std::size_t(((I % count) + count) % count)];
}

QPointF PointOf(const ConturVertex &Vertex)
{
    return {Vertex.X, Vertex.Y};
}

// The four-centre oval of a box whose long half-axis is A and short one B,
// laid along X: the junction T of the arcs in the first quadrant and the
// radii of the long sides' arcs (Large) and of the ends' (Small).
struct Oval {
    QPointF T;
    double Large = 0;
    double Small = 0;
};

// Needs A > B > 0. For A = 4 and B = 3, FE is 5 long, P = (0.8, 2.4) and M = (2.4, 1.2); the
// perpendicular there meets the axes at C1 = (1.5, 0) and C2 = (0, -2). This gives Large = 5, T =
// (3, 2) and Small = 2.5, so the end arc reaches x = 1.5 + 2.5 = 4, which is A.
Oval FourCentreOval(double A, double B)
{
    const QPointF E(A, 0);
    const QPointF F(0, B);
    const double fe = Distance(F, E);
    const QPointF along((E.x() - F.x()) / fe, (E.y() - F.y()) / fe);
    const QPointF P = F + along * (A - B);
    const QPointF M = (P + E) / 2;
    // The line through M across FE: (X - M) . along = 0.
    const QPointF C1(M.x() + M.y() * along.y() / along.x(), 0);
    const QPointF C2(0, M.y() + M.x() * along.x() / along.y());
    Oval oval;
    oval.Large = Distance(C2, F);
    const double c1c2 = Distance(C1, C2);
    // T lies on the line through both centres, so the arcs share a tangent there and join without
    // a corner.
    oval.T = C2 + (C1 - C2) * (oval.Large / c1c2);
    oval.Small = Distance(C1, oval.T);
    return oval;
}

} // namespace

ArcTools::ArcTools(TZkImage &Image)
    : FImage(Image)
{
}

void ArcTools::RequireRectangleFrame(double &Width, double &Height) const
{
    TXMLItem *conturs = FImage.LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    const TXMLItem *frame = conturs->SubItemCount() > 0 ? conturs->SubItems(0) : nullptr;
    const ConturPoints points = frame ? ReadContur(frame) : ConturPoints();
    if (points.empty() || !IsConturRectangle(points))
        throw Exception(NotARectangle);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetConturBounds(points, minX, minY, maxX, maxY, false);
    Width = maxX - minX;
    Height = maxY - minY;
    // A frame without extent has no oval or arch.
    if (!(Width > 0) || !(Height > 0))
        throw Exception(NotARectangle);
}

void ArcTools::ReplaceFrame(const double (*Vertices)[3], int Count)
{
    FImage.SaveToHistory();
    // Clearing keeps the catalogue configuration ("Config") and the undo copy.
    FImage.ClearModel();
    TXMLItem *frame = FImage.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->New(
        QStringLiteral("0"));
    for (int i = 0; i < Count; ++i) {
        TXMLItem *vertex = frame->New();
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(Vertices[i][0]);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(Vertices[i][1]);
        vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(Vertices[i][2]);
    }
    FImage.UpdateDrawing(true);
}

void ArcTools::ConvertToArc()
{
    double W = 0, H = 0;
    RequireRectangleFrame(W, H);
    if (W == H) {
        // FourCentreOval cannot take a square: both centres would fall on the origin, leaving a
        // division by zero. Two vertices a diameter apart, each with radius p, make two half
        // circles instead.
        const double p = W / 2;
        const double circle[][3] = {{0, p, p}, {2 * p, p, p}};
        ReplaceFrame(circle, 2);
        return;
    }
    const Oval oval = FourCentreOval(std::max(W, H) / 2, std::min(W, H) / 2);
    // Turned a quarter for a tall box: the top and bottom get the small arcs.
    const bool wide = W > H;
    const double tx = wide ? oval.T.x() : oval.T.y();
    const double ty = wide ? oval.T.y() : oval.T.x();
    const double top = wide ? oval.Large : oval.Small;
    const double side = wide ? oval.Small : oval.Large;
    // Each R serves the edge to the next vertex, so the edges run top, right, bottom, left. A box
    // 8 wide and 6 high gives (-3, 2) with 5, (3, 2) with 2.5, (3, -2) with 5 and (-3, -2) with
    // 2.5.
    const double vertices[][3] = {{-tx, ty, top}, {tx, ty, side}, {tx, -ty, top}, {-tx, -ty, side}};
    ReplaceFrame(vertices, 4);
}

void ArcTools::ConvertToHalfArc()
{
    double W = 0, H = 0;
    RequireRectangleFrame(W, H);
    const double half = W / 2;
    // When half the width reaches the height, R follows from chord and rise: 16 by 4 gives (16 +
    // 64) / 8 = 10, y0 is held at 0 and only the first two vertices are used. A narrower frame
    // gets a half circle on walls: 8 by 10 gives R = 4 and y0 = 6.
    const double R = half >= H ? (H * H + half * half) / (2 * H) : half;
    const double y0 = std::max(0.0, H - R);
    const double arch[][3] = {{0, y0, R}, {W, y0, 0}, {W, 0, 0}, {0, 0, 0}};
    // Without walls below it the arch stands on its chord.
    ReplaceFrame(arch, H > R ? 4 : 2);
}

// Gives nullptr unless both the contour and the vertex index are in range, so the callers need not
// test SelectIndex() again.
TXMLItem *ArcTools::SelectedFrameContur() const
{
    TXMLItem *conturs = FImage.LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    const int index = FImage.SelectContur();
    if (index < 0 || index >= conturs->SubItemCount())
        return nullptr;
    TXMLItem *contur = conturs->SubItems(index);
    const int vertex = FImage.SelectIndex();
    return vertex >= 0 && vertex < contur->SubItemCount() ? contur : nullptr;
}

void ArcTools::ConvertPointsToArc(int PointCount)
{
    if (FImage.SelectType() != 1)
        return;
    TXMLItem *contur = SelectedFrameContur();
    if (!contur)
        return;
    const int s = FImage.SelectIndex();
    // At least one vertex between the ends, and two left afterwards.
    if (PointCount < 1 || PointCount > contur->SubItemCount() - 2)
        throw Exception(NoCircle);
    const ConturPoints points = ReadContur(contur);
    const QPointF P1 = PointOf(points[std::size_t(s)]);
    const QPointF P2 = PointOf(CyclicVertex(points, s + PointCount + 1));
    std::vector<TXMLItem *> between;
    QList<QPointF> betweenPoints;
    for (int k = 1; k <= PointCount; ++k) {
        // Items are collected rather than indices, because indices shift with each deletion.
        between.push_back(CyclicSubItem(contur, s + k));
        betweenPoints << PointOf(CyclicVertex(points, s + k));
    }
    const double R = FitArcRadius(P1, betweenPoints, P2);
    if (R == 0)
        throw Exception(NoCircle);

    TXMLItem *start = contur->SubItems(s);
    FImage.SaveToHistory();
    start->NamedItem(QStringLiteral("R"))->SetAsFloat(R);
    for (TXMLItem *vertex : between)
        contur->Delete(contur->IndexOf(vertex));
    // Deleting vertices that come before the start moves it: with 6 vertices, s = 4 and PointCount
    // = 2, vertices 5 and 0 go and the start ends up at 3.
    FImage.SetSelectIndex(contur->IndexOf(start));
    FImage.UpdateDrawing(true);
}

void ArcTools::ConvertArcToLines(int SegmentCount)
{
    if (FImage.SelectType() != 2)
        return;
    TXMLItem *contur = SelectedFrameContur();
    if (!contur)
        return;
    const int s = FImage.SelectIndex();
    const ConturPoints points = ReadContur(contur);
    const double R = points[std::size_t(s)].R;
    if (R == 0)
        return;
    if (SegmentCount < 1)
        throw ERangeError(QStringLiteral("{Количество сегментов должно быть не меньше 1}!"));
    const QPointF P1 = PointOf(points[std::size_t(s)]);
    const QPointF P2 = PointOf(CyclicVertex(points, s + 1));
    double cx = 0, cy = 0;
    GetArcCenter(P1.x(), P1.y(), P2.x(), P2.y(), R, cx, cy);
    const double a1 = DirectionAngle(P1.x(), P1.y(), cx, cy);
    const double a2 = DirectionAngle(P2.x(), P2.y(), cx, cy);
    constexpr double TwoPi = 2 * std::numbers::pi;
    // Brings the difference into one turn: 350 and 80 degrees give -270 + 360 = 90. A negative R
    // takes the rest of the circle, here 270, so 3 segments get a step of 90 degrees instead of
    // 30.
    double sweep = a2 - a1 + (a1 > a2 ? TwoPi : 0);
    if (R < 0)
        sweep = TwoPi - sweep;
    const double step = sweep / SegmentCount * 180 / std::numbers::pi;

    FImage.SaveToHistory();
    contur->SubItems(s)->NamedItem(QStringLiteral("R"))->SetAsFloat(0);
    TXMLItem *arc = FImage.LevelItem(0)->NamedItem(QStringLiteral("TmpPoints"));
    // The whole list is read back as the walk, so points from an earlier use must go first.
    arc->Clear();
    AddArcPoints(arc, step, P1.x(), P1.y(), P2.x(), P2.y(), R);
    const ConturPoints walk = ReadContur(arc);
    // The walk's ends are skipped because the contour keeps its own. New appends, so each vertex
    // is then moved to its place behind s. Comparing i + 1 with the size keeps an empty walk from
    // wrapping the unsigned count.
    for (std::size_t i = 1; i + 1 < walk.size(); ++i) {
        TXMLItem *vertex = contur->New();
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(walk[i].X);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(walk[i].Y);
        contur->Move(vertex, s + int(i));
    }
    FImage.UpdateDrawing(true);
}
