#pragma once

#include <QList>
#include <QPointF>

// The radius of one arc from P1 to P2 through the points between them: the
// mean radius of the circles through P1, each point and P2. 0 when no arc
// fits: no point between, points on the line, or a radius below half the chord.
double FitArcRadius(QPointF P1, const QList<QPointF> &Between, QPointF P2);
