#pragma once

#include "model/geometry/contur_geometry.h"

#include <functional>

// Containment of points and contours (contours as in contur_geometry.h).

// Whether the point lies inside, by the parity of the crossings of a ray that
// passes through no vertex. Points on the outline may go either way.
bool PointInContur(const ConturPoints &Contur, double X, double Y);
bool PointInContur(const TXMLItem *Contur, double X, double Y);

// A point inside the contour, off its outline: the mean of a polygon cut from
// it Steps times (leaving out left turns with SkipConcave), or, when that mean
// falls outside or on the outline (concave outlines), the middle of the widest
// inner stretch of a horizontal line through the contour. (0, 0) for an empty
// contour; a contour without an inside (fewer than three vertices, no area)
// gives the mean.
void GetConturInnerPoint(const ConturPoints &Contur, int Steps, bool SkipConcave, double &X,
                         double &Y);
void GetConturInnerPoint(const TXMLItem *Contur, int Steps, bool SkipConcave, double &X, double &Y);

// Whether A's inner point (5 steps) lies inside B; false for an empty A.
bool ConturInConturByPoint(const TXMLItem *A, const TXMLItem *B);
// Whether the middle point of the line lies inside the contour.
bool LineMidInContur(const TXMLItem *Line, const TXMLItem *Contur);
// Whether the middle point of some edge of A lies inside B.
bool AnyEdgeMidInContur(const TXMLItem *A, const TXMLItem *B);
// Whether Inside holds for the middle of some edge of Edges (arcs at their
// arc middle).
bool AnyEdgeMidIn(const ConturPoints &Edges, const std::function<bool(double, double)> &Inside);
// Index of the first contour of the list that contains the point, else -1.
int FindConturAtPoint(const TXMLItem *Conturs, double X, double Y);
// Index of the first contour of the list that contains the contour's inner point, else -1.
int FindEnclosingContur(const TXMLItem *Contur, const TXMLItem *Conturs);
