/*
 * Estimates an arc's radius by averaging the circumradii of the triangles that each inner point
 * forms with the two ends.
 */
#include "model/geometry/circle_fit.h"

#include <cmath>

namespace {

double Distance(QPointF A, QPointF B)
{
    return std::hypot(A.x() - B.x(), A.y() - B.y());
}

// a·b·c over four times the area by Heron's formula; not finite on a line.
double Circumradius(QPointF P1, QPointF Q, QPointF P2)
{
    const double d1 = Distance(P1, Q);
    const double d2 = Distance(Q, P2);
    const double c = Distance(P1, P2);
    const double h = (d1 + d2 + c) / 2;
    // For (0, 0), (1, 1), (2, 0) the root is 1 and the product of the sides 4, which gives radius
    // 1.
    return d1 * d2 * c / 4 / std::sqrt(h * (h - d1) * (h - d2) * (h - c));
}

} // namespace

double FitArcRadius(QPointF P1, const QList<QPointF> &Between, QPointF P2)
{
    if (Between.isEmpty())
        return 0;
    double sum = 0;
    for (const QPointF &point : Between)
        sum += Circumradius(P1, point, P2);
    const double radius = sum / double(Between.size());
    // One inner point with a non-finite radius spoils the whole sum, so the fit is then refused.
    if (!std::isfinite(radius) || 2 * radius < Distance(P1, P2))
        return 0;
    return radius;
}
