#pragma once

#include <vector>

// A clickable dimension label of the last classic drawing: its pixel box,
// the line it measured and the measured segment's box in drawing units.
struct SizeHotspot {
    int Xmin = 0;
    int Xmax = 0;
    int Ymin = 0;
    int Ymax = 0;
    int LineID = -1;
    int PartNumber = 0;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The element offsets in millimetres that clear sizes subtract: frame,
// special edge, impost and shtulp (the calculation's otsvr, otsvp, otsvi,
// otsvsh, which the drawing takes at its start).
struct ClassicElementOffsets {
    double otsvr = 0;
    double otsvp = 0;
    double otsvi = 0;
    double otsvsh = 0;
};

// The switches and the transform the classic drawing keeps between calls:
// callers set the switches before a drawing, the drawing leaves the
// transform and the size hotspots for the builder's mouse handling and the
// dimension primitive. A point (x, y) in drawing units lands on the pixel
// (Round(x × DrawZoom) + DrawOriginX, Round(y × DrawZoom) + DrawOriginY).
struct ClassicDrawingState {
    double DrawZoom = 1;
    int DrawOriginX = 0;
    int DrawOriginY = 0;
    int TextUnit = 0;
    int FontSize = 8;      // dimension labels
    int LabelFontSize = 8; // glass labels

    int RegionFilter = 0;          // 0 the whole construction, n only opening n
    bool RecordArcPieces = false;
    bool ShowGlazingBarSizesOnce = false;
    bool ShowAllOpenings = false;
    bool ShowAngles = false;
    bool ShowSashOpeningSizes = false;
    bool ClearSizeLabels = false;
    // The designer window's own redraw: hotspots are recorded.
    bool DesignerRedraw = false;
    // The offer picture's scale of the whole drawing, and its enlarged texts.
    double PictureScale = 1;
    bool EnlargedFont = true;

    ClassicElementOffsets Offsets;

    // Every label recorded since the drawing began, in drawing order; the
    // builder hit-tests them all, so the list has no fixed size.
    std::vector<SizeHotspot> SizeHotspots;
};

// The program's classic drawing state.
ClassicDrawingState &ClassicDrawing();
