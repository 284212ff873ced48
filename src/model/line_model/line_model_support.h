#pragma once

// Small helpers shared by the line-model units; not part of their interface.

#include "model/line_model/line_model.h"

#include <cmath>

namespace line_model_detail {

inline double Distance(LinePoint A, LinePoint B)
{
    return std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y));
}

// An arc with its ends in the order of a positive radius: a negative radius
// is the arc from the second end to the first.
struct PositiveArc {
    LinePoint P1;
    LinePoint P2;
    double Radius;
};

inline PositiveArc Normalised(LinePoint P1, LinePoint P2, double R)
{
    if (R < 0)
        return {P2, P1, -R};
    return {P1, P2, R};
}

inline LinePoint At(const RegionVertex &v)
{
    return {v.X, v.Y};
}

// P lies on the arc edge: the centres through P agree with the edge's own.
inline bool OnArcEdge(LinePoint P, LinePoint V1, LinePoint V2, double R)
{
    const LinePoint C = ArcCenter(V1, V2, R);
    return SamePoint(C, ArcCenter(V1, P, R)) && SamePoint(C, ArcCenter(P, V2, R));
}

} // namespace line_model_detail
