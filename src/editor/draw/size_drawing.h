#pragma once

#include <QString>

class TXMLItem;
class TZkImage;
class ZkSurface;

// One dimension between two screen points: extension lines, a dimension line
// D pixels off (a positive D puts a left-to-right size above its points) with
// a gap for its label, open arrow heads (all only with DrawArraws), and the
// label, DSC or L rounded, turned along the line. Appends the size record (X,
// Y, L, XMT, YMT, FA, TEXT) to the current level's Sizes and returns it for
// the caller's own attributes; none without a canvas. FS 0 is the drawing
// configuration's FontSizes. The label is red when the size ends at the
// selection.
TXMLItem *DrawSize(ZkSurface &Surface, TZkImage &Image, double x1, double y1, double x2, double y2,
                   double l, double d, const QString &DSC, bool DrawArraws, int FS);

// The TEXT of a size record at its place and angle, in the font colour.
void PrintSizeRec(ZkSurface &Surface, const TXMLItem &Rec);
