/*
 * Finds the boxes of a fixed list that meet a given box without testing the whole list. The
 * constructor files each box's index in every grid cell its range covers; Meeting reads the cells
 * under the query, tests those candidates exactly and returns sorted indices. Both sides go
 * through the same Column and Row, so a box and a query that meet share at least one cell.
 */
#include "calc/product/box_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

PlaneBox PlaneBox::OfSegment(double X1, double Y1, double X2, double Y2)
{
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

BoxGrid::BoxGrid(std::vector<PlaneBox> Boxes)
    : FBoxes(std::move(Boxes))
{
    if (FBoxes.empty())
        return;
    FBounds = FBoxes.front();
    for (const PlaneBox &box : FBoxes)
        FBounds = {std::min(FBounds.MinX, box.MinX), std::min(FBounds.MinY, box.MinY),
                   std::max(FBounds.MaxX, box.MaxX), std::max(FBounds.MaxY, box.MaxY)};
    // About as many cells as boxes, about square.
    const double count = double(FBoxes.size());
    // At least 1, since boxes lying on one line or point would otherwise give a cell size of 0 to
    // divide by.
    const double width = std::max(FBounds.MaxX - FBounds.MinX, 1.0);
    const double height = std::max(FBounds.MaxY - FBounds.MinY, 1.0);
    // Four boxes over 400 by 100 give sqrt(40000 / 4) = 100, so 4 columns and 1 row.
    const double cell = std::sqrt(width * height / count);
    FColumns = std::clamp(int(std::ceil(width / cell)), 1, int(count));
    FRows = std::clamp(int(std::ceil(height / cell)), 1, int(count));
    FCellWidth = width / FColumns;
    FCellHeight = height / FRows;
    FCells.resize(size_t(FColumns) * size_t(FRows));
    for (int i = 0; i < int(FBoxes.size()); ++i) {
        const PlaneBox &box = FBoxes[size_t(i)];
        for (int r = Row(box.MinY); r <= Row(box.MaxY); ++r)
            for (int c = Column(box.MinX); c <= Column(box.MaxX); ++c)
                FCells[size_t(r) * size_t(FColumns) + size_t(c)].push_back(i);
    }
}

int BoxGrid::Column(double X) const
{
    // The right edge itself computes to FColumns, one too many, and a query may reach outside the
    // bounds; the clamp puts both in a border cell.
    return std::clamp(int(std::floor((X - FBounds.MinX) / FCellWidth)), 0, FColumns - 1);
}

int BoxGrid::Row(double Y) const
{
    return std::clamp(int(std::floor((Y - FBounds.MinY) / FCellHeight)), 0, FRows - 1);
}

std::vector<int> BoxGrid::Meeting(const PlaneBox &Box) const
{
    std::vector<int> found;
    // An empty list has no cells, so the loops below must not be reached.
    if (FBoxes.empty() || !Box.Meets(FBounds))
        return found;
    for (int r = Row(Box.MinY); r <= Row(Box.MaxY); ++r)
        for (int c = Column(Box.MinX); c <= Column(Box.MaxX); ++c)
            for (const int i : FCells[size_t(r) * size_t(FColumns) + size_t(c)])
                if (FBoxes[size_t(i)].Meets(Box))
                    found.push_back(i);
    // A box covering several cells was found once in each; sorting brings the repeats together for
    // unique.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
