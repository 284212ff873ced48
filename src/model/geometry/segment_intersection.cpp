/*
 * Finds where straight and arc segments meet by intersecting whole lines and circles first and
 * then dropping points outside the segments. SegmentsIntersection picks the solver from the two
 * radii. Points are held to an arc by PointOnArc and to a straight segment by SegmentsOverlap,
 * both through KeepPassing, which keeps the two output points filled. Outputs may already be
 * written when the result is false, so the result must be checked before they are used.
 */
#include "model/geometry/segment_intersection.h"

#include "model/geometry/geometry_math.h"
#include "model/geometry/segment_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

using geometry_detail::Distance;
using geometry_detail::SamePoint;

// Keeps the candidates that pass; a failing one takes the other's place.
template<typename Passes>
bool KeepPassing(double &X1, double &Y1, double &X2, double &Y2, Passes passes)
{
    const bool first = passes(X1, Y1);
    const bool second = passes(X2, Y2);
    if (!first && !second)
        return false;
    if (!first) {
        X1 = X2;
        Y1 = Y2;
    } else if (!second) {
        X2 = X1;
        Y2 = Y1;
    }
    return true;
}

} // namespace

// Both ends of P must lie on the line through Q and within its extent on both axes. A Q without
// length passes the line test for any P, so the extent alone decides then.
bool SegmentsOverlap(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                     double Q2X, double Q2Y)
{
    if (!SameCoord(PointSideOfLine(Q1X, Q1Y, Q2X, Q2Y, P1X, P1Y), 0)
        || !SameCoord(PointSideOfLine(Q1X, Q1Y, Q2X, Q2Y, P2X, P2Y), 0))
        return false;
    // Pulls a coordinate within the tolerance onto the end of Q, so that the exact range test
    // accepts it: with Q from 0 to 10, 10.005 becomes 10 and passes, while 10.02 stays and fails.
    // On a vertical or horizontal Q one range has no width and relies on this.
    const auto snap = [](double value, double a, double b) {
        return SameCoord(value, a) ? a : SameCoord(value, b) ? b : value;
    };
    const auto within = [](double value, double a, double b) {
        return value >= std::min(a, b) && value <= std::max(a, b);
    };
    for (const auto &[X, Y] : {std::pair{P1X, P1Y}, std::pair{P2X, P2Y}}) {
        if (!within(snap(X, Q1X, Q2X), Q1X, Q2X) || !within(snap(Y, Q1Y, Q2Y), Q1Y, Q2Y))
            return false;
    }
    return true;
}

bool LinesIntersection(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                       double Q2X, double Q2Y, double &X, double &Y)
{
    // Cross product of the two directions, 0 for parallel lines. For (0, 0) to (10, 0) against (4,
    // -2) to (4, 2) it is 40 and t = 16 / 40 = 0.4, giving (4, 0). A t outside 0 to 1 is accepted,
    // as the lines are unbounded.
    const double D = (Q2Y - Q1Y) * (P2X - P1X) - (Q2X - Q1X) * (P2Y - P1Y);
    if (std::abs(D) > CoordTolerance) {
        const double t = ((Q2X - Q1X) * (P1Y - Q1Y) - (Q2Y - Q1Y) * (P1X - Q1X)) / D;
        X = P1X + t * (P2X - P1X);
        Y = P1Y + t * (P2Y - P1Y);
        return true;
    }
    // Parallel: only a shared end point counts.
    for (const auto &[PX, PY] : {std::pair{P1X, P1Y}, std::pair{P2X, P2Y}}) {
        if (SamePoint(PX, PY, Q1X, Q1Y) || SamePoint(PX, PY, Q2X, Q2Y)) {
            X = PX;
            Y = PY;
            return true;
        }
    }
    return false;
}

bool LineCircleIntersect(double A, double B, double C, double CX, double CY, double Radius,
                         double &X1, double &Y1, double &X2, double &Y2)
{
    const double S = A * A + B * B;
    if (S == 0)
        return false;
    // Solved about the centre, which keeps the discriminant exact enough for tangents.
    const double shiftedC = C + A * CX + B * CY;
    // Negative when the line misses the circle. The line y = 3 (A = 0, B = 1, C = -3) and radius 5
    // about the origin give 25 - 9 = 16, and so the points (4, 3) and (-4, 3).
    const double q = S * Radius * Radius - shiftedC * shiftedC;
    if (q < 0)
        return false;
    const double root = std::sqrt(q);
    // One coordinate is solved first and the other found by dividing by the larger coefficient, so
    // horizontal and vertical lines do not divide by 0.
    if (std::abs(A) > std::abs(B)) {
        const double y1 = (-B * shiftedC + std::abs(A) * root) / S;
        const double y2 = (-B * shiftedC - std::abs(A) * root) / S;
        X1 = -(B * y1 + shiftedC) / A + CX;
        X2 = -(B * y2 + shiftedC) / A + CX;
        Y1 = y1 + CY;
        Y2 = y2 + CY;
    } else {
        const double x1 = (-A * shiftedC + std::abs(B) * root) / S;
        const double x2 = (-A * shiftedC - std::abs(B) * root) / S;
        Y1 = -(A * x1 + shiftedC) / B + CY;
        Y2 = -(A * x2 + shiftedC) / B + CY;
        X1 = x1 + CX;
        X2 = x2 + CX;
    }
    return true;
}

bool LineArcIntersection(double P1X, double P1Y, double P2X, double P2Y, double X1, double Y1,
                         double X2, double Y2, double R, bool OnArc, double &IX1, double &IY1,
                         double &IX2, double &IY2)
{
    if (SamePoint(P1X, P1Y, P2X, P2Y))
        return false;
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    // These coefficients make the line equation 0 at both P1 and P2. They need no scaling to unit
    // length, since LineCircleIntersect divides by S.
    const double A = P2Y - P1Y;
    const double B = P1X - P2X;
    const double C = -(A * P1X + B * P1Y);
    if (!LineCircleIntersect(A, B, C, CX, CY, ArcRadius(X1, Y1, X2, Y2, R), IX1, IY1, IX2, IY2))
        return false;
    if (!OnArc)
        return true;
    return KeepPassing(IX1, IY1, IX2, IY2,
                       [&](double X, double Y) { return PointOnArc(X, Y, X1, Y1, X2, Y2, R); });
}

bool ArcArcIntersection(double AX1, double AY1, double AX2, double AY2, double AR, double BX1,
                        double BY1, double BX2, double BY2, double BR, bool OnFirst, bool OnSecond,
                        double &IX1, double &IY1, double &IX2, double &IY2)
{
    double C1X = 0;
    double C1Y = 0;
    double C2X = 0;
    double C2Y = 0;
    GetArcCenter(AX1, AY1, AX2, AY2, AR, C1X, C1Y);
    GetArcCenter(BX1, BY1, BX2, BY2, BR, C2X, C2Y);
    const double r1 = ArcRadius(AX1, AY1, AX2, AY2, AR);
    const double r2 = ArcRadius(BX1, BY1, BX2, BY2, BR);
    const double d = Distance(C2X - C1X, C2Y - C1Y);
    // Rules out circles that lie apart, one inside the other, or about the same centre. The last
    // case includes equal circles and keeps the divisions by d away from 0.
    if (d > r1 + r2 || d < std::abs(r1 - r2) || SameCoord(d, 0))
        return false;
    // The distance from the first centre to the common chord; h is half that chord. Radii 5 and 5
    // at distance 6 give a = 3 and h = 4. For touching circles rounding can push a past r1, and h
    // = 0 then avoids the root of a negative number.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double h = std::abs(a) > r1 ? 0 : std::sqrt(r1 * r1 - a * a);
    const double ux = (C2X - C1X) / d;
    const double uy = (C2Y - C1Y) / d;
    const double MX = C1X + a * ux;
    const double MY = C1Y + a * uy;
    IX1 = MX + h * uy;
    IY1 = MY - h * ux;
    IX2 = MX - h * uy;
    IY2 = MY + h * ux;
    if (OnFirst
        && !KeepPassing(IX1, IY1, IX2, IY2,
                        [&](double X, double Y) { return PointOnArc(X, Y, AX1, AY1, AX2, AY2, AR); }))
        return false;
    // Tests what the first filter left, so the surviving points lie on both arcs.
    if (OnSecond
        && !KeepPassing(IX1, IY1, IX2, IY2,
                        [&](double X, double Y) { return PointOnArc(X, Y, BX1, BY1, BX2, BY2, BR); }))
        return false;
    return true;
}

bool SegmentsIntersection(double AX1, double AY1, double AX2, double AY2, double AR, double BX1,
                          double BY1, double BX2, double BY2, double BR, bool OnFirst,
                          bool OnSecond, double &IX1, double &IY1, double &IX2, double &IY2)
{
    // Puts a lone arc second, which leaves three cases to solve. The flags must move with their
    // segments.
    if (AR != 0 && BR == 0) {
        std::swap(AX1, BX1);
        std::swap(AY1, BY1);
        std::swap(AX2, BX2);
        std::swap(AY2, BY2);
        std::swap(AR, BR);
        std::swap(OnFirst, OnSecond);
    }
    bool found = false;
    if (BR == 0) {
        found = LinesIntersection(AX1, AY1, AX2, AY2, BX1, BY1, BX2, BY2, IX1, IY1);
        if (found) {
            IX2 = IX1;
            IY2 = IY1;
        }
    } else if (AR == 0) {
        found = LineArcIntersection(AX1, AY1, AX2, AY2, BX1, BY1, BX2, BY2, BR, OnSecond, IX1,
                                    IY1, IX2, IY2);
    } else {
        found = ArcArcIntersection(AX1, AY1, AX2, AY2, AR, BX1, BY1, BX2, BY2, BR, OnFirst,
                                   OnSecond, IX1, IY1, IX2, IY2);
    }
    if (!found)
        return false;
    // The solvers treat a straight segment as unbounded, so its ends are applied here, with each
    // point passed as a segment without length. Arcs were already restricted inside their solvers.
    const auto onStraight = [&](double X1, double Y1, double X2, double Y2) {
        return KeepPassing(IX1, IY1, IX2, IY2, [&](double X, double Y) {
            return SegmentsOverlap(X, Y, X, Y, X1, Y1, X2, Y2);
        });
    };
    if (AR == 0 && OnFirst && !onStraight(AX1, AY1, AX2, AY2))
        return false;
    if (BR == 0 && OnSecond && !onStraight(BX1, BY1, BX2, BY2))
        return false;
    return true;
}
