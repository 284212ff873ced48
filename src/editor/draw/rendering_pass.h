#pragma once

class TZkImage;
class ZkDrawView;

// The whole picture of the image's current level on the view's canvas, from
// the background up: the fit into the canvas and the placement (CurrMST,
// DeltaX, DeltaY), frame, openings, imposts, glass and panels, beads, sashes
// in the order their codes were set, labels, vertex markers, line names, size
// chains, the selection's angle and guide lines. The image has just refreshed
// its extents (TZkImage::UpdateDrawing); without a canvas nothing happens.
void PaintLevel(ZkDrawView &View, TZkImage &Image);
