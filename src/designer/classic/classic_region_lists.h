#pragma once

#include "model/line_model/line_model.h"

#include <vector>

// A region as the search builds it: X, Y and R one entry a vertex, the last
// vertex repeating the first (R[k] the radius of the edge from vertex k; a
// region just walked lacks the repeat's R), U the corners at the vertices
// 1 .. n - 1 (the start vertex has none).
struct RegionLists {
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> R;
    std::vector<double> U;

    int Count() const { return int(X.size()); }
    LinePoint At(int k) const { return {X[std::size_t(k)], Y[std::size_t(k)]}; }

    static RegionLists FromVertices(const RegionVertices &Vertices);
    // Completes R with the repeat's radius; the start vertex and the repeat
    // carry the angle 0.
    RegionVertices ToVertices() const;
};

// The value as its text reads back: 15 significant digits, written and read
// without regard to the locale. Region numbers are held so, which makes a
// comparison of their texts a comparison of their values.
double StoredNumber(double Value);

// Tidies the regions until nothing changes: straight edges that go on in one
// line become one edge, a region equal to an earlier one goes, two arcs of
// one circle spanning at most a half circle become one arc, three arcs of
// one circle become two that meet at the middle of their span.
void NormaliseRegions(std::vector<RegionLists> &Regions);
