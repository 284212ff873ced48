#pragma once

// Measures of straight and arc segments in the construction plane.
//
// Millimetres, X to the right, Y upwards. A segment runs from P1 = (X1, Y1) to
// P2 = (X2, Y2) with a signed radius R: 0 is straight; otherwise it is the
// minor arc of radius |R| that bulges to the left of P1 -> P2 for R > 0 (centre
// on the right) and to the right for R < 0. When |R| is not larger than half
// the chord, the arc is the half circle over the chord on the same side.
// Angles are radians; "clockwise angle" is measured from +X turning clockwise.

// A segment: its ends and signed radius.
struct SegmentEnds {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double R = 0;
};

// Two coordinates are the same when they differ by at most this much.
inline constexpr double CoordTolerance = 0.01;

// Inline, like PointSideOfLine: every contour walk calls them per edge.
inline bool SameCoord(double A, double B)
{
    // A little slack for rounding, so that 1.00 and 1.01 count as the same.
    constexpr double RoundingSlack = 1e-9;
    const double difference = A - B;
    return difference <= CoordTolerance + RoundingSlack
        && difference >= -(CoordTolerance + RoundingSlack);
}

double SegmentLength(double X1, double Y1, double X2, double Y2, double R);
void GetArcCenter(double X1, double Y1, double X2, double Y2, double R, double &CX, double &CY);
// The radius the arc really has: |R|, or half the chord for the half-circle case.
double ArcRadius(double X1, double Y1, double X2, double Y2, double R);
// Angle at the centre between the two ends, in [0, pi]; pi when it cannot be
// computed (coinciding ends).
double ArcCentralAngle(double X1, double Y1, double X2, double Y2, double R);
void GetArcMidPoint(double X1, double Y1, double X2, double Y2, double R, double &MX, double &MY);

// 1 up, 2 right, 3 down, 4 left, 0 oblique; both vertical and horizontal codes
// add up for a point; 10 more for an arc.
int SegmentDirection(double X1, double Y1, double X2, double Y2, double R);
// Clockwise angle of the vector A - B in [0, 2 pi); 0 for a zero vector.
double DirectionAngle(double AX, double AY, double BX, double BY);
// Turn from direction P1 -> P2 to direction Q1 -> Q2 in [-pi, pi), positive to
// the right; pi when either direction has no length.
double TurnAngle(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                 double Q2X, double Q2Y);
// The point Dist away from the base (B when FromB, else P2) at Angle against
// the direction P1 -> P2: pi/2 to the left, -pi/2 to the right, pi further on,
// 0 back. A distance of (nearly) 0, or ends that are the same point within the
// tolerance, give the base.
void PolarPoint(double P1X, double P1Y, double P2X, double P2Y, double Dist, double Angle,
                double BX, double BY, bool FromB, double &OX, double &OY);
// The segment moved D to the right of its direction (inwards on a clockwise
// contour); an arc becomes the concentric arc with radius R - D.
void OffsetSegment(double X1, double Y1, double X2, double Y2, double R, double D, double &NX1,
                   double &NY1, double &NX2, double &NY2, double &NR);

// Cross product (B - A) x (T - A): positive when T lies left of A -> B.
inline double PointSideOfLine(double AX, double AY, double BX, double BY, double TX, double TY)
{
    return (AX - BX) * (AY - TY) - (AY - BY) * (AX - TX);
}
// Signed distance from the unbounded line, positive to the left of P1 -> P2;
// the distance to P1 when the line has no length.
double PointLineDistance(double PX, double PY, double X1, double Y1, double X2, double Y2);
// Distance from the circle that carries the arc.
double PointArcDistance(double PX, double PY, double X1, double Y1, double X2, double Y2, double R);
// Foot of the perpendicular from P onto the unbounded line P1 P2 (P1 when the
// line has no length).
void PerpendicularFoot(double PX, double PY, double X1, double Y1, double X2, double Y2, double &FX,
                       double &FY);
// Whether the foot of the perpendicular falls within a segment longer than the tolerance.
bool ProjectionInSegment(double PX, double PY, double X1, double Y1, double X2, double Y2);
bool PointOnArc(double PX, double PY, double X1, double Y1, double X2, double Y2, double R);

// Widens a box by the axis-extreme points of an arc that lie on it, each moved
// Margin towards the centre. Straight segments leave the box alone.
void ExtendBoundsByArc(double &MinX, double &MinY, double &MaxX, double &MaxY, double X1, double Y1,
                       double X2, double Y2, double R, double Margin);

// Side test of an aligned offset line: whether the point (X, Y) lies on the side
// that alignment mode AM names, seen from (xm, ym); only for alignment types 1
// and 2 with a position other than 1.
bool CheckAlignPointOFLine(double X, double Y, double xm, double ym, int AT, int AM, int AP);
