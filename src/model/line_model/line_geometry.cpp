/*
 * Works out points, angles and tests for straight segments and arcs from its arguments alone, with
 * no state kept between calls. Comparisons rest on the shared 1e-5 tolerance, and the segment
 * crossing test builds on the unbounded line crossing followed by a check of both extents. Arc
 * code first finds the centre, then the direction angles of the ends seen from it; where the span
 * matters, a negative radius is turned into a positive arc beforehand. Since Y runs downwards
 * while angles grow anticlockwise on the canvas, sines are subtracted when an angle is turned back
 * into a point on an arc.
 */
#include "model/line_model/line_geometry.h"

#include "foundation/utils/text_helpers.h"
#include "model/geometry/segment_geometry.h"
#include "model/line_model/line_model_support.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using line_model_detail::Distance;
using line_model_detail::Normalised;
using line_model_detail::PositiveArc;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

// Whether the value lies within [low, high] of the two bounds in either
// order, the bounds themselves within 1e-5.
bool WithinExtent(double value, double bound1, double bound2)
{
    const double low = std::min(bound1, bound2);
    const double high = std::max(bound1, bound2);
    return (value >= low || FloatsEqual(value, low)) && (value <= high || FloatsEqual(value, high));
}

} // namespace

bool FloatsEqual(double a, double b)
{
    return SameFloat(a, b);
}

bool SamePoint(LinePoint A, LinePoint B)
{
    return FloatsEqual(A.X, B.X) && FloatsEqual(A.Y, B.Y);
}

double RoundTo1e5(double x)
{
    return std::nearbyint(x / LineTolerance) * LineTolerance;
}

bool SegmentInSegmentBox(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2)
{
    // The side value is the distance from B's line times B's length, so the slack in distance
    // shrinks with length: for B 1000 units long, an end just under 0.001 beyond the line still
    // passes. Ends on the negative side pass at any distance, and only the box comparison below
    // limits them.
    if (SideOfLine(A1, B1, B2) >= 1 || SideOfLine(A2, B1, B2) >= 1)
        return false;
    const auto atLeast = [](double a, double b) { return a >= b || FloatsEqual(a, b); };
    return atLeast(std::min(A1.X, A2.X), std::min(B1.X, B2.X))
        && atLeast(std::max(B1.X, B2.X), std::max(A1.X, A2.X))
        && atLeast(std::min(A1.Y, A2.Y), std::min(B1.Y, B2.Y))
        && atLeast(std::max(B1.Y, B2.Y), std::max(A1.Y, A2.Y));
}

bool SegmentOnSegment(LinePoint T1, LinePoint T2, LinePoint S1, LinePoint S2)
{
    // Without the snap a tiny offset is multiplied by the segment's length in the product test
    // below: an end 1e-5 off a vertical S of length 1000 gives 0.01 and would fail. Snapped to
    // S1.X it gives exactly 0. T1 and T2 are copies, so the caller's points keep their values.
    const auto snap = [&](LinePoint &E) {
        if (FloatsEqual(E.X, S1.X))
            E.X = S1.X;
        if (FloatsEqual(E.Y, S1.Y))
            E.Y = S1.Y;
        if (FloatsEqual(E.X, S2.X))
            E.X = S2.X;
        if (FloatsEqual(E.Y, S2.Y))
            E.Y = S2.Y;
    };
    snap(T1);
    snap(T2);
    // The extent first: it rejects most pairs without the products.
    const auto onS = [&](LinePoint E) {
        return WithinExtent(E.X, S1.X, S2.X) && WithinExtent(E.Y, S1.Y, S2.Y)
            && std::abs((E.X - S1.X) * (S2.Y - E.Y) - (S2.X - E.X) * (E.Y - S1.Y)) <= LineTolerance;
    };
    return onS(T1) && onS(T2);
}

std::optional<LinePoint> LineIntersection(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2)
{
    // The cross product of the two directions: 0 for parallel lines and also when either line has
    // no length. It grows with both lengths, so the tolerance is not an angle.
    const double den = (B2.Y - B1.Y) * (A2.X - A1.X) - (B2.X - B1.X) * (A2.Y - A1.Y);
    if (std::abs(den) <= LineTolerance)
        return std::nullopt;
    // The position along A, 0 at A1 and 1 at A2, with no limit to that range. For A (0,0)-(10,0)
    // and B (5,-5)-(5,5), den is 100 and t is 50 / 100 = 0.5, which gives (5, 0).
    const double t = ((B2.X - B1.X) * (A1.Y - B1.Y) - (B2.Y - B1.Y) * (A1.X - B1.X)) / den;
    return LinePoint{A1.X + t * (A2.X - A1.X), A1.Y + t * (A2.Y - A1.Y)};
}

std::optional<LinePoint> SegmentsIntersectionPoint(LinePoint A1, LinePoint A2, LinePoint B1,
                                                   LinePoint B2)
{
    const auto point = LineIntersection(A1, A2, B1, B2);
    // Segments that overlap along one line have no single crossing and end here too, because
    // LineIntersection returns nothing for them.
    if (!point || !SegmentOnSegment(*point, *point, A1, A2) || !SegmentOnSegment(*point, *point, B1, B2))
        return std::nullopt;
    return point;
}

LinePoint ArcCenter(LinePoint P1, LinePoint P2, double R)
{
    // The contour kernel's centre: the same numbers for the same signed
    // radius, only its Y axis is read the other way.
    LinePoint C;
    GetArcCenter(P1.X, P1.Y, P2.X, P2.Y, R, C.X, C.Y);
    return C;
}

double DirectionAngleTo(LinePoint From, LinePoint To)
{
    return DirectionAngle(To.X, To.Y, From.X, From.Y);
}

double LineAngle(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2)
{
    const double turn = TurnAngle(A1.X, A1.Y, A2.X, A2.Y, B1.X, B1.Y, B2.X, B2.Y);
    if (std::isnan(turn))
        return 180;
    return turn * 180 / Pi;
}

double JointAngle(LinePoint A1, LinePoint A2, double Ra, LinePoint B1, LinePoint B2, double Rb)
{
    // The tangent is at a right angle to the radius, so a point beside A2 in that direction
    // replaces the arc's far end. The distance of 100 has no effect on the angle beyond keeping
    // the 1e-5 rounding in PointAtAngle below 1e-7 radians.
    if (Ra != 0)
        A1 = PointAtAngle(ArcCenter(A1, A2, Ra), A2, 100, Pi / 2);
    if (Rb != 0)
        B2 = PointAtAngle(ArcCenter(B1, B2, Rb), B1, 100, -Pi / 2);
    return LineAngle(A1, A2, B1, B2);
}

LinePoint PointAtAngle(LinePoint A, LinePoint B, double d, double Alpha, std::optional<LinePoint> O)
{
    const LinePoint origin = O.value_or(B);
    if (std::abs(d) <= LineTolerance || SamePoint(A, B))
        return origin;
    // The direction of A->B counted anticlockwise with Y upwards.
    const double phi = TurnAngle(A.X, A.Y, B.X, B.Y, 0, 0, 1, 0);
    // With A (0,0), B (10,0), d 5 and Alpha pi, phi is 0 and theta is pi, so the result is (10 +
    // 5, 0) = (15, 0), further along the direction.
    const double theta = Alpha - phi;
    return {RoundTo1e5(origin.X - d * std::cos(theta)), RoundTo1e5(origin.Y + d * std::sin(theta))};
}

std::optional<LinePointPair> LineCircleIntersection(double a, double b, double c, LinePoint Center,
                                                    double Radius)
{
    // The line's value at the centre. Working with offsets from the centre removes Center from the
    // equation, and it is added back only in the final points.
    const double shifted = a * Center.X + b * Center.Y + c;
    const double q = a * a + b * b;
    if (q == 0)
        return std::nullopt;
    // The unknown is chosen so that the division below is by the larger coefficient, which cannot
    // be 0 once q has passed its test. For y = 3 (a 0, b 1, c -3) and radius 5 around (0,0), D is
    // 64, t is -4 and 4, and the points are (-4, 3) and (4, 3).
    const bool forX = std::abs(a) <= std::abs(b);
    // Solved for the offset along one axis; the other follows from the line.
    const double along = forX ? a : b;
    const double across = forX ? b : a;
    const double p = 2 * shifted * along;
    const double D = p * p - 4 * q * (shifted * shifted - Radius * Radius * across * across);
    if (D < 0)
        return std::nullopt;
    // A tangent line has D = 0 and yields the same point twice. Otherwise the first point has the
    // smaller X, or the smaller Y when solved along Y.
    const double t1 = (-p - std::sqrt(D)) / (2 * q);
    const double t2 = (std::sqrt(D) - p) / (2 * q);
    const auto point = [&](double t) {
        const double other = (-along * t - shifted) / across;
        return forX ? LinePoint{Center.X + t, Center.Y + other} : LinePoint{Center.X + other, Center.Y + t};
    };
    return LinePointPair{point(t1), point(t2)};
}

std::optional<LinePointPair> LineCircleIntersect2P(LinePoint P1, LinePoint P2, LinePoint Center,
                                                   double Radius)
{
    // (a, b) is the normal of the line, and c below is chosen so that P1 satisfies the equation.
    // The line is unbounded, so crossings outside P1-P2 are returned as well.
    const double a = P2.Y - P1.Y;
    const double b = P1.X - P2.X;
    if (FloatsEqual(a, 0) && FloatsEqual(b, 0))
        return std::nullopt;
    return LineCircleIntersection(a, b, -(a * P1.X + b * P1.Y), Center, Radius);
}

std::optional<LinePoint> NearestLineCircleIntersection(LinePoint P1, LinePoint P2, LinePoint Center,
                                                       double Radius, LinePoint Reference)
{
    const auto points = LineCircleIntersect2P(P1, P2, Center, Radius);
    if (!points)
        return std::nullopt;
    const auto &[first, second] = *points;
    return Distance(second, Reference) < Distance(first, Reference) ? second : first;
}

bool PointOnArcSegment(LinePoint P, LinePoint P1, LinePoint P2, double R)
{
    // A radius below half the chord has no arc through the ends (its centre
    // falls back to the chord's middle); a half circle has.
    const LinePoint C = ArcCenter(P1, P2, R);
    // The second comparison catches the short radius: with a chord of 10 and R 4 the centre is the
    // chord's middle, P1 is 5 away from it instead of 4, and the result is false.
    return FloatsEqual(Distance(P, C), std::abs(R)) && FloatsEqual(Distance(P1, C), std::abs(R));
}

void ExtendBoundsByArc(LineBox &Box, double Offset, double R, LinePoint P1, LinePoint P2)
{
    if (R == 0)
        return;
    const PositiveArc arc = Normalised(P1, P2, R);
    const LinePoint C = ArcCenter(arc.P1, arc.P2, arc.Radius);
    if (SamePoint(C, arc.P2))
        return;
    // The arc turns from its first end to its second in the direction the
    // angles grow; the extremes inside that span widen the box.
    const double start = DirectionAngleTo(C, arc.P1);
    double end = DirectionAngleTo(C, arc.P2);
    // Keeps the span ascending when it passes angle 0: from 300 to 30 degrees becomes 300 to 390.
    // The second half of inSpan then finds angle 0 as 360.
    if (end < start)
        end += TwoPi;
    const auto inSpan = [&](double angle) {
        return (angle > start && angle < end) || (angle + TwoPi > start && angle + TwoPi < end);
    };
    const double reach = arc.Radius - Offset;
    const auto takeX = [&](double X) {
        Box.MinX = std::min(Box.MinX, X);
        Box.MaxX = std::max(Box.MaxX, X);
    };
    const auto takeY = [&](double Y) {
        Box.MinY = std::min(Box.MinY, Y);
        Box.MaxY = std::max(Box.MaxY, Y);
    };
    // Only extremes strictly inside the span are taken, never the arc's ends, so the caller must
    // already have put the ends in the box.
    if (inSpan(0))
        takeX(C.X + reach);
    if (inSpan(Pi / 2))
        takeY(C.Y - reach);
    if (inSpan(Pi))
        takeX(C.X - reach);
    if (inSpan(3 * Pi / 2))
        takeY(C.Y + reach);
}

void InsertArcPolyline(std::vector<QPoint> &Points, int &Count, double R, int Index)
{
    constexpr int Steps = 100;
    const int high = int(Points.size()) - 1;
    if (Index < 1 || Index >= Count)
        throw ERangeError(QStringLiteral("{Номер точки вне массива точек: %d}"), {QString::number(Index)});
    // Checked before anything is moved, so a failure leaves the points and Count as they were.
    // With Count 5 the last index becomes 4 + 99 = 103, and the array needs at least 104 elements.
    if (Count - 1 + Steps - 1 > high)
        throw ERangeError(QStringLiteral("{Номер точки вне массива точек: %d}"),
                          {QString::number(Count - 1 + Steps - 1)});
    const LinePoint from{double(Points[Index - 1].x()), double(Points[Index - 1].y())};
    const LinePoint to{double(Points[Index].x()), double(Points[Index].y())};
    const LinePoint C = ArcCenter(from, to, R);
    // Measured instead of taken from R: when R is below half the chord the centre is the chord's
    // middle, and only the measured distance makes the curve meet both ends.
    const double radius = Distance(C, from);
    // Equal steps of the arc's angle: points taken from the chord towards
    // the centre would crowd at the ends of a half circle, whose chord runs
    // through the centre.
    double AB = 0;
    double AE = 0;
    ArcA(from.X, from.Y, to.X, to.Y, R, AB, AE);
    // Opens a gap of 99 slots, moving from the back because source and target may overlap. With
    // Index 2 and Count 5, points 2..4 go to 101..103 and the loop fills 2..100. The chord's ends
    // were read earlier, since slot Index is overwritten.
    std::move_backward(Points.begin() + Index, Points.begin() + Count, Points.begin() + Count + Steps - 1);
    for (int i = 1; i < Steps; ++i) {
        const double angle = AB + (AE - AB) * i / Steps;
        Points[std::size_t(Index + i - 1)] = QPoint(int(std::nearbyint(C.X + radius * std::cos(angle))),
                                                    int(std::nearbyint(C.Y - radius * std::sin(angle))));
    }
    Count += Steps - 1;
}

double ArcA(double x1, double y1, double x2, double y2, double R1, double &AB, double &AE)
{
    const bool exchanged = R1 < 0;
    const PositiveArc arc = Normalised({x1, y1}, {x2, y2}, R1);
    const LinePoint C = ArcCenter(arc.P1, arc.P2, arc.Radius);
    const double a1 = DirectionAngleTo(C, arc.P1);
    double a2 = DirectionAngleTo(C, arc.P2);
    if (a2 < a1)
        a2 += TwoPi;
    // AB and AE follow the caller's points, so with a negative radius the angle falls from AB to
    // AE. Ends at 350 and 20 degrees become 350 and 380 with a sweep of 30; the returned sweep is
    // not negative in either case.
    AB = exchanged ? a2 : a1;
    AE = exchanged ? a1 : a2;
    return a2 - a1;
}
