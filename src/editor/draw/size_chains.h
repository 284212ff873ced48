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

// Lays out the current level's dimension chains afresh in its Draw/FSizes,
// rows R1 (left, Y values), R2 (top, X values), R3 (right, Y values) and R4
// (bottom, X values), each a list of chains of ascending coordinates, every
// coordinate dimensioned once. The pass reads the row counts for its
// margins before anything is drawn, also when the sizes are hidden.
void BuildSizeChains(TZkImage &Image, const ZkExtents &Extents);

// Draws the chains that BuildSizeChains left, unless the drawing
// configuration hides sizes: each row's first chain farthest out, RowHeight
// pixels apart. Every size record it leaves in Sizes gets what the mouse
// editing needs to change that size: the segment's values (XN, XK or YN,
// YK), its side and whether it ends its chain (T), P on the overall rows
// (left and top) and ML on the others.
void DrawSizeChains(ZkSurface &Surface, TZkImage &Image, const ZkExtents &Extents, int RowHeight);
