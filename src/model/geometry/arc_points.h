#pragma once

#include <QList>
#include <QPointF>

class TXMLItem;

// Polylines along arcs (conventions in segment_geometry.h).

// Appends to Target vertices with X and Y along the arc from P1 to P2: P1,
// points every Step degrees about the centre (clockwise for R > 0,
// counter-clockwise for R < 0), then P2; a point that equals the one before is
// left out, and only P1 is added when the ends coincide. A straight segment
// gives its two ends. Raises ERangeError for a Step that is not positive.
void AddArcPoints(TXMLItem *Target, double Step, double X1, double Y1, double X2, double Y2,
                  double R);
// Inserts the inner points of the arc at one degree, rounded to whole
// millimetres, as screen points (x * Scale + DX, DY - y * YFactor) rounded to
// whole units, into Points at Position (the points from Position on move up).
// Raises EListError for a position outside 0 .. Points.size().
void InsertArcPointsF(QList<QPointF> &Points, int Position, double X1, double Y1, double X2,
                      double Y2, double R, double YFactor, double Scale, double DX, double DY);
