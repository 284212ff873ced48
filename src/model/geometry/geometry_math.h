#pragma once

// Small helpers shared by the geometry units; not part of their interface.

#include "model/geometry/segment_geometry.h"

#include <cmath>

namespace geometry_detail {

// Length of a vector. Plain square root: coordinates are millimetres, far
// from where std::hypot's care about overflow matters, and it is much cheaper.
inline double Distance(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

inline bool SamePoint(double AX, double AY, double BX, double BY)
{
    return SameCoord(AX, BX) && SameCoord(AY, BY);
}

} // namespace geometry_detail
