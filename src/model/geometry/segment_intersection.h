#pragma once

// Intersections of straight and arc segments (conventions in segment_geometry.h).
// The functions that may find two points always write both; when only one
// exists, or only one passes a restriction, both carry that point.

// Whether segment P1 P2 lies within segment Q1 Q2 (a point when P1 = P2).
bool SegmentsOverlap(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                     double Q2X, double Q2Y);
// Crossing of the unbounded lines P1 P2 and Q1 Q2; lines that are (nearly)
// parallel meet only at an end point they share.
bool LinesIntersection(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y,
                       double Q2X, double Q2Y, double &X, double &Y);
// The line A x + B y + C = 0 against a circle; a tangent gives two equal points.
bool LineCircleIntersect(double A, double B, double C, double CX, double CY, double Radius,
                         double &X1, double &Y1, double &X2, double &Y2);
// The unbounded line through P1 and P2 against an arc's circle, or only the
// arc itself with OnArc.
bool LineArcIntersection(double P1X, double P1Y, double P2X, double P2Y, double X1, double Y1,
                         double X2, double Y2, double R, bool OnArc, double &IX1, double &IY1,
                         double &IX2, double &IY2);
bool ArcArcIntersection(double AX1, double AY1, double AX2, double AY2, double AR, double BX1,
                        double BY1, double BX2, double BY2, double BR, bool OnFirst, bool OnSecond,
                        double &IX1, double &IY1, double &IX2, double &IY2);
// Any two segments; a segment whose flag is false counts as unbounded (its
// whole line or circle).
bool SegmentsIntersection(double AX1, double AY1, double AX2, double AY2, double AR, double BX1,
                          double BY1, double BX2, double BY2, double BR, bool OnFirst,
                          bool OnSecond, double &IX1, double &IY1, double &IX2, double &IY2);
