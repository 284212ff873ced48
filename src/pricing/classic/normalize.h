#pragma once

#include "model/line_model/line_model.h"

#include <vector>

// The box of a marked classic region in model units, X1 <= X2 and Y1 <= Y2.
struct RegionBox {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    bool operator==(const RegionBox &) const = default;
};

// The box of a rectangular region from its first vertices: vertex 0 and
// vertex 1 of each axis, vertex 2 where vertex 1 repeats vertex 0 exactly.
// Region names it in the error raised when the outline is too short.
RegionBox RegionBoxOf(int Region, const RegionVertices &Vertices);

struct RegionArrangement {
    bool Row = false;    // side by side
    bool Column = false; // one above the other
};

// Whether the boxes, in increasing region order, form one row or one column
// of adjacent regions without gaps, neighbours differing in width (row) or
// height (column) by at most Allowed model units; a single box is a row.
// Neither or both raise "{Невозможно произвести операцию}!".
RegionArrangement ArrangeRegionBoxes(const std::vector<RegionBox> &Boxes, double Allowed);

// Equalizing and splitting keep the marks of at most 100 regions: a model of
// more raises ERangeError.
void CheckEqualizedRegionCount(int RegionCount);
