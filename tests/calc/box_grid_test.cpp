// The box grid finds exactly the boxes a walk through the whole list finds,
// in list order, however the boxes lie: in a row, stacked, one on another,
// shrunk to points or spanning the rest.

#include "calc/product/box_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Walked(const std::vector<PlaneBox> &Boxes, const PlaneBox &Box)
{
    std::vector<int> found;
    for (int i = 0; i < int(Boxes.size()); ++i)
        if (Boxes[size_t(i)].Meets(Box))
            found.push_back(i);
    return found;
}

TEST(BoxGrid, FindsTheBoxesAWalkFinds)
{
    struct Layout {
        const char *Name;
        std::vector<PlaneBox> Boxes;
    };
    std::vector<PlaneBox> row, column, points;
    for (int k = 0; k < 60; ++k) {
        row.push_back({k * 1000.0, 0, k * 1000.0 + 1400, 1400});
        column.push_back({0, k * 700.0, 1000, k * 700.0 + 50});
        points.push_back({k * 10.0, k % 7 * 10.0, k * 10.0, k % 7 * 10.0});
    }
    std::vector<PlaneBox> spanning = row;
    spanning.push_back({-5, -5, 61000, 1405});
    std::vector<PlaneBox> same(20, PlaneBox{5, 5, 5, 5});
    const Layout layouts[] = {{"row", row},           {"column", column}, {"points", points},
                              {"spanning", spanning}, {"same", same},     {"one", {{1, 2, 3, 4}}},
                              {"none", {}}};
    const PlaneBox queries[] = {{999, 700, 1001, 700},      {-100, -100, -50, -50}, {30000, 0, 30000, 1400},
                                {0, 0, 100000, 100000},     {5, 5, 5, 5},           {400, 35, 420, 36},
                                {59000, 1399, 61000, 1400}, {2, 3, 2, 3}};
    for (const Layout &layout : layouts) {
        const BoxGrid grid(layout.Boxes);
        for (const PlaneBox &query : queries)
            EXPECT_EQ(grid.Meeting(query), Walked(layout.Boxes, query))
                << layout.Name << " " << query.MinX << "," << query.MinY << " " << query.MaxX << "," << query.MaxY;
    }
}

} // namespace
