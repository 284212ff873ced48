/*
 * Derives centres, lengths, angles, distances, shifted copies and bounds from a segment's ends and
 * signed radius. The arc routines take the centre from GetArcCenter and the radius from ArcRadius,
 * so both must switch to the half circle under the same condition. TurnAngle subtracts two
 * clockwise angles from DirectionAngle, while PolarPoint works with the ordinary anticlockwise
 * angle. Nothing is kept between calls.
 */
#include "model/geometry/segment_geometry.h"

#include "model/geometry/geometry_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using geometry_detail::Distance;
using geometry_detail::SamePoint;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

} // namespace

double SegmentLength(double X1, double Y1, double X2, double Y2, double R)
{
    const double chord = Distance(X2 - X1, Y2 - Y1);
    // Coinciding ends must leave here, because ArcCentralAngle answers pi for them and would give
    // a point a length. A chord of 10 with R = 3 goes on as a half circle: 5 * pi, about 15.7.
    if (R == 0 || chord == 0)
        return chord;
    return ArcRadius(X1, Y1, X2, Y2, R) * ArcCentralAngle(X1, Y1, X2, Y2, R);
}

// Steps from the middle of the chord along its normal by k half chords, with k from Pythagoras.
// For (0, 0) to (10, 0) and R = 13 the half chord is 5 and k is 2.4, so the centre is (5, -12); R
// = -13 gives (5, 12). R = 0 gives the middle itself.
void GetArcCenter(double X1, double Y1, double X2, double Y2, double R, double &CX, double &CY)
{
    if (R > 0) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
        R = -R;
    }
    double hX = (X2 - X1) / 2;
    double hY = (Y2 - Y1) / 2;
    const double MX = (X1 + X2) / 2;
    const double MY = (Y1 + Y2) / 2;
    if (R < 0) {
        hX = -hX;
        hY = -hY;
    }
    const double h2 = hX * hX + hY * hY;
    double k = 0;
    if (h2 > 0) {
        // Not positive when |R| is at most the half chord; k then stays 0 and the centre is the
        // middle of the chord, matching the half chord that ArcRadius returns.
        const double radicand = R * R / h2 - 1;
        if (radicand > 0)
            k = std::sqrt(radicand);
    }
    CX = MX + hY * k;
    CY = MY - hX * k;
}

double ArcRadius(double X1, double Y1, double X2, double Y2, double R)
{
    if (R == 0)
        return 0;
    return std::max(std::abs(R), Distance(X2 - X1, Y2 - Y1) / 2);
}

double ArcCentralAngle(double X1, double Y1, double X2, double Y2, double R)
{
    // From the half chord and the radius rather than an arc cosine of the two
    // radii, which loses all precision on flat arcs.
    const double halfChord = Distance(X2 - X1, Y2 - Y1) / 2;
    const double radius = ArcRadius(X1, Y1, X2, Y2, R);
    if (halfChord == 0 || radius == 0)
        return Pi;
    return 2 * std::asin(std::min(1.0, halfChord / radius));
}

void GetArcMidPoint(double X1, double Y1, double X2, double Y2, double R, double &MX, double &MY)
{
    MX = (X1 + X2) / 2;
    MY = (Y1 + Y2) / 2;
    if (R == 0)
        return;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double length = Distance(dx, dy);
    if (length == 0)
        return;
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    // The height of the arc over its chord: for (0, 0) to (10, 0) and R = 13 it is 13 - 12 = 1, so
    // the result is (5, 1).
    const double sagitta = ArcRadius(X1, Y1, X2, Y2, R) - Distance(MX - CX, MY - CY);
    // The left normal of P1 -> P2 for R > 0, the right one for R < 0.
    const double side = R > 0 ? sagitta : -sagitta;
    MX += -dy / length * side;
    MY += dx / length * side;
}

int SegmentDirection(double X1, double Y1, double X2, double Y2, double R)
{
    int code = 0;
    if (SameCoord(X1, X2))
        code += Y1 < Y2 ? 1 : 3;
    // Not an else: coinciding ends pass both tests and get 3 + 2 = 5.
    if (SameCoord(Y1, Y2))
        code += X1 <= X2 ? 2 : 4;
    if (R != 0)
        code += 10;
    return code;
}

double DirectionAngle(double AX, double AY, double BX, double BY)
{
    const double dx = AX - BX;
    const double dy = AY - BY;
    if (dx == 0 && dy == 0)
        return 0;
    // Negating dy makes the angle run clockwise while Y points up: straight up gives -pi / 2,
    // wrapped to 3 pi / 2.
    double angle = std::atan2(-dy, dx);
    if (angle < 0)
        angle += TwoPi;
    // Wrapping a tiny negative angle can round to 2 pi itself, which lies outside the range.
    return angle >= TwoPi ? 0 : angle;
}

double TurnAngle(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                 double Q2X, double Q2Y)
{
    if ((P1X == P2X && P1Y == P2Y) || (Q1X == Q2X && Q1Y == Q2Y))
        return Pi;
    double turn = DirectionAngle(Q2X, Q2Y, Q1X, Q1Y) - DirectionAngle(P2X, P2Y, P1X, P1Y);
    // These two steps fold the difference into [-pi, pi). Right then down gives pi / 2; right then
    // up gives 3 pi / 2 and so -pi / 2. A full reversal gives -pi, which leaves pi to mark a
    // segment without length.
    if (turn <= 0)
        turn += TwoPi;
    if (turn >= Pi)
        turn -= TwoPi;
    return turn;
}

void PolarPoint(double P1X, double P1Y, double P2X, double P2Y, double Dist, double Angle,
                double BX, double BY, bool FromB, double &OX, double &OY)
{
    OX = FromB ? BX : P2X;
    OY = FromB ? BY : P2Y;
    // Ends within the tolerance of each other give no direction to turn from.
    if (SameCoord(Dist, 0) || SamePoint(P1X, P1Y, P2X, P2Y))
        return;
    const double direction = std::atan2(P2Y - P1Y, P2X - P1X);
    // The step heads along direction + pi - Angle: for a segment running right, Angle = pi / 2
    // adds (0, Dist) and Angle = 0 adds (-Dist, 0).
    OX += Dist * -std::cos(Angle - direction);
    OY += Dist * std::sin(Angle - direction);
}

void OffsetSegment(double X1, double Y1, double X2, double Y2, double R, double D, double &NX1,
                   double &NY1, double &NX2, double &NY2, double &NR)
{
    if (R == 0) {
        NR = 0;
        const double dx = X2 - X1;
        const double dy = Y2 - Y1;
        const double length = Distance(dx, dy);
        // A segment without length has no side to move to.
        const double nx = length == 0 ? 0 : dy / length * D;
        const double ny = length == 0 ? 0 : -dx / length * D;
        NX1 = X1 + nx;
        NY1 = Y1 + ny;
        NX2 = X2 + nx;
        NY2 = Y2 + ny;
        return;
    }
    NR = R - D;
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    // Keeping the sign lets one subtraction serve both bulges. D = 3 shrinks the circle of R = 13
    // to 10, as its centre is on the right, and widens that of R = -13 to 16.
    const double signedRadius = R > 0 ? ArcRadius(X1, Y1, X2, Y2, R) : -ArcRadius(X1, Y1, X2, Y2, R);
    const double distance = std::abs(signedRadius - D);
    const auto moveEnd = [&](double X, double Y, double &NX, double &NY) {
        const double length = Distance(X - CX, Y - CY);
        NX = length == 0 ? X : CX + (X - CX) / length * distance;
        NY = length == 0 ? Y : CY + (Y - CY) / length * distance;
    };
    moveEnd(X1, Y1, NX1, NY1);
    moveEnd(X2, Y2, NX2, NY2);
}

double PointLineDistance(double PX, double PY, double X1, double Y1, double X2, double Y2)
{
    const double length = Distance(X2 - X1, Y2 - Y1);
    if (length == 0)
        return Distance(PX - X1, PY - Y1);
    return ((X2 - X1) * (PY - Y1) - (Y2 - Y1) * (PX - X1)) / length;
}

double PointArcDistance(double PX, double PY, double X1, double Y1, double X2, double Y2, double R)
{
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    return std::abs(Distance(PX - CX, PY - CY) - ArcRadius(X1, Y1, X2, Y2, R));
}

void PerpendicularFoot(double PX, double PY, double X1, double Y1, double X2, double Y2, double &FX,
                       double &FY)
{
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double length2 = dx * dx + dy * dy;
    // The fraction of the way from P1 to P2. It is not clamped, so the foot may lie beyond either
    // end.
    const double t = length2 == 0 ? 0 : ((PX - X1) * dx + (PY - Y1) * dy) / length2;
    FX = X1 + t * dx;
    FY = Y1 + t * dy;
}

bool ProjectionInSegment(double PX, double PY, double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if (Distance(dx, dy) <= CoordTolerance)
        return false;
    // Neither triangle angle at an end is obtuse.
    return (PX - X1) * dx + (PY - Y1) * dy >= 0 && (PX - X2) * -dx + (PY - Y2) * -dy >= 0;
}

// The arc is at most a half circle, so a point of its circle is on it when it lies on the bulge
// side of the chord. Negative radii are reversed first, which makes that side the left.
bool PointOnArc(double PX, double PY, double X1, double Y1, double X2, double Y2, double R)
{
    if (R < 0) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
        R = -R;
    }
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    if (!SameCoord(Distance(PX - CX, PY - CY), ArcRadius(X1, Y1, X2, Y2, R)))
        return false;
    // The side test has no tolerance, so the ends are compared separately; rounding could
    // otherwise put an end just right of the chord and lose it.
    return PointSideOfLine(X1, Y1, X2, Y2, PX, PY) >= 0 || (SameCoord(PX, X1) && SameCoord(PY, Y1))
        || (SameCoord(PX, X2) && SameCoord(PY, Y2));
}

// Of the circle's four axis extremes, those on the arc count. For (0, 0) to (10, 0) with R = 5 the
// top (5, 5) raises MaxY to at least 5 - Margin, while (5, -5) is ignored. The ends are not added,
// so the box must already hold them.
void ExtendBoundsByArc(double &MinX, double &MinY, double &MaxX, double &MaxY, double X1, double Y1,
                       double X2, double Y2, double R, double Margin)
{
    if (R == 0)
        return;
    double CX = 0;
    double CY = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
    const double radius = ArcRadius(X1, Y1, X2, Y2, R);
    if (PointOnArc(CX - radius, CY, X1, Y1, X2, Y2, R))
        MinX = std::min(MinX, CX - radius + Margin);
    if (PointOnArc(CX + radius, CY, X1, Y1, X2, Y2, R))
        MaxX = std::max(MaxX, CX + radius - Margin);
    if (PointOnArc(CX, CY - radius, X1, Y1, X2, Y2, R))
        MinY = std::min(MinY, CY - radius + Margin);
    if (PointOnArc(CX, CY + radius, X1, Y1, X2, Y2, R))
        MaxY = std::max(MaxY, CY + radius - Margin);
}

bool CheckAlignPointOFLine(double X, double Y, double xm, double ym, int AT, int AM, int AP)
{
    if ((AT != 1 && AT != 2) || AP == 1)
        return false;
    // Strict comparisons: a point level with the reference fails. The modes run left, up, right,
    // down from 1, unlike the codes of SegmentDirection, where 1 is up.
    switch (AM) {
    case 1:
    case 21:
        return X < xm;
    case 2:
    case 22:
        return Y > ym;
    case 3:
    case 23:
        return X > xm;
    case 4:
    case 24:
        return Y < ym;
    default:
        return false;
    }
}
