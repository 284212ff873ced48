#pragma once

// Fills the numbering maps of CalcXML from the product's model: NOPR and NOPS
// (frame and sash of every glass contour), NOSR (frame of every sash), NOGR
// and NOGS (frame and outer sash of every sash in a sash). Keys and values
// are 1-based; a sash in a sash is numbered -(k + 1) by its 0-based index k.
// Only opening sashes take part; where several contours contain one, the
// last wins.
void FillNumberingMaps();
