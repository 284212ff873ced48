#pragma once

// Plane geometry of the classic line model.
//
// Model units, X to the right and Y downwards as on the drawing canvas. Two
// coordinates are equal within 1e-5 (FloatsEqual), much tighter than the
// 0.01 of the levelled model. A segment runs from P1 to P2 with a signed
// radius R: 0 is straight; for R > 0 the arc bulges to the side where
// SideOfLine(P, P1, P2) > 0 and its centre lies on the other side; R < 0 is
// the arc from P2 to P1 with |R|. A radius below half the chord puts the
// centre on the chord's middle (a half circle).
//
// Direction angles: arccos(dx / length), 360 degrees (2 pi) less that when
// dy > 0; so they turn the way the canvas shows as anticlockwise.

#include <QPoint>

#include <optional>
#include <utility>
#include <vector>

struct LinePoint {
    double X = 0;
    double Y = 0;
};

// A box in model units or millimetres.
struct LineBox {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

using LinePointPair = std::pair<LinePoint, LinePoint>;

inline constexpr double LineTolerance = 1e-5;

// |a - b| <= 1e-5.
bool FloatsEqual(double a, double b);
bool SamePoint(LinePoint A, LinePoint B);
// x rounded to a multiple of 1e-5, halves to even.
double RoundTo1e5(double x);
// (P - A) x (P - B) in the model's orientation: its sign tells the side of P
// against the line A-B.
inline double SideOfLine(LinePoint P, LinePoint A, LinePoint B)
{
    return (P.X - A.X) * (P.Y - B.Y) - (P.Y - A.Y) * (P.X - B.X);
}

// Segment A lies in segment B's box and not on the positive side of B's line
// (the side value is compared with 1).
bool SegmentInSegmentBox(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2);
// Both ends of T lie on segment S (ends within 1e-5 of S's ends snap to them).
// A point is tested by passing it as both ends.
bool SegmentOnSegment(LinePoint T1, LinePoint T2, LinePoint S1, LinePoint S2);
// Crossing of the unbounded lines; nothing when they are parallel.
std::optional<LinePoint> LineIntersection(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2);
// The crossing, only when it lies on both segments.
std::optional<LinePoint> SegmentsIntersectionPoint(LinePoint A1, LinePoint A2, LinePoint B1,
                                                   LinePoint B2);
LinePoint ArcCenter(LinePoint P1, LinePoint P2, double R);
// Direction angle of the vector from From to To, in radians, 0 for no vector.
double DirectionAngleTo(LinePoint From, LinePoint To);
// Turn in degrees from the direction A1->A2 to B1->B2, in [-180, 180); 180
// when either line has no length.
double LineAngle(LinePoint A1, LinePoint A2, LinePoint B1, LinePoint B2);
// LineAngle of segment A ending at the joint and segment B starting there,
// an arc taken by its tangent at the joint.
double JointAngle(LinePoint A1, LinePoint A2, double Ra, LinePoint B1, LinePoint B2, double Rb);
// The point d away from O (B when O is not given) at the angle Alpha (radians)
// against the direction A->B: pi further along it, 0 back against it; each
// coordinate rounded to 1e-5. O itself when d is (nearly) 0 or A and B coincide.
LinePoint PointAtAngle(LinePoint A, LinePoint B, double d, double Alpha,
                       std::optional<LinePoint> O = std::nullopt);

// The line a x + b y + c = 0 against a circle.
std::optional<LinePointPair> LineCircleIntersection(double a, double b, double c, LinePoint Center,
                                                    double Radius);
// The line through P1 and P2 against a circle; nothing when P1 and P2 coincide.
std::optional<LinePointPair> LineCircleIntersect2P(LinePoint P1, LinePoint P2, LinePoint Center,
                                                   double Radius);
// Of the two crossings the one nearer to Reference, the first on a tie.
std::optional<LinePoint> NearestLineCircleIntersection(LinePoint P1, LinePoint P2, LinePoint Center,
                                                       double Radius, LinePoint Reference);
// P lies on the circle of the arc P1 P2 (the arc's span is not tested); false
// for a radius below half the chord.
bool PointOnArcSegment(LinePoint P, LinePoint P1, LinePoint P2, double R);

// Widens the box by the axis extremes of the arc P1 P2 that lie inside its
// span, each moved Offset towards the centre. Straight segments change nothing.
void ExtendBoundsByArc(LineBox &Box, double Offset, double R, LinePoint P1, LinePoint P2);
// Replaces the straight step from Points[Index - 1] to Points[Index] by 99
// points at equal steps along the arc of radius R over it (pixels, rounded).
// Count is the number of points in use; the array does not grow: ERangeError
// when they would not fit.
void InsertArcPolyline(std::vector<QPoint> &Points, int &Count, double R, int Index);

// Start and end angle (radians) of the arc from (x1, y1) to (x2, y2) and its
// sweep: AB belongs to the first point, AE to the second.
double ArcA(double x1, double y1, double x2, double y2, double R1, double &AB, double &AE);
