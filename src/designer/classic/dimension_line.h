#pragma once

#include "designer/designer_seams.h"

class ZkCanvas;
struct ClassicDrawingContext;

// One dimension of the classic drawing: the line Offset pixels to the left of
// the measured segment as the canvas shows it, extension lines, open
// arrowheads and the value label along the line over a white ground. With
// the clear sizes on (or in an opening's own picture) a segment the
// calculation measures clear shows its size less the element offset. While
// the designer redraws, a recorded label becomes a size hotspot.
void DrawDimensionLine(ClassicDrawingContext &Context, ZkCanvas &Canvas, const DimensionLineParams &Params);
