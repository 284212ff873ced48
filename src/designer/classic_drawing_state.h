#pragma once

#include <array>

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

// The switches and the transform the classic drawing keeps between calls:
// callers set the switches before a drawing, the drawing leaves the
// transform and the size hotspots for the builder's mouse handling and the
// dimension primitive. A point (x, y) in drawing units lands on the pixel
// (Round(x × DrawZoom) + DrawOriginX, Round(y × DrawZoom) + DrawOriginY).
struct ClassicDrawingState {
    static constexpr int MaxSizeHotspots = 100;

    double DrawZoom = 1;
    int DrawOriginX = 0;
    int DrawOriginY = 0;
    int TextUnit = 0;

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

    // Entries 1..SizeHotspotCount (index 0 unused).
    std::array<SizeHotspot, MaxSizeHotspots + 1> SizeHotspots{};
    int SizeHotspotCount = 0;
};

// The program's classic drawing state.
ClassicDrawingState &ClassicDrawing();
