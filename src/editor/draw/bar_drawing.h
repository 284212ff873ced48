#pragma once

class TXMLItem;
class TZkImage;
class ZkSurface;

// One bar as the model lays it out (see ZkImageView::DrawBar): filled in the
// drawing configuration's FColor (black for its MarkID, red cross-hatched for
// a fictitious profile), outlined with a PW-pixel pen in the drawing black,
// arcs at one degree, and a tenon's two joint lines, dotted where they are
// hidden. Leaves the fill FColor and solid and the pen solid black.
void DrawBar(ZkSurface &Surface, const TZkImage &Image, const TXMLItem &Bar, int PW);

// A vertex marker at the model point: red with radius 5 pixels on the
// selected vertex, the next vertex of a selected edge and the ends of a
// selected line; white with radius 2 elsewhere.
void DrawVertex(ZkSurface &Surface, const TZkImage &Image, double X, double Y);
