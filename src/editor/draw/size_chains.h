#pragma once

class TZkImage;
class ZkSurface;

// The model's extents of one painting pass, in millimetres.
struct ZkExtents {
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
};

// Lays out the current level's dimension chains in its Draw/FSizes, rows R1
// (left, Y values), R2 (top, X values), R3 (right, Y values) and R4 (bottom,
// X values), each a list of chains of ascending coordinates. The pass reads
// the row counts for its margins before anything is drawn.
void BuildSizeChains(TZkImage &Image, const ZkExtents &Extents);

// Draws the chains that BuildSizeChains left, each row's first chain
// farthest out, RowHeight pixels apart, and gives every size record it
// leaves in Sizes what the mouse editing needs to change that size.
void DrawSizeChains(ZkSurface &Surface, TZkImage &Image, const ZkExtents &Extents, int RowHeight);
