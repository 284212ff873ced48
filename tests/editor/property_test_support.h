#pragma once

class TXMLItem;
class TZkImage;

// The model of the property tests: a 1000 x 1400 frame on level 0, clockwise
// from the top left, and profile lists in Config: R1 with the default
// "Frame" (TT 3), "Wide" (TT 15) and "Fixed" (DST); R14 for edges running
// left; an empty R12; R2 without a default; connectors "Conn" and "Clip" in
// L0; "Impost" (default) and "Mullion" in L1; "Shtulp" in L1_1.
TXMLItem *BuildProfileModel(TZkImage &Image);
// A straight line on a level.
TXMLItem *AddLine(TZkImage &Image, int Level, double X1, double Y1, double X2, double Y2, int LType = 0);
// Raises the model to Level and selects the edge of its first contour whose
// start vertex lies at (X, Y); returns that vertex.
TXMLItem *SelectEdgeAt(TZkImage &Image, int Level, double X, double Y);
// Selects a line of the current level.
void SelectLine(TZkImage &Image, const TXMLItem *Line);
