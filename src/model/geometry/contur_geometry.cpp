/*
 * Measures and classifies contours: bounds, perimeter, area, turning angles, and rectangle and
 * convexity tests. The TXMLItem overloads read the element into ConturPoints and pass it to the
 * overload that does the work, so a caller with several questions can read once and reuse the
 * points. Edges are formed by pairing each vertex with its cyclic successor, and the R of the
 * first vertex of the pair shapes the edge. The angle tests all rest on TurnAt, which gives
 * radians, positive for a right turn.
 */
#include "model/geometry/contur_geometry.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesPerRadian = 180 / std::numbers::pi;
constexpr double RightAngle = 90;
constexpr double AngleTolerance = 0.01;

const ConturVertex &Next(const ConturPoints &contur, std::size_t i)
{
    return contur[(i + 1) % contur.size()];
}

const ConturVertex &Previous(const ConturPoints &contur, std::size_t i)
{
    // The size is added before subtracting because the index is unsigned: for i = 0 of 5 vertices
    // this gives 4, where 0 - 1 would wrap to a huge number.
    return contur[(i + contur.size() - 1) % contur.size()];
}

double TurnAt(const ConturPoints &contur, std::size_t i)
{
    const ConturVertex &p = Previous(contur, i);
    const ConturVertex &v = contur[i];
    const ConturVertex &n = Next(contur, i);
    // Only vertex positions go in, so the turn is measured between the chords of the neighbouring
    // edges, even where an edge is an arc.
    return TurnAngle(p.X, p.Y, v.X, v.Y, v.X, v.Y, n.X, n.Y);
}

// Area between an arc and its chord.
double CircularSegmentArea(const ConturVertex &a, const ConturVertex &b)
{
    if (a.R == 0 || (a.X == b.X && a.Y == b.Y))
        return 0;
    const double radius = ArcRadius(a.X, a.Y, b.X, b.Y, a.R);
    const double t = ArcCentralAngle(a.X, a.Y, b.X, b.Y, a.R);
    // Sector less triangle: a half circle of radius 1 has t = pi and sine 0, which leaves pi / 2.
    return radius * radius / 2 * (t - std::sin(t));
}

} // namespace

SegmentEnds ReadSegmentEnds(const TXMLItem *Line)
{
    return {Num(Line, mn::X1), Num(Line, mn::Y1), Num(Line, mn::X2), Num(Line, mn::Y2), Num(Line, mn::R)};
}

ConturPoints ReadContur(const TXMLItem *Contur)
{
    ConturPoints points;
    points.reserve(std::size_t(Contur->SubItemCount()));
    for (int i = 0; i < Contur->SubItemCount(); ++i) {
        const TXMLItem *vertex = Contur->SubItems(i);
        points.push_back({Num(vertex, mn::X), Num(vertex, mn::Y), Num(vertex, mn::R)});
    }
    return points;
}

TXMLItem *CyclicSubItem(const TXMLItem *Item, int Index)
{
    const int count = Item->SubItemCount();
    // Must come before the remainder below, since dividing by a zero count is undefined.
    if (count == 0)
        throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(Index)});
    const int wrapped = Index % count;
    // The remainder keeps the sign of Index, so negative results need one more count: with 4
    // children, -5 gives -1 and then 3, while 4 gives 0.
    return Item->SubItems(wrapped < 0 ? wrapped + count : wrapped);
}

void GetLineMidPoint(const TXMLItem *Line, double &MX, double &MY)
{
    const auto line = ReadSegmentEnds(Line);
    GetArcMidPoint(line.X1, line.Y1, line.X2, line.Y2, line.R, MX, MY);
}

int LineDirection(const TXMLItem *Line)
{
    const auto line = ReadSegmentEnds(Line);
    return SegmentDirection(line.X1, line.Y1, line.X2, line.Y2, line.R);
}

void GetConturBounds(const ConturPoints &Contur, double &MinX, double &MinY, double &MaxX,
                     double &MaxY, bool Keep)
{
    // With Keep the four values are inputs as well and must be set by the caller; an empty contour
    // then leaves them as they were.
    if (!Keep) {
        const ConturVertex first = Contur.empty() ? ConturVertex{} : Contur.front();
        MinX = MaxX = first.X;
        MinY = MaxY = first.Y;
    }
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        const ConturVertex &v = Contur[i];
        MinX = std::min(MinX, v.X);
        MaxX = std::max(MaxX, v.X);
        MinY = std::min(MinY, v.Y);
        MaxY = std::max(MaxY, v.Y);
        const ConturVertex &n = Next(Contur, i);
        ExtendBoundsByArc(MinX, MinY, MaxX, MaxY, v.X, v.Y, n.X, n.Y, v.R, 0);
    }
}

void GetConturBounds(const TXMLItem *Contur, double &MinX, double &MinY, double &MaxX, double &MaxY,
                     bool Keep)
{
    GetConturBounds(ReadContur(Contur), MinX, MinY, MaxX, MaxY, Keep);
}

double ConturPerimeter(const ConturPoints &Contur)
{
    double length = 0;
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        const ConturVertex &v = Contur[i];
        const ConturVertex &n = Next(Contur, i);
        length += SegmentLength(v.X, v.Y, n.X, n.Y, v.R);
    }
    return length;
}

double ConturPerimeter(const TXMLItem *Contur)
{
    return ConturPerimeter(ReadContur(Contur));
}

double ConturArea(const ConturPoints &Contur, bool BoxOnly)
{
    constexpr double SquareMillimetresPerSquareMetre = 1e6;
    if (Contur.empty())
        return 0;
    // Takes the vertices alone, so arc bulges do not widen this box, unlike the one from
    // GetConturBounds.
    if (BoxOnly) {
        const auto [minX, maxX] = std::minmax_element(
            Contur.begin(), Contur.end(), [](const auto &a, const auto &b) { return a.X < b.X; });
        const auto [minY, maxY] = std::minmax_element(
            Contur.begin(), Contur.end(), [](const auto &a, const auto &b) { return a.Y < b.Y; });
        return (maxX->X - minX->X) * (maxY->Y - minY->Y) / SquareMillimetresPerSquareMetre;
    }
    // Signed area, counter-clockwise positive: the shoelace sum of the chords,
    // less each arc segment that bulges left (R > 0), plus each that bulges right.
    const ConturVertex &origin = Contur.front();
    // Coordinates are taken relative to the first vertex, which keeps the products small and saves
    // precision for contours far from the zero point.
    double twiceArea = 0;
    double arcs = 0;
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        const ConturVertex &v = Contur[i];
        const ConturVertex &n = Next(Contur, i);
        twiceArea += (v.X - origin.X) * (n.Y - origin.Y) - (n.X - origin.X) * (v.Y - origin.Y);
        const double segment = CircularSegmentArea(v, n);
        // The sign follows the direction of travel: on a clockwise contour the chord sum is
        // negative, and an arc with R > 0 bulges outwards and is subtracted, so both grow in the
        // same sense.
        arcs += v.R > 0 ? -segment : segment;
    }
    // The absolute value is taken only after chords and arcs are joined, since their relative sign
    // decides whether a bulge adds or removes area. A plain 1000 by 2000 rectangle has twiceArea
    // of 4e6 in size and gives 2.
    return std::abs(twiceArea / 2 + arcs) / SquareMillimetresPerSquareMetre;
}

double ConturArea(const TXMLItem *Contur, bool BoxOnly)
{
    return ConturArea(ReadContur(Contur), BoxOnly);
}

double ConturAngleSum(const ConturPoints &Contur)
{
    double sum = 0;
    for (std::size_t i = 0; i < Contur.size(); ++i)
        sum += TurnAt(Contur, i);
    return sum;
}

double ConturAngleSum(const TXMLItem *Contur)
{
    return ConturAngleSum(ReadContur(Contur));
}

int CountArcEdges(const ConturPoints &Contur)
{
    return int(std::count_if(Contur.begin(), Contur.end(), [](const auto &v) { return v.R != 0; }));
}

int CountArcEdges(const TXMLItem *Contur)
{
    return CountArcEdges(ReadContur(Contur));
}

int CountNonRightAngles(const ConturPoints &Contur)
{
    int count = 0;
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        // The sign matters: a left turn of 90 degrees is -90, which is 180 away from the target
        // and is counted. A clockwise L shape with six square corners therefore gives 1.
        if (std::abs(TurnAt(Contur, i) * DegreesPerRadian - RightAngle) > AngleTolerance)
            ++count;
    }
    return count;
}

int CountNonRightAngles(const TXMLItem *Contur)
{
    return CountNonRightAngles(ReadContur(Contur));
}

bool IsConturRectangle(const ConturPoints &Contur)
{
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        const ConturVertex &v = Contur[i];
        const ConturVertex &n = Next(Contur, i);
        const int direction = SegmentDirection(v.X, v.Y, n.X, n.Y, v.R);
        // An arc edge fails whatever its direction, and a direction outside 1 to 4 means that the
        // edge is not parallel to an axis.
        if (v.R != 0 || direction < 1 || direction > 4
            || std::abs(TurnAt(Contur, i) * DegreesPerRadian - RightAngle) > AngleTolerance)
            return false;
    }
    return true;
}

bool IsConturRectangle(const TXMLItem *Contur)
{
    return IsConturRectangle(ReadContur(Contur));
}

bool IsConturConvex(const ConturPoints &Contur)
{
    for (std::size_t i = 0; i < Contur.size(); ++i) {
        // A turn of zero passes, so extra vertices along a straight side do not make a contour
        // concave. The bulge of an arc has no say here, as TurnAt sees only chords.
        if (TurnAt(Contur, i) < 0)
            return false;
    }
    return true;
}

bool IsConturConvex(const TXMLItem *Contur)
{
    return IsConturConvex(ReadContur(Contur));
}

int CountLineEndsAtPoint(const TXMLItem *Lines, double X, double Y)
{
    int count = 0;
    for (int i = 0; i < Lines->SubItemCount(); ++i) {
        const auto line = ReadSegmentEnds(Lines->SubItems(i));
        // Both coordinates of the same end must match; X from one end and Y from the other do not
        // make a hit. Two lines that meet in a corner give 2 there.
        if ((SameCoord(line.X1, X) && SameCoord(line.Y1, Y))
            || (SameCoord(line.X2, X) && SameCoord(line.Y2, Y)))
            ++count;
    }
    return count;
}
