/*
 * Answers containment and edge questions about regions, which are closed rings of vertices whose
 * last entry repeats the first. Containment ends in IsPointInContour, which gets the mean vertex
 * from RegionInRegion or the midpoint from SegmentMidInRegion; the Find methods run one of these
 * over a range of region numbers. Those ranges leave out 0, so a result of 0 means nothing was
 * found.
 */
#include "model/line_model/line_model.h"

#include "model/line_model/line_model_support.h"

namespace {

using line_model_detail::At;
using line_model_detail::Distance;
using line_model_detail::OnArcEdge;
using line_model_detail::Normalised;
using line_model_detail::PositiveArc;

// P lies in the bulge of the arc: within its circle, on the side it bulges to.
bool InArcBulge(LinePoint P, const PositiveArc &arc)
{
    const LinePoint C = ArcCenter(arc.P1, arc.P2, arc.Radius);
    const double distance = Distance(P, C);
    return (distance <= arc.Radius || FloatsEqual(distance, arc.Radius)) && SideOfLine(P, arc.P1, arc.P2) > 0;
}

} // namespace

// Adds up the angles under which P sees successive vertices. Only a total of -360 counts, so the
// answer depends on the direction in which the ring runs; a ring of fewer than two entries gives
// false.
bool TLineModel::IsPointInContour(int Region, LinePoint P) const
{
    const RegionVertices &v = Regions(Region);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        sum += LineAngle(P, At(v[i]), P, At(v[i + 1]));
    if (FloatsEqual(sum, -360))
        return true;
    // The polygon of the vertices leaves out what outward arcs add.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i].R != 0 && InArcBulge(P, Normalised(At(v[i]), At(v[i + 1]), v[i].R)))
            return true;
    }
    return false;
}

bool TLineModel::RegionInRegion(int A, int B, bool Flag) const
{
    if (Flag && FCConturR == 0)
        return true;
    const RegionVertices &b = Regions(B);
    // A single entry must return before the mean is formed: without the closing repeat the count
    // would be 0 and divide the sums.
    if (b.size() == 1)
        return true;
    if (b.empty())
        return false;
    // The mean of the vertices without the closing repeat.
    LinePoint centroid;
    const std::size_t count = b.size() - 1;
    // A square from (0, 0) to (10, 10) has five entries; the four summed give 20 and 20, so the
    // mean is (5, 5).
    for (std::size_t i = 0; i < count; ++i) {
        centroid.X += b[i].X;
        centroid.Y += b[i].Y;
    }
    centroid.X /= double(count);
    centroid.Y /= double(count);
    return IsPointInContour(A, centroid);
}

bool TLineModel::SegmentMidInRegion(int Region, bool Flag, LinePoint P1, LinePoint P2) const
{
    if (Flag && FCConturR == 0)
        return true;
    return IsPointInContour(Region, {(P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2});
}

// An empty region passes. Angles are compared exactly and for the closing repeat too, coordinates
// through FloatsEqual.
bool TLineModel::IsRegionRectangular(int Region) const
{
    const RegionVertices &v = Regions(Region);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].Angle != 90 && v[i].Angle != 0 && v[i].Angle != 180)
            return false;
        if (i + 1 == v.size())
            break; // the closing repeat starts no edge
        if (v[i].R != 0)
            return false;
        if (!FloatsEqual(v[i].X, v[i + 1].X) && !FloatsEqual(v[i].Y, v[i + 1].Y))
            return false;
    }
    return true;
}

std::optional<LineBox> TLineModel::GetRegionBounds(int Region) const
{
    return VertexBounds(Regions(Region), FDrawScale, true);
}

// Later matches overwrite earlier ones, so the number nearest 0 wins: hits at -3 and -1 give -1.
int TLineModel::FindEnclosingRegion(int Region) const
{
    int found = 0;
    for (int i = FCConturR; i <= -1; ++i) {
        if (RegionInRegion(i, Region, true))
            found = i;
    }
    return found;
}

int TLineModel::FindRegionAtPoint(LinePoint P1, LinePoint P2) const
{
    int found = 0;
    for (int i = FCConturR; i <= -1; ++i) {
        if (SegmentMidInRegion(i, true, P1, P2))
            found = i;
    }
    return found;
}

// Passing false keeps the test geometric even when FCConturR is 0; the highest matching number
// wins.
int TLineModel::FindEnclosingOpening(int Region) const
{
    int found = 0;
    for (int i = 1; i <= FCContur; ++i) {
        if (SashCodeByNOS(i) != FixedGlazingCode && RegionInRegion(i, Region, false))
            found = i;
    }
    return found;
}

int TLineModel::FindOpeningAtSegment(LinePoint P1, LinePoint P2) const
{
    int found = 0;
    for (int i = 1; i <= FCContur; ++i) {
        if (SashCodeByNOS(i) != FixedGlazingCode && SegmentMidInRegion(i, false, P1, P2))
            found = i;
    }
    return found;
}

// A Region of 0 or below is tested alone; for a positive one the regions from FCConturR up to 0
// are tested instead.
bool TLineModel::PointOnRegionEdge(int Region, LinePoint P) const
{
    const int first = Region <= 0 ? Region : FCConturR;
    const int last = Region <= 0 ? Region : 0;
    for (int r = first; r <= last; ++r) {
        const RegionVertices &v = Regions(r);
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            const LinePoint V1 = At(v[i]);
            const LinePoint V2 = At(v[i + 1]);
            if (v[i].R == 0 ? SegmentOnSegment(P, P, V1, V2) : OnArcEdge(P, V1, V2, v[i].R))
                return true;
        }
    }
    return false;
}

bool TLineModel::PointOnOpeningEdge(LinePoint P) const
{
    for (int r = 1; r <= FCContur; ++r) {
        const int code = SashCodeByNOS(r);
        if (code == 0 || code == FixedGlazingCode)
            continue;
        const RegionVertices &v = Regions(r);
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            if (v[i].R == 0 && SegmentOnSegment(P, P, At(v[i]), At(v[i + 1])))
                return true;
        }
    }
    return false;
}
