/*
 * Stands in for the designer form and for the builder's candidate line. The candidate takes its
 * tool's line through a point, intersects it with each row of the design line table, and keeps the
 * nearest crossing on either side. The resulting ends go to the window and the IDs of the lines
 * hit stay in the candidate, so the tool has to be set before the move, and a move repeated after
 * the table changes.
 */
#include "classic_tool_doubles.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

void ToolFace::ShowEditorTab(int Level)
{
    // A negative level leaves the model as it is, but the callback still runs.
    if (Level >= 0)
        Model->SetLevel(Level);
    if (AfterTab)
        AfterTab(Level);
}

int TableCandidate::ToolMode() const
{
    if (FailToolMode)
        throw Exception(QStringLiteral("tool unknown"));
    return FToolMode;
}

namespace {

// The polar angle of P about C, 0..2 pi, turning as the screen shows it.
double PolarAngle(LinePoint P, LinePoint C)
{
    const double distance = std::hypot(P.X - C.X, P.Y - C.Y);
    // Rounding can push the quotient just past 1, where acos has no value, hence the clamp; a
    // point on the centre counts as angle 0.
    const double angle = distance > 0 ? std::acos(std::clamp((P.X - C.X) / distance, -1.0, 1.0)) : 0;
    return P.Y - C.Y > 0 ? 2 * std::numbers::pi - angle : angle;
}

// The crossings of the line a x + b y + c = 0 with a design line.
std::vector<LinePoint> Crossings(double a, double b, double c, LinePoint P1, LinePoint P2, double R)
{
    if (R == 0) {
        const double A = P1.Y - P2.Y, B = P2.X - P1.X, C = -P1.X * A - P1.Y * B;
        const double d = B * a - A * b;
        // Parallel lines give d = 0 and have no single crossing.
        if (d == 0 || (b == 0 && B == 0))
            return {};
        const double x = (b * C - B * c) / d;
        // Y comes from whichever line is not vertical. For x = 300 and the line (1000, 500) to (0,
        // 500), d is -1000, x is 300 and y is 500.
        const LinePoint crossing{x, b != 0 ? -(c + a * x) / b : -(C + A * x) / B};
        if (!SegmentOnSegment(crossing, crossing, P1, P2))
            return {};
        return {crossing};
    }
    if (SamePoint(P1, P2))
        return {};
    // A negative radius is the same arc taken from its other end, so the sweep below can assume
    // one direction.
    if (R < 0) {
        std::swap(P1, P2);
        R = -R;
    }
    const LinePoint centre = ArcCenter(P1, P2, R);
    const auto both = LineCircleIntersection(a, b, c, centre, R);
    if (!both)
        return {};
    const double from = PolarAngle(P1, centre);
    double to = PolarAngle(P2, centre);
    // An arc that passes angle 0 gets its end a full turn later: from 270 to 90 degrees becomes
    // 270 to 450, and a crossing at 45 is compared as 405.
    if (to < from)
        to += 2 * std::numbers::pi;
    std::vector<LinePoint> crossings;
    for (const LinePoint &q : {both->first, both->second}) {
        double angle = PolarAngle(q, centre);
        if (angle < from)
            angle += 2 * std::numbers::pi;
        if (angle <= to)
            crossings.push_back(q);
    }
    return crossings;
}

} // namespace

void TableCandidate::Movef(double X, double Y)
{
    const LinePoint p{X / 3, Y / 3};
    double a = 0, b = 0, c = 0;
    if (FToolMode == Horizontal) {
        b = 1;
        c = -p.Y;
    } else if (FToolMode == Vertical || (FToolMode == Free && FToolAngle == 90)) {
        // At 90 degrees the tangent is of no use as a slope, so that angle shares the vertical
        // form.
        a = 1;
        c = -p.X;
    } else if (FToolMode == Free) {
        a = std::tan(FToolAngle * std::numbers::pi / 180);
        b = -1;
        c = p.Y - a * p.X;
    }
    // A vertical candidate is cut by Y, any other by X.
    const auto along = [b](LinePoint P) { return b != 0 ? P.X : P.Y; };
    LinePoint start{-100000, -100000};
    LinePoint end{100000, 100000};
    DataSet &lines = *FModel.DesignLines();
    const auto value = [&lines](const char *Name) { return lines.FieldByName(QLatin1String(Name))->AsFloat(); };
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const int id = lines.FieldByName(QStringLiteral("ID"))->AsInteger();
        for (const LinePoint &crossing :
             Crossings(a, b, c, {value("X1"), value("Y1")}, {value("X2"), value("Y2")}, value("R"))) {
            if (along(crossing) <= along(p) && along(crossing) >= along(start)) {
                start = crossing;
                FStartLine = id;
            }
            if (along(crossing) >= along(p) && along(crossing) <= along(end)) {
                end = crossing;
                FEndLine = id;
            }
        }
    }
    // A start or end still at its initial value had no crossing on that side. Both IDs are reset
    // so that none is left from a half-found line.
    if (start.X == -100000 || end.X == 100000) {
        start = end = p;
        FStartLine = FEndLine = -1;
    } else if (start.X > end.X || end.Y > start.Y) {
        std::swap(start, end);
        std::swap(FStartLine, FEndLine);
    }
    FWindow.CandidateStart = start;
    FWindow.CandidateEnd = end;
}
