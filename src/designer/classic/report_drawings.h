#pragma once

class QImage;
struct ClassicDrawingContext;

// Every report picture of the restored classic construction: the
// construction at 280 × 280, the configured additional sizes, each opening
// alone with its glass unit, and the 420 × 400 overview with all glass units
// over it, as PNG streams in LogoCD's current row and in panes_images, whose
// earlier rows of the construction they replace. The drawing switches are
// reset however it ends; a glass unit the split refuses ends it with the
// split's message.
void RenderReportDrawings(ClassicDrawingContext &Context);

// The glass units of region Opening (0: of every region that has glazing
// bars, and every shaped one) on Image, white underneath, with their bars,
// the distances between the bars along each edge, their labels and the
// chains of their extents.
void DrawGlassUnits(ClassicDrawingContext &Context, QImage &Image, int Opening);
