#pragma once

#include <vector>

// An axis-aligned box.
struct PlaneBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    bool Meets(const PlaneBox &Other) const
    {
        return MinX <= Other.MaxX && Other.MinX <= MaxX && MinY <= Other.MaxY && Other.MinY <= MaxY;
    }
    PlaneBox Widened(double Margin) const { return {MinX - Margin, MinY - Margin, MaxX + Margin, MaxY + Margin}; }
    static PlaneBox OfSegment(double X1, double Y1, double X2, double Y2);
};

// The boxes of a list, spread over a grid of about as many cells as boxes,
// so that the boxes meeting a small box are found without a walk through
// the whole list.
class BoxGrid {
public:
    explicit BoxGrid(std::vector<PlaneBox> Boxes);
    // The positions of the boxes that meet Box, ascending.
    std::vector<int> Meeting(const PlaneBox &Box) const;

private:
    int Column(double X) const;
    int Row(double Y) const;

    std::vector<PlaneBox> FBoxes;
    PlaneBox FBounds;
    int FColumns = 1;
    int FRows = 1;
    double FCellWidth = 1;
    double FCellHeight = 1;
    std::vector<std::vector<int>> FCells; // row by row
};
