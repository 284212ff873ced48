/*
 * Turns one edge into a polyline, either as XML vertices in model coordinates or as rounded screen
 * points spliced into an existing list. Both public functions take their points from ArcWalk,
 * which also returns the two ends. The screen variant therefore drops the first and last point
 * before it transforms the rest.
 */
#include "model/geometry/arc_points.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/geometry_math.h"
#include "model/geometry/segment_geometry.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double RadiansPerDegree = std::numbers::pi / 180;

bool SamePoint(const QPointF &a, const QPointF &b)
{
    return geometry_detail::SamePoint(a.x(), a.y(), b.x(), b.y());
}

std::vector<QPointF> ArcWalk(double Step, double X1, double Y1, double X2, double Y2, double R)
{
    // Written as a negation so that NaN is refused too; a zero step would keep the loop below from
    // ever reaching its end.
    if (!(Step > 0))
        throw ERangeError(QStringLiteral("{Шаг точек дуги должен быть больше нуля}"));
    std::vector<QPointF> points{QPointF(X1, Y1)};
    const QPointF end(X2, Y2);
    if (SamePoint(points.back(), end))
        return points;
    if (R != 0) {
        double CX = 0;
        double CY = 0;
        GetArcCenter(X1, Y1, X2, Y2, R, CX, CY);
        const double radius = ArcRadius(X1, Y1, X2, Y2, R);
        const double start = DirectionAngle(X1, Y1, CX, CY);
        double from = start;
        double to = DirectionAngle(X2, Y2, CX, CY);
        const double step = Step * RadiansPerDegree;
        // Going back from P1 to P2 covers the same sweep as going forward from P2 to P1, so the
        // swapped pair only sets the length of the walk; the points still begin at start.
        if (R < 0)
            std::swap(from, to);
        // Unwraps a sweep across the zero direction: 350 to 10 degrees becomes 350 to 370, a sweep
        // of 20.
        if (from > to)
            to += TwoPi;
        // The walk goes clockwise (angles grow) for R > 0, back for R < 0.
        const double walk = R < 0 ? -step : step;
        for (int i = 0; from + i * step < to; ++i) {
            const double angle = start + i * walk;
            const QPointF point(CX + radius * std::cos(angle), CY - radius * std::sin(angle));
            if (!SamePoint(point, points.back()))
                points.push_back(point);
        }
    }
    if (!SamePoint(end, points.back()))
        points.push_back(end);
    return points;
}

} // namespace

void AddArcPoints(TXMLItem *Target, double Step, double X1, double Y1, double X2, double Y2,
                  double R)
{
    for (const QPointF &point : ArcWalk(Step, X1, Y1, X2, Y2, R)) {
        TXMLItem *vertex = Target->New();
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(point.x());
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(point.y());
    }
}

void InsertArcPointsF(QList<QPointF> &Points, int Position, double X1, double Y1, double X2,
                      double Y2, double R, double YFactor, double Scale, double DX, double DY)
{
    if (Position < 0 || Position > Points.size())
        throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"),
                         {QString::number(Position)});
    const std::vector<QPointF> walk = ArcWalk(1, X1, Y1, X2, Y2, R);
    // Also keeps the unsigned size() - 2 below from wrapping when coincident ends gave a single
    // point.
    if (walk.size() <= 2)
        return;
    QList<QPointF> screen;
    screen.reserve(qsizetype(walk.size() - 2));
    for (std::size_t i = 1; i + 1 < walk.size(); ++i) {
        // Rounding before scaling changes results: with Scale 0.5 and DX 10, x = 100.6 becomes
        // 101, then 60.5, then 61, where a single final rounding would give 60.
        const double x = std::round(walk[i].x());
        const double y = std::round(walk[i].y());
        screen.append(QPointF(std::round(x * Scale + DX), std::round(DY - y * YFactor)));
    }
    Points.insert(Position, screen.size(), QPointF());
    std::copy(screen.begin(), screen.end(), Points.begin() + Position);
}
