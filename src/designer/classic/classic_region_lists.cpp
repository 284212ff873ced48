/*
 * Reduces closed outlines to their simplest form and converts them between parallel lists and the
 * model's vertex records. NormaliseRegions applies steps that report whether they changed
 * something and starts again after a change, because one merge can make another possible. Points,
 * radii and corners sit in separate lists, so DropVertex and StartAtLastVertex take the matching
 * entries out of all of them together. Merging and the removal of duplicates both shorten the
 * data, so the loop comes to an end.
 */
#include "designer/classic/classic_region_lists.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

template <typename List>
void EraseAt(List &Values, int Index)
{
    Values.erase(Values.begin() + Index);
}

// Drops vertex b in the middle of the outline with its edge and corner.
void DropVertex(RegionLists &Region, int b)
{
    // R[b - 1] stays and becomes the radius of the joined edge, so the caller must have found both
    // edges equal in radius. The corner of vertex b is U[b - 1], as U begins at vertex 1.
    EraseAt(Region.X, b);
    EraseAt(Region.Y, b);
    EraseAt(Region.R, b);
    EraseAt(Region.U, b - 1);
}

// Makes vertex Last (the one before the repeat) the start: the old start and
// the edge from Last to it go, Last has no corner any more.
void StartAtLastVertex(RegionLists &Region)
{
    // In an outline 0 1 2 3 0 last is 3 and the result is 3 1 2 3: the old repeat goes and the
    // entry of vertex 3 serves as the new one. R[0] stays as the radius of the joined edge from 3
    // to 1.
    const int last = Region.Count() - 2;
    Region.X[0] = Region.X[std::size_t(last)];
    Region.Y[0] = Region.Y[std::size_t(last)];
    EraseAt(Region.X, last + 1);
    EraseAt(Region.Y, last + 1);
    EraseAt(Region.R, last);
    EraseAt(Region.U, last - 1);
}

bool Collinear(LinePoint A, LinePoint B, LinePoint C)
{
    return (B.X - A.X) * (C.Y - B.Y) == (C.X - B.X) * (B.Y - A.Y);
}

bool MergeCollinearEdges(RegionLists &Region)
{
    const int count = Region.Count();
    if (count <= 3)
        return false;
    const auto &R = Region.R;
    for (int b = 1; b <= count - 2; ++b) {
        if (R[std::size_t(b - 1)] == 0 && R[std::size_t(b)] == 0 &&
            Collinear(Region.At(b - 1), Region.At(b), Region.At(b + 1))) {
            DropVertex(Region, b);
            return true;
        }
    }
    const int last = count - 2;
    if (R[0] == 0 && R[std::size_t(last)] == 0 && Collinear(Region.At(last), Region.At(0), Region.At(1))) {
        StartAtLastVertex(Region);
        return true;
    }
    return false;
}

// An arc walked from its other end has the opposite sign, so a reversed match needs negated radii:
// 500 from A to B equals -500 from B to A.
bool SameEdge(const RegionLists &A, int i, const RegionLists &B, int j)
{
    const auto rA = A.R[std::size_t(i)];
    const auto rB = B.R[std::size_t(j)];
    if (SamePoint(A.At(i), B.At(j)) && SamePoint(A.At(i + 1), B.At(j + 1)) && FloatsEqual(rA, rB))
        return true;
    return SamePoint(A.At(i), B.At(j + 1)) && SamePoint(A.At(i + 1), B.At(j)) && FloatsEqual(rA, -rB);
}

// Every edge of A is an edge of B, either way round.
bool SameRegion(const RegionLists &A, const RegionLists &B)
{
    if (A.Count() != B.Count())
        return false;
    for (int i = 0; i + 1 < A.Count(); ++i) {
        bool found = false;
        for (int j = 0; j + 1 < B.Count() && !found; ++j)
            found = SameEdge(A, i, B, j);
        if (!found)
            return false;
    }
    return true;
}

// The earlier copy stays, so the place in the list decides which region survives. After an erase j
// is not advanced, since the next region has moved into its place.
bool RemoveDuplicates(std::vector<RegionLists> &Regions)
{
    bool changed = false;
    for (std::size_t i = 0; i < Regions.size(); ++i) {
        std::size_t j = i + 1;
        while (j < Regions.size()) {
            if (SameRegion(Regions[i], Regions[j])) {
                Regions.erase(Regions.begin() + std::ptrdiff_t(j));
                changed = true;
            } else {
                ++j;
            }
        }
    }
    return changed;
}

double Sweep(LinePoint A, LinePoint B, double R)
{
    double start = 0;
    double end = 0;
    return ArcA(A.X, A.Y, B.X, B.Y, R, start, end);
}

// A->B and B->C are arcs of the radius R on one circle, A->C too.
bool OneCircle(LinePoint A, LinePoint B, LinePoint C, double R)
{
    const LinePoint centre = ArcCenter(A, B, R);
    return SamePoint(centre, ArcCenter(B, C, R)) && SamePoint(centre, ArcCenter(A, C, R));
}

// Joins the first two neighbouring arcs of the same signed radius that fit in a half circle. Arcs
// of 90 and 90 degrees make 180 and become one; 100 and 100 stay two and are left to
// MergeThreeArcs if a third one follows.
bool MergeTwoArcs(RegionLists &Region)
{
    const int count = Region.Count();
    const auto &R = Region.R;
    for (int b = 1; b <= count - 2; ++b) {
        const double r = R[std::size_t(b - 1)];
        if (r == 0 || r != R[std::size_t(b)])
            continue;
        const LinePoint A = Region.At(b - 1);
        const LinePoint B = Region.At(b);
        const LinePoint C = Region.At(b + 1);
        const double sweep = Sweep(A, B, r) + Sweep(B, C, r);
        if (OneCircle(A, B, C, r) && (sweep <= Pi || FloatsEqual(sweep, Pi))) {
            DropVertex(Region, b);
            return true;
        }
    }
    if (count < 3)
        return false;
    const int last = count - 2;
    const double r = R[std::size_t(last)];
    if (r == 0 || r != R[0])
        return false;
    const LinePoint A = Region.At(last);
    const LinePoint B = Region.At(0);
    const LinePoint C = Region.At(1);
    if (OneCircle(A, B, C, r) && Sweep(A, B, r) + Sweep(B, C, r) <= Pi) {
        StartAtLastVertex(Region);
        return true;
    }
    return false;
}

// The point halfway along the arc from A to D of the signed radius R about
// Centre.
LinePoint ArcMiddle(LinePoint A, LinePoint D, double R, LinePoint Centre)
{
    // A positive radius turns from A to D the way the angles grow, a
    // negative one from D to A.
    const LinePoint from = R > 0 ? A : D;
    const LinePoint to = R > 0 ? D : A;
    const double start = DirectionAngleTo(Centre, from);
    double end = DirectionAngleTo(Centre, to);
    // An end angle past the zero direction comes out smaller than the start: from 350 to 10
    // degrees the end becomes 370 and the middle 360, not 180.
    if (start > end)
        end += 2 * Pi;
    const double middle = (start + end) / 2;
    return {StoredNumber(Centre.X + std::fabs(R) * std::cos(middle)),
            StoredNumber(Centre.Y - std::fabs(R) * std::sin(middle))};
}

// Arcs A->B, B->C and C->D of the radius R on one circle, not closing it.
bool ThreeArcsOfOneCircle(LinePoint A, LinePoint B, LinePoint C, LinePoint D, double R)
{
    const LinePoint centre = ArcCenter(A, B, R);
    return SamePoint(centre, ArcCenter(B, C, R)) && SamePoint(centre, ArcCenter(C, D, R)) && !SamePoint(A, D);
}

void MoveVertex(RegionLists &Region, int k, LinePoint P)
{
    Region.X[std::size_t(k)] = P.X;
    Region.Y[std::size_t(k)] = P.Y;
}

// Handles runs in which no pair fits in a half circle: three arcs of 100 degrees make pairs of
// 200, so their span of 300 becomes two arcs of 150. One inner vertex goes, the other moves to the
// middle.
bool MergeThreeArcs(RegionLists &Region)
{
    const int count = Region.Count();
    const auto &R = Region.R;
    const auto equalArcs = [&](int a, int b, int c) {
        const double r = R[std::size_t(a)];
        return r != 0 && r == R[std::size_t(b)] && r == R[std::size_t(c)];
    };
    for (int b = 1; b <= count - 3; ++b) {
        if (!equalArcs(b - 1, b, b + 1))
            continue;
        const double r = R[std::size_t(b)];
        const LinePoint A = Region.At(b - 1);
        const LinePoint D = Region.At(b + 2);
        if (!ThreeArcsOfOneCircle(A, Region.At(b), Region.At(b + 1), D, r))
            continue;
        // Taken before DropVertex, which removes the vertex at b. Afterwards index b holds the
        // start of the third arc, and that is the vertex moved.
        const LinePoint centre = ArcCenter(A, Region.At(b), r);
        DropVertex(Region, b);
        MoveVertex(Region, b, ArcMiddle(A, D, r, centre));
        return true;
    }
    if (count < 4)
        return false;
    const int last = count - 2;
    if (!equalArcs(last, 0, 1))
        return false;
    const double r = R[0];
    const LinePoint A = Region.At(last);
    const LinePoint D = Region.At(2);
    if (!ThreeArcsOfOneCircle(A, Region.At(0), Region.At(1), D, r))
        return false;
    const LinePoint centre = ArcCenter(A, Region.At(0), r);
    StartAtLastVertex(Region);
    MoveVertex(Region, 1, ArcMiddle(A, D, r, centre));
    return true;
}

template <typename Step>
bool AnyRegion(std::vector<RegionLists> &Regions, Step step)
{
    for (RegionLists &region : Regions) {
        if (step(region))
            return true;
    }
    return false;
}

} // namespace

double StoredNumber(double Value)
{
    char text[32];
    // The sum 0.1 + 0.2 is written as 0.3 and reads back as the same double as 0.3.
    const auto written = std::to_chars(text, text + sizeof text, Value, std::chars_format::general, 15);
    double stored = Value;
    std::from_chars(text, written.ptr, stored);
    return stored == 0 ? 0.0 : stored; // no negative zero
}

RegionLists RegionLists::FromVertices(const RegionVertices &Vertices)
{
    RegionLists region;
    for (std::size_t k = 0; k < Vertices.size(); ++k) {
        region.X.push_back(Vertices[k].X);
        region.Y.push_back(Vertices[k].Y);
        region.R.push_back(Vertices[k].R);
        if (k >= 1 && k + 1 < Vertices.size())
            region.U.push_back(Vertices[k].Angle);
    }
    return region;
}

RegionVertices RegionLists::ToVertices() const
{
    RegionVertices vertices(X.size());
    for (std::size_t k = 0; k < X.size(); ++k) {
        RegionVertex &v = vertices[k];
        v.X = X[k];
        v.Y = Y[k];
        // A region just walked has no radius for the repeat and takes R[0], the edge that leaves
        // the same point.
        v.R = k < R.size() ? R[k] : R.empty() ? 0 : R[0];
        v.Angle = k >= 1 && k - 1 < U.size() ? U[k - 1] : 0;
    }
    return vertices;
}

void NormaliseRegions(std::vector<RegionLists> &Regions)
{
    for (;;) {
        // Edges are joined first so that a side split at an extra node can match the same side in
        // one piece; SameRegion rejects outlines with different counts.
        while (AnyRegion(Regions, MergeCollinearEdges)) {
        }
        if (RemoveDuplicates(Regions))
            continue;
        if (AnyRegion(Regions, MergeTwoArcs) || AnyRegion(Regions, MergeThreeArcs))
            continue;
        return;
    }
}
