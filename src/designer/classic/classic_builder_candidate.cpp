/*
 * Finds the stretch of a tool's line through a point that lies between the nearest drawn lines on
 * either side. Both entry points build the infinite line, cross it with the straight rows and then
 * with the arcs, and offer each hit to a CrossingSelector, which keeps the closest one per side
 * and puts the ends in order. CandidateThrough works with line equations, CandidateThroughN with
 * two points and tighter bounds. If either side has no hit, the result is the point itself with
 * line IDs of -1.
 */
#include "designer/classic/classic_builder_candidate.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// A copy of one table row. R = 0 is a straight line; otherwise the sign tells to which side the
// arc bulges.
struct LineRow {
    int ID = 0;
    LinePoint P1;
    LinePoint P2;
    double R = 0;
};

// The lines table's rows in its order, read without moving its cursor.
template <typename Visit>
void ForEachLine(const DataSet &Lines, Visit visit)
{
    // Field positions are looked up once per pass, not for each row.
    const auto index = [&Lines](const char *Name) { return Lines.FieldByName(QLatin1String(Name))->Index(); };
    const int id = index("ID"), x1 = index("X1"), y1 = index("Y1"), x2 = index("X2"), y2 = index("Y2"),
              r = index("R");
    for (int row = 0; row < Lines.RecordCount(); ++row) {
        const auto value = [&](int Field) { return Lines.ValueAt(row, Field).toDouble(); };
        visit(LineRow{Lines.ValueAt(row, id).toInt(), {value(x1), value(y1)}, {value(x2), value(y2)}, value(r)});
    }
}

// Polar angle about C, 0..2 pi, turning the way the screen shows as clockwise.
double PolarAngle(LinePoint A, LinePoint C)
{
    const double distance = std::hypot(A.X - C.X, A.Y - C.Y);
    // Rounding can push the ratio slightly past 1, where acos would give no number.
    const double angle = std::acos(std::clamp((A.X - C.X) / distance, -1.0, 1.0));
    // acos covers only half a turn; the sign of the Y difference picks the half. Straight above
    // the centre on screen (smaller Y) gives pi / 2, straight below 3 pi / 2.
    return A.Y - C.Y > 0 ? 2 * std::numbers::pi - angle : angle;
}

// X lies within the sweep of the arc from P to Q (a positive radius) about C.
bool WithinSweep(LinePoint X, LinePoint C, LinePoint P, LinePoint Q)
{
    const double from = PolarAngle(P, C);
    double to = PolarAngle(Q, C);
    double at = PolarAngle(X, C);
    // A sweep may pass through angle zero. From 270 to 90 degrees becomes 270 to 450; a point at 0
    // then counts as 360 and is inside, one at 180 as 540 and is outside.
    if (to < from)
        to += 2 * std::numbers::pi;
    if (at < from)
        at += 2 * std::numbers::pi;
    return from <= at && at <= to;
}

// Keeps the nearest crossing on each side of the point along the candidate;
// a crossing at the point itself may take both sides, and of equal ones the
// last offered wins.
class CrossingSelector {
public:
    // The reset points are the outer bounds of the search: a crossing beyond them is never taken.
    CrossingSelector(LinePoint Point, bool Vertical, LinePoint ResetStart, LinePoint ResetEnd)
        : FPoint(Point)
        , FVertical(Vertical)
    {
        FLine.Start = ResetStart;
        FLine.End = ResetEnd;
    }

    void Offer(LinePoint X, int ID)
    {
        // One coordinate is enough to order points on a line: Y for a vertical candidate, X for
        // the others.
        const auto along = [this](LinePoint A) { return FVertical ? A.Y : A.X; };
        // With the point at 50, offers of 10, 30 and 80 leave 30 as the start and 80 as the end.
        if (along(X) <= along(FPoint) && along(X) >= along(FLine.Start)) {
            FLine.Start = X;
            FLine.StartLine = ID;
            FStartFound = true;
        }
        if (along(X) >= along(FPoint) && along(X) <= along(FLine.End)) {
            FLine.End = X;
            FLine.EndLine = ID;
            FEndFound = true;
        }
    }

    // Arcs count where the line meets their circle within their sweep.
    template <typename Crossings>
    void OfferArc(const LineRow &Row, Crossings crossings)
    {
        // Equal ends give no chord to find a centre from and no sweep to test.
        if (SamePoint(Row.P1, Row.P2))
            return;
        LinePoint p = Row.P1;
        LinePoint q = Row.P2;
        double radius = Row.R;
        // Swapping the ends and the sign describes the same arc with a positive radius, the form
        // WithinSweep expects.
        if (radius < 0) {
            std::swap(p, q);
            radius = -radius;
        }
        const LinePoint centre = ArcCenter(p, q, radius);
        const std::optional<LinePointPair> points = crossings(centre, radius);
        if (!points)
            return;
        for (LinePoint x : {points->first, points->second}) {
            if (WithinSweep(x, centre, p, q))
                Offer(x, Row.ID);
        }
    }

    CandidateLine Finish(LinePoint CollapseAt)
    {
        // A line bounded on one side only is no candidate.
        if (!FStartFound || !FEndFound)
            return {CollapseAt, CollapseAt, -1, -1};
        // Fixes the direction whatever way the line was found: a horizontal line starts at the
        // left, others at the end with the larger Y. A vertical one between Y 0 and 1400 starts at
        // 1400. The IDs must follow their ends.
        if (FLine.Start.X > FLine.End.X || FLine.End.Y > FLine.Start.Y) {
            std::swap(FLine.Start, FLine.End);
            std::swap(FLine.StartLine, FLine.EndLine);
        }
        return FLine;
    }

private:
    LinePoint FPoint;
    bool FVertical;
    CandidateLine FLine;
    bool FStartFound = false;
    bool FEndFound = false;
};

bool OnSegment(LinePoint X, const LineRow &Row)
{
    return SegmentOnSegment(X, X, Row.P1, Row.P2);
}

} // namespace

std::optional<CandidateLine> CandidateThrough(const DataSet &Lines, int Tool, double Angle, LinePoint P)
{
    if (Tool <= NoTool)
        return std::nullopt;
    // The candidate a x + b y + c = 0; the segment and arc tools define none.
    double a = 0, b = 0, c = 0;
    // The tangent has no usable value at 90 degrees, so that angle takes the vertical form.
    const bool vertical = Tool == VerticalTool || (Tool == FreeLineTool && Angle == 90);
    if (Tool == HorizontalTool) {
        b = 1;
        c = -P.Y;
    } else if (vertical) {
        a = 1;
        c = -P.X;
    } else if (Tool == FreeLineTool) {
        // The line y = a x + c: at 45 degrees through (10, 30), a is 1 and c is 20. Y grows
        // downwards, so a positive angle falls to the right.
        a = std::tan(Angle * std::numbers::pi / 180);
        b = -1;
        c = P.Y - a * P.X;
    }
    CrossingSelector selector(P, b == 0, {-100000, -100000}, {100000, 100000});
    if (a == 0 && b == 0)
        return selector.Finish(P);
    ForEachLine(Lines, [&](const LineRow &Row) {
        if (Row.R != 0)
            return;
        // The row as A x + B y + C = 0.
        const double A = Row.P1.Y - Row.P2.Y;
        const double B = Row.P2.X - Row.P1.X;
        const double C = -Row.P1.X * A - Row.P1.Y * B;
        const double determinant = B * a - A * b;
        // Parallel lines have no single crossing, and the divisions below would fail.
        if (determinant == 0 || (b == 0 && B == 0))
            return;
        const double xi = (b * C - B * c) / determinant;
        // y comes from the candidate's equation; a vertical candidate has no y term, so the row's
        // is used. For y = 5 and a row from (0, 0) to (0, 10), the determinant is 10 and the
        // crossing (0, 5).
        const double yi = b != 0 ? -(c + a * xi) / b : -(C + A * xi) / B;
        if (OnSegment({xi, yi}, Row))
            selector.Offer({xi, yi}, Row.ID);
    });
    // Arcs come second, so an arc wins over a straight line crossed at the same place.
    ForEachLine(Lines, [&](const LineRow &Row) {
        if (Row.R != 0)
            selector.OfferArc(Row, [&](LinePoint Centre, double Radius) {
                return LineCircleIntersection(a, b, c, Centre, Radius);
            });
    });
    return selector.Finish(P);
}

CandidateLine CandidateThroughN(const DataSet &Lines, int Tool, double Angle, LinePoint P)
{
    LinePoint direction;
    switch (Tool) {
    case HorizontalTool:
        direction = {1, 0};
        break;
    case VerticalTool:
        direction = {0, 1};
        break;
    case FreeLineTool:
        direction = {100 * std::cos(Angle * std::numbers::pi / 180), 100 * std::sin(Angle * std::numbers::pi / 180)};
        break;
    case SegmentTool:
    case ArcTool:
        // No line to follow the mouse: the candidate stays collapsed.
        return {P, P, -1, -1};
    default:
        // Also reached without a tool, so callers have to filter that case first.
        throw Exception(QStringLiteral("{Неизвестный тип линии}!"));
    }
    const LinePoint second{P.X + direction.X, P.Y + direction.Y};
    // The cosine of 90 degrees comes out as a tiny number, not zero, hence the tolerant test.
    // Crossings below -1 along the line don't count.
    CrossingSelector selector(P, FloatsEqual(direction.X, 0), {-1, -1}, {2147483647, 2147483647});
    ForEachLine(Lines, [&](const LineRow &Row) {
        if (Row.R != 0)
            return;
        const std::optional<LinePoint> crossing = LineIntersection(P, second, Row.P1, Row.P2);
        // LineIntersection works on the endless lines, so the hit must still lie on the drawn
        // segment.
        if (crossing && OnSegment(*crossing, Row))
            selector.Offer(*crossing, Row.ID);
    });
    ForEachLine(Lines, [&](const LineRow &Row) {
        if (Row.R != 0)
            selector.OfferArc(Row, [&](LinePoint Centre, double Radius) {
                return LineCircleIntersect2P(P, second, Centre, Radius);
            });
    });
    return selector.Finish(P);
}
