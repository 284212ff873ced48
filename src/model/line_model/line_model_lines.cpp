/*
 * Answers geometric questions about line records and region edges: which kind of line a point or
 * segment lies on, which edge runs through a point, and where an arched profile meets a straight
 * one. Two methods write state. CollectSpecialEdges rebuilds FSpecialEdges, which
 * SegmentOnSpecialEdge and through it SegmentKindValue read, so it has to run again once contour
 * vertices have moved. UpdateLineEndFlags turns straight lines into a fixed direction and then
 * derives their end flags by comparing the lines pairwise. Line records are numbered from 1, and
 * the region loops here cover the contours up to index 0.
 */
#include "model/line_model/line_model.h"

#include "foundation/utils/text_helpers.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/line_model/line_model_support.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using line_model_detail::At;
using line_model_detail::Distance;
using line_model_detail::OnArcEdge;

constexpr double Pi = std::numbers::pi;
// Distance of the tangent point from the point on an arc.
constexpr double TangentLength = 10;
// How near to a line record's line a point counts as on it for the point editors.
constexpr double NearLineSide = 0.1;

LinePoint ArcMidPoint(LinePoint P1, LinePoint P2, double R)
{
    LinePoint M;
    GetArcMidPoint(P1.X, P1.Y, P2.X, P2.Y, R, M.X, M.Y);
    return M;
}

// The end lies on the line: on its circle for an arched line.
bool EndOnLine(LinePoint E, const LineRecord &line)
{
    if (line.R != 0)
        return PointOnArcSegment(E, line.End1(), line.End2(), line.R);
    // A point is tested as a segment of zero length, a device used throughout this code.
    return SegmentOnSegment(E, E, line.End1(), line.End2());
}

bool ShareAnEnd(const LineRecord &a, const LineRecord &b)
{
    return SamePoint(a.End1(), b.End1()) || SamePoint(a.End1(), b.End2())
        || SamePoint(a.End2(), b.End1()) || SamePoint(a.End2(), b.End2());
}

LineBox EndReach(const LineRecord &line)
{
    // The margin must exceed the tolerance of the exact test, or the box would reject ends that
    // EndOnLine accepts.
    constexpr double Margin = 2 * LineTolerance;
    LineBox box{std::min(line.X1, line.X2), std::min(line.Y1, line.Y2), std::max(line.X1, line.X2),
                std::max(line.Y1, line.Y2)};
    // The box of the two ends would cut off the bulge: a half circle from (0, 0) to (100, 0)
    // reaches 50 away from a box of no height.
    if (line.R != 0) {
        const LinePoint C = ArcCenter(line.End1(), line.End2(), line.R);
        const double radius = std::abs(line.R);
        box = {C.X - radius, C.Y - radius, C.X + radius, C.Y + radius};
    }
    return {box.MinX - Margin, box.MinY - Margin, box.MaxX + Margin, box.MaxY + Margin};
}

bool InBox(LinePoint P, const LineBox &box)
{
    return P.X >= box.MinX && P.X <= box.MaxX && P.Y >= box.MinY && P.Y <= box.MaxY;
}

// Swaps the values kept per end. The s and sh flags are left out, which is harmless because the
// caller has just set both ends alike; another per-end field would have to be added here.
void TurnRound(LineRecord &line)
{
    std::swap(line.X1, line.X2);
    std::swap(line.Y1, line.Y2);
    std::swap(line.r1, line.r2);
    std::swap(line.a1, line.a2);
    std::swap(line.EndMark1, line.EndMark2);
}

bool IsEndOf(LinePoint P, LinePoint V1, LinePoint V2)
{
    return SamePoint(P, V1) || SamePoint(P, V2);
}

// P on an arc (or moved onto the arc offset by Offset, towards Q) with a
// point along the tangent there.
EdgeThroughPoint ArcThroughPoint(LinePoint P, LinePoint V1, LinePoint V2, double R, double Offset,
                                 LinePoint Q)
{
    const LinePoint C = ArcCenter(V1, V2, R);
    LinePoint point = P;
    if (Offset != 0) {
        LinePoint N1, N2, I1, I2;
        double NR = 0;
        OffsetSegment(V1.X, V1.Y, V2.X, V2.Y, R, Offset, N1.X, N1.Y, N2.X, N2.Y, NR);
        // Of the two crossings of P-Q with the offset arc, the one nearer to P is taken. If there
        // is none, P itself remains.
        if (SegmentsIntersection(P.X, P.Y, Q.X, Q.Y, 0, N1.X, N1.Y, N2.X, N2.Y, NR, true, true, I1.X,
                                 I1.Y, I2.X, I2.Y))
            point = SegmentLength(P.X, P.Y, I2.X, I2.Y, 0) < SegmentLength(P.X, P.Y, I1.X, I1.Y, 0) ? I2 : I1;
    }
    // An arc has no single direction, so the point fills both end positions and the third point
    // supplies the tangent. For straight edges the third point is the second end.
    return {point, point, PointAtAngle(C, point, TangentLength, Pi / 2)};
}

// The joint on the arched profile's inner circle, from the straight
// profile's inner line Q1-Q2; AngleSign turns the result for the mirrored joint.
ArcJoint JoinInnerLine(LinePoint C, LinePoint Q1, LinePoint Q2, LinePoint E2, double R, double w2,
                       double AngleSign)
{
    const double w2Rounded = RoundTo1e5(w2);
    ArcJoint joint;
    joint.Center = C;
    joint.Candidate = Q1;
    // If Q1 already lies on the inner circle it is the joint. The radius is taken as an absolute
    // value because R can be negative.
    if (!FloatsEqual(Distance(Q1, C), std::abs(R + w2))) {
        // When the inner line misses the circle, Candidate stays at Q1; otherwise the crossing
        // nearer to Q1 wins.
        if (const auto points = LineCircleIntersect2P(Q1, Q2, C, std::abs(R + w2Rounded))) {
            const auto &[first, second] = *points;
            joint.Candidate = Distance(first, Q1) < Distance(second, Q1) ? first : second;
        }
    }
    const double angle = std::asin(w2Rounded / Distance(E2, joint.Candidate));
    // If w2 exceeds the distance, asin gives NaN, and a right angle is used instead. A width of 5
    // at a distance of 10 gives 30 degrees.
    joint.Angle = std::isfinite(angle) ? angle : Pi / 2;
    joint.Point = PointAtAngle(joint.Candidate, E2, w2, AngleSign * joint.Angle);
    return joint;
}

} // namespace

bool TLineModel::PointOnPlainLine(LinePoint P) const
{
    for (int i = 1; i <= FLineCount; ++i) {
        const LineRecord &line = Lines(i);
        // Uses the drawn ends, unlike the segment tests further down, which use End1 and End2.
        if (!line.nastvor && !line.shtulp && SegmentOnSegment(P, P, line.DrawEnd1(), line.DrawEnd2()))
            return true;
    }
    return false;
}

bool TLineModel::PointOnShtulpLine(LinePoint P) const
{
    for (int i = 1; i <= FLineCount; ++i) {
        const LineRecord &line = Lines(i);
        if (line.shtulp && SegmentOnSegment(P, P, line.DrawEnd1(), line.DrawEnd2()))
            return true;
    }
    return false;
}

bool TLineModel::SegmentOnSpecialEdge(LinePoint P1, LinePoint P2) const
{
    for (const LineSegment &edge : FSpecialEdges) {
        if (SegmentOnSegment(P1, P2, edge.P1, edge.P2))
            return true;
    }
    return false;
}

// As soon as an arc is involved, on either side, the segment is judged by its middle point alone;
// its ends are not compared. Two straight ones are compared over their whole length.
bool TLineModel::SegmentOnLineOfKind(bool nastvor, bool shtulp, double R, LinePoint P1, LinePoint P2) const
{
    for (int i = 1; i <= FLineCount; ++i) {
        const LineRecord &line = Lines(i);
        if (line.nastvor != nastvor || line.shtulp != shtulp)
            continue;
        if (line.R != 0) {
            const LinePoint M = ArcMidPoint(P1, P2, R);
            if (PointOnArc(M.X, M.Y, line.X1, line.Y1, line.X2, line.Y2, line.R))
                return true;
        } else if (R == 0) {
            if (SegmentOnSegment(P1, P2, line.End1(), line.End2()))
                return true;
        } else {
            const LinePoint M = ArcMidPoint(P1, P2, R);
            if (SegmentOnSegment(M, M, line.End1(), line.End2()))
                return true;
        }
    }
    return false;
}

// Later matches override earlier ones, so the precedence rises from the default through special
// edge and line to shtulp. The shtulp lines need their own loop after the other: in a single loop,
// an ordinary line later in the list would overwrite their value.
double TLineModel::SegmentKindValue(LinePoint P1, LinePoint P2) const
{
    double value = FClassicWidthDefault;
    if (SegmentOnSpecialEdge(P1, P2))
        value = FClassicWidthSpecial;
    for (int i = 1; i <= FLineCount; ++i) {
        const LineRecord &line = Lines(i);
        if (!line.nastvor && SegmentOnSegment(P1, P2, line.End1(), line.End2()))
            value = FClassicWidthLine;
    }
    for (int i = 1; i <= FLineCount; ++i) {
        const LineRecord &line = Lines(i);
        if (line.shtulp && SegmentOnSegment(P1, P2, line.End1(), line.End2()))
            value = FClassicWidthShtulp;
    }
    return value;
}

void TLineModel::CollectSpecialEdges()
{
    constexpr int LeftwardHorizontal = 4;
    // Filled apart from the member, so the error below leaves the previous edges untouched.
    std::vector<LineSegment> edges;
    for (int r = FCConturR; r <= 0; ++r) {
        const RegionVertices &v = Regions(r);
        // Adding 1 to i instead of subtracting 1 from the size keeps an empty region from wrapping
        // round to a huge unsigned bound.
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            if (PointsDirection(v[i].X, v[i].Y, v[i + 1].X, v[i + 1].Y) != LeftwardHorizontal)
                continue;
            if (int(edges.size()) == MaxSpecialEdges)
                throw ERangeError(QStringLiteral("{Номер особой кромки вне диапазона: %d}"),
                                  {QString::number(MaxSpecialEdges + 1)});
            edges.push_back({At(v[i]), At(v[i + 1])});
        }
    }
    FSpecialEdges = std::move(edges);
}

void TLineModel::UpdateLineEndFlags()
{
    for (int i = 1; i <= FLineCount; ++i) {
        LineRecord &line = Lines(i);
        // The r flags start true and can only be cleared below, while s and sh start false and can
        // only be set, so the order of the pairs does not matter.
        line.r1 = line.r2 = true;
        line.s1 = line.s2 = false;
        line.sh1 = line.sh2 = false;
        const bool vertical = FloatsEqual(line.X1, line.X2);
        const bool horizontal = FloatsEqual(line.Y1, line.Y2);
        // Afterwards a straight vertical line runs towards greater Y and a horizontal one towards
        // greater X. This must precede the pairwise pass, which assigns flags to end 1 and end 2.
        // Sloped and arched lines keep their direction.
        if (line.R == 0 && ((vertical && line.Y1 > line.Y2) || (horizontal && line.X1 > line.X2)))
            TurnRound(line);
    }
    // Where an end can lie on each line at all: its ends' box, or the box of
    // its circle, a little wider than the tolerance. Most pairs stop there.
    std::vector<LineBox> reach;
    reach.reserve(std::size_t(FLineCount));
    for (int j = 1; j <= FLineCount; ++j)
        reach.push_back(EndReach(Lines(j)));
    for (int i = 1; i <= FLineCount; ++i) {
        LineRecord &a = Lines(i);
        for (int j = 1; j <= FLineCount; ++j) {
            const LineRecord &b = Lines(j);
            const LineBox &box = reach[std::size_t(j - 1)];
            const bool on1 = InBox(a.End1(), box) && EndOnLine(a.End1(), b);
            const bool on2 = InBox(a.End2(), box) && EndOnLine(a.End2(), b);
            if (!on1 && !on2)
                continue;
            // An end resting on a line with no common end loses its r flag; lines meeting at a
            // corner keep theirs. With a from (50, 0) to (50, 80) and b from (0, 0) to (100, 0),
            // r1 becomes false and r2 stays true.
            if (i != j && !ShareAnEnd(a, b)) {
                a.r1 = a.r1 && !on1;
                a.r2 = a.r2 && !on2;
            }
            if (a.nastvor && !b.nastvor) {
                a.s1 = a.s1 || on1;
                a.s2 = a.s2 || on2;
            }
            // There is no i != j test here, so a shtulp line is also compared with itself.
            if (b.shtulp) {
                a.sh1 = a.sh1 || on1;
                a.sh2 = a.sh2 || on2;
            }
        }
    }
}

ArcJoint TLineModel::CalcArcJointPoint(LinePoint E1, LinePoint E2, LinePoint A2, double R, double W1,
                                       double W2) const
{
    const double w1 = W1 / FDrawScale;
    // Two right-angle turns give the inner line: Q1 lies w1 away from E2, square to the profile,
    // and Q2 continues from Q1 parallel to it. The widths are divided by the draw scale to get
    // model units.
    const LinePoint Q1 = PointAtAngle(E1, E2, w1, Pi / 2);
    const LinePoint Q2 = PointAtAngle(E2, Q1, w1, Pi / 2);
    return JoinInnerLine(ArcCenter(E2, A2, R), Q1, Q2, E2, R, W2 / FDrawScale, 1);
}

// The mirrored case, with the arc before the straight profile: the right angles and the final
// AngleSign are negative, so the result falls on the other side.
ArcJoint TLineModel::CalcArcJointPointRev(LinePoint A1, LinePoint E2, LinePoint E3, double R, double W1,
                                          double W2) const
{
    const double w1 = RoundTo1e5(W1 / FDrawScale);
    const LinePoint Q1 = PointAtAngle(E3, E2, w1, -Pi / 2);
    const LinePoint Q2 = PointAtAngle(E2, Q1, w1, -Pi / 2);
    return JoinInnerLine(ArcCenter(A1, E2, R), Q1, Q2, E2, R, W2 / FDrawScale, -1);
}

// Returns the first hit, with contour edges before line records. A straight edge does not count
// when P is one of its ends, whereas an arc accepts its ends but is considered only with
// ArcOption. Offset and Q matter for arcs alone.
std::optional<EdgeThroughPoint> TLineModel::FindEdgeThroughPoint(LinePoint P, int SkipLine, bool ArcOption,
                                                                 double Offset, LinePoint Q) const
{
    for (int r = FCConturR; r <= 0; ++r) {
        const RegionVertices &v = Regions(r);
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            const LinePoint V1 = At(v[i]);
            const LinePoint V2 = At(v[i + 1]);
            if (v[i].R == 0) {
                if (SegmentOnSegment(P, P, V1, V2) && !IsEndOf(P, V1, V2))
                    return EdgeThroughPoint{V1, V2, V2};
            } else if (ArcOption && (OnArcEdge(P, V1, V2, v[i].R) || IsEndOf(P, V1, V2))) {
                return ArcThroughPoint(P, V1, V2, v[i].R, Offset, Q);
            }
        }
    }
    for (int i = 1; i <= FLineCount; ++i) {
        // Records start at 1, so a SkipLine of 0 leaves none out.
        if (i == SkipLine)
            continue;
        const LineRecord &line = Lines(i);
        const LinePoint L1 = line.End1();
        const LinePoint L2 = line.End2();
        if (line.R == 0) {
            if (IsEndOf(P, L1, L2))
                continue;
            const bool through = SegmentOnSegment(P, P, L1, L2);
            // Line records also accept a point slightly off the line, provided its projection
            // falls within the segment; contour edges get no such leeway.
            const bool near = std::abs(SideOfLine(P, L1, L2)) < NearLineSide
                && ProjectionInSegment(P.X, P.Y, L1.X, L1.Y, L2.X, L2.Y);
            if (through || near)
                return EdgeThroughPoint{L1, L2, L2};
        } else if (ArcOption && (OnArcEdge(P, L1, L2, line.R) || IsEndOf(P, L1, L2))) {
            return ArcThroughPoint(P, L1, L2, line.R, Offset, Q);
        }
    }
    return std::nullopt;
}
