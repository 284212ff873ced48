#include "model/geometry/contur_containment.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/geometry_math.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using geometry_detail::Distance;
using geometry_detail::SamePoint;

constexpr double Pi = std::numbers::pi;
// Aims tried in the standard order before the ray is chosen from the gaps
// between the vertex directions; keeps a point that lines up with many
// vertices (the centre of an odd regular polygon) linear in the vertex count.
constexpr int StandardAimBudget = 16;
constexpr int AimAttempts = 10;
constexpr int InnerPointSteps = 5;
// Horizontal lines tried when the cut polygon's mean falls outside.
constexpr std::size_t ScanLineCandidates = 8;

const ConturVertex &Next(const ConturPoints &contur, std::size_t i)
{
    return contur[(i + 1) % contur.size()];
}

// Crossing parity of the ray from P that runs away from the aim point, or
// nothing when the ray meets a vertex and another aim must be taken.
std::optional<bool> RayParity(const ConturPoints &contur, double PX, double PY, double AX,
                              double AY)
{
    if (AX == PX && AY == PY)
        return std::nullopt;
    bool inside = false;
    const auto side = [&](const ConturVertex &v) {
        return PointSideOfLine(PX, PY, AX, AY, v.X, v.Y);
    };
    double sideV = contur.empty() ? 0 : side(contur.front());
    for (std::size_t j = 0; j < contur.size(); ++j) {
        const ConturVertex &v = contur[j];
        const ConturVertex &w = Next(contur, j);
        const double sideW = side(w);
        if (SameCoord(sideV, 0) || SameCoord(sideW, 0))
            return std::nullopt;
        // A straight edge with both ends clearly on one side never meets the line.
        const bool oneSide = v.R == 0 && (sideV > 0) == (sideW > 0);
        sideV = sideW;
        if (oneSide)
            continue;
        double IX1 = 0;
        double IY1 = 0;
        double IX2 = 0;
        double IY2 = 0;
        if (!SegmentsIntersection(PX, PY, AX, AY, 0, v.X, v.Y, w.X, w.Y, v.R, false, true, IX1, IY1,
                                  IX2, IY2))
            continue;
        const int crossings = v.R != 0 && !SamePoint(IX1, IY1, IX2, IY2) ? 2 : 1;
        for (int c = 0; c < crossings; ++c) {
            const double IX = c == 0 ? IX1 : IX2;
            const double IY = c == 0 ? IY1 : IY2;
            if (SamePoint(IX, IY, v.X, v.Y) || SamePoint(IX, IY, w.X, w.Y))
                return std::nullopt;
            // On the ray when it lies beyond P, away from the aim.
            if ((IX - PX) * (PX - AX) + (IY - PY) * (PY - AY) > 0)
                inside = !inside;
        }
    }
    return inside;
}

// A ray along the middle of the widest angular gap between the lines from P
// to the vertices, so that it passes as far from every vertex as possible.
std::optional<bool> GapRayParity(const ConturPoints &contur, double PX, double PY)
{
    std::vector<double> angles;
    angles.reserve(contur.size());
    double extent = 1;
    for (const ConturVertex &v : contur) {
        if (v.X == PX && v.Y == PY)
            return std::nullopt;
        // Directions of lines, so taken modulo pi.
        double angle = std::atan2(v.Y - PY, v.X - PX);
        if (angle < 0)
            angle += Pi;
        angles.push_back(angle >= Pi ? angle - Pi : angle);
        extent = std::max(extent, Distance(v.X - PX, v.Y - PY));
    }
    std::sort(angles.begin(), angles.end());
    double bestGap = angles.front() + Pi - angles.back();
    double bestAngle = angles.back() + bestGap / 2;
    for (std::size_t i = 1; i < angles.size(); ++i) {
        const double gap = angles[i] - angles[i - 1];
        if (gap > bestGap) {
            bestGap = gap;
            bestAngle = angles[i - 1] + gap / 2;
        }
    }
    return RayParity(contur, PX, PY, PX + std::cos(bestAngle) * extent,
                     PY + std::sin(bestAngle) * extent);
}

// Whether the point lies on the outline, within the tolerance.
bool OnOutline(const ConturPoints &contur, double X, double Y)
{
    for (std::size_t i = 0; i < contur.size(); ++i) {
        const ConturVertex &v = contur[i];
        const ConturVertex &w = Next(contur, i);
        if (v.R != 0) {
            if (PointOnArc(X, Y, v.X, v.Y, w.X, w.Y, v.R))
                return true;
            continue;
        }
        const double dx = w.X - v.X;
        const double dy = w.Y - v.Y;
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 == 0 ? 0 : std::clamp(((X - v.X) * dx + (Y - v.Y) * dy) / length2, 0.0, 1.0);
        if (Distance(X - v.X - t * dx, Y - v.Y - t * dy) <= CoordTolerance)
            return true;
    }
    return false;
}

bool ClearlyInside(const ConturPoints &contur, double X, double Y)
{
    return PointInContur(contur, X, Y) && !OnOutline(contur, X, Y);
}

// Mean of the polygon left after Steps passes of corner cutting.
void CutPolygonMean(const ConturPoints &contur, int Steps, bool SkipConcave, double &X, double &Y)
{
    ConturPoints polygon = contur;
    for (int step = 0; step < Steps; ++step) {
        ConturPoints cut;
        cut.reserve(polygon.size());
        ConturVertex previous = polygon.back();
        ConturVertex current = polygon.front();
        for (std::size_t i = 1; i <= polygon.size(); ++i) {
            const ConturVertex &next = polygon[i % polygon.size()];
            // A left turn keeps its window and only takes the next vertex on.
            if (SkipConcave
                && TurnAngle(previous.X, previous.Y, current.X, current.Y, current.X, current.Y,
                             next.X, next.Y)
                    < 0)
                continue;
            ConturVertex middle;
            GetArcMidPoint(previous.X, previous.Y, current.X, current.Y, previous.R, middle.X,
                           middle.Y);
            cut.push_back(middle);
            previous = current;
            current = next;
        }
        if (cut.empty())
            break;
        polygon = std::move(cut);
    }
    X = 0;
    Y = 0;
    for (const ConturVertex &v : polygon) {
        X += v.X;
        Y += v.Y;
    }
    X /= double(polygon.size());
    Y /= double(polygon.size());
}

// X values where the horizontal line at Y crosses the outline, in order.
std::vector<double> ScanLineCrossings(const ConturPoints &contur, double Y)
{
    std::vector<double> xs;
    for (std::size_t i = 0; i < contur.size(); ++i) {
        const ConturVertex &v = contur[i];
        const ConturVertex &w = Next(contur, i);
        if (v.R == 0) {
            if ((v.Y < Y) != (w.Y < Y))
                xs.push_back(v.X + (Y - v.Y) * (w.X - v.X) / (w.Y - v.Y));
            continue;
        }
        double CX = 0;
        double CY = 0;
        GetArcCenter(v.X, v.Y, w.X, w.Y, v.R, CX, CY);
        double X1 = 0;
        double Y1 = 0;
        double X2 = 0;
        double Y2 = 0;
        if (!LineCircleIntersect(0, 1, -Y, CX, CY, ArcRadius(v.X, v.Y, w.X, w.Y, v.R), X1, Y1, X2,
                                 Y2))
            continue;
        if (PointOnArc(X1, Y, v.X, v.Y, w.X, w.Y, v.R))
            xs.push_back(X1);
        if (X2 != X1 && PointOnArc(X2, Y, v.X, v.Y, w.X, w.Y, v.R))
            xs.push_back(X2);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The middle of the widest inner stretch of a few horizontal lines laid
// between the heights of the vertices and arc extremes, where those heights
// leave the largest gaps; the point with the most room both ways wins.
std::optional<std::pair<double, double>> ScanLineInnerPoint(const ConturPoints &contur)
{
    std::vector<double> heights;
    for (std::size_t i = 0; i < contur.size(); ++i) {
        const ConturVertex &v = contur[i];
        const ConturVertex &w = Next(contur, i);
        double minX = v.X;
        double maxX = v.X;
        double minY = v.Y;
        double maxY = v.Y;
        ExtendBoundsByArc(minX, minY, maxX, maxY, v.X, v.Y, w.X, w.Y, v.R, 0);
        heights.insert(heights.end(), {minY, maxY});
    }
    std::sort(heights.begin(), heights.end());
    struct Gap {
        double size, middle;
    };
    std::vector<Gap> gaps;
    for (std::size_t i = 1; i < heights.size(); ++i) {
        if (heights[i] - heights[i - 1] > CoordTolerance)
            gaps.push_back({heights[i] - heights[i - 1], (heights[i] + heights[i - 1]) / 2});
    }
    const std::size_t tried = std::min(gaps.size(), ScanLineCandidates);
    std::partial_sort(gaps.begin(), gaps.begin() + std::ptrdiff_t(tried), gaps.end(),
                      [](const Gap &a, const Gap &b) { return a.size > b.size; });
    struct Candidate {
        double room, X, Y;
    };
    std::vector<Candidate> candidates;
    for (std::size_t g = 0; g < tried; ++g) {
        const std::vector<double> xs = ScanLineCrossings(contur, gaps[g].middle);
        if (xs.size() % 2 != 0)
            continue;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double width = xs[i + 1] - xs[i];
            candidates.push_back(
                {std::min(width, gaps[g].size), (xs[i] + xs[i + 1]) / 2, gaps[g].middle});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.room > b.room; });
    for (const Candidate &c : candidates) {
        if (ClearlyInside(contur, c.X, c.Y))
            return std::pair{c.X, c.Y};
    }
    return std::nullopt;
}

} // namespace

bool PointInContur(const ConturPoints &Contur, double X, double Y)
{
    const int n = int(Contur.size());
    int aims = 0;
    for (int attempt = 1; attempt <= AimAttempts; ++attempt) {
        for (int k = 0; k < n; ++k) {
            if (++aims > StandardAimBudget)
                return GapRayParity(Contur, X, Y).value_or(false);
            // The point 1/2^attempt along edge k.
            const ConturVertex &v = Contur[std::size_t(k)];
            const ConturVertex &w = Next(Contur, std::size_t(k));
            double AX = w.X;
            double AY = w.Y;
            for (int i = 0; i < attempt; ++i)
                GetArcMidPoint(v.X, v.Y, AX, AY, v.R, AX, AY);
            if (const auto inside = RayParity(Contur, X, Y, AX, AY))
                return *inside;
        }
    }
    return false;
}

bool PointInContur(const TXMLItem *Contur, double X, double Y)
{
    return PointInContur(ReadContur(Contur), X, Y);
}

void GetConturInnerPoint(const ConturPoints &Contur, int Steps, bool SkipConcave, double &X,
                         double &Y)
{
    X = 0;
    Y = 0;
    if (Contur.empty())
        return;
    CutPolygonMean(Contur, Steps, SkipConcave, X, Y);
    if (ClearlyInside(Contur, X, Y))
        return;
    if (!SkipConcave) {
        CutPolygonMean(Contur, Steps, true, X, Y);
        if (ClearlyInside(Contur, X, Y))
            return;
    }
    if (const auto point = ScanLineInnerPoint(Contur)) {
        X = point->first;
        Y = point->second;
    }
}

void GetConturInnerPoint(const TXMLItem *Contur, int Steps, bool SkipConcave, double &X, double &Y)
{
    GetConturInnerPoint(ReadContur(Contur), Steps, SkipConcave, X, Y);
}

bool ConturInConturByPoint(const TXMLItem *A, const TXMLItem *B)
{
    const ConturPoints inner = ReadContur(A);
    if (inner.empty())
        return false;
    double X = 0;
    double Y = 0;
    GetConturInnerPoint(inner, InnerPointSteps, false, X, Y);
    return PointInContur(B, X, Y);
}

bool LineMidInContur(const TXMLItem *Line, const TXMLItem *Contur)
{
    double X = 0;
    double Y = 0;
    GetLineMidPoint(Line, X, Y);
    return PointInContur(Contur, X, Y);
}

bool AnyEdgeMidInContur(const TXMLItem *A, const TXMLItem *B)
{
    const ConturPoints outer = ReadContur(B);
    return AnyEdgeMidIn(ReadContur(A), [&outer](double X, double Y) { return PointInContur(outer, X, Y); });
}

bool AnyEdgeMidIn(const ConturPoints &Edges, const std::function<bool(double, double)> &Inside)
{
    for (std::size_t i = 0; i < Edges.size(); ++i) {
        const ConturVertex &v = Edges[i];
        const ConturVertex &w = Next(Edges, i);
        double X = 0;
        double Y = 0;
        GetArcMidPoint(v.X, v.Y, w.X, w.Y, v.R, X, Y);
        if (Inside(X, Y))
            return true;
    }
    return false;
}

int FindConturAtPoint(const TXMLItem *Conturs, double X, double Y)
{
    for (int i = 0; i < Conturs->SubItemCount(); ++i) {
        if (PointInContur(Conturs->SubItems(i), X, Y))
            return i;
    }
    return -1;
}

int FindEnclosingContur(const TXMLItem *Contur, const TXMLItem *Conturs)
{
    double X = 0;
    double Y = 0;
    GetConturInnerPoint(Contur, InnerPointSteps, false, X, Y);
    return FindConturAtPoint(Conturs, X, Y);
}
