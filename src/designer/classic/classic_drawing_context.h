#pragma once

#include <vector>

class TLineModel;

// A clickable dimension label of the classic drawing: its click rectangle in
// pixels and the segment it measures, so the builder can change that size.
struct SizeHotspot {
    int Xmin = 0;
    int Xmax = 0;
    int Ymin = 0;
    int Ymax = 0;
    int LineID = 0; // ID of the current design line; -1 for a part number below 1
    int PartNumber = 0;
    // The measured segment's box in drawing units.
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The element offsets in millimetres that clear sizes subtract: frame,
// special edge, impost and shtulp.
struct ClassicElementOffsets {
    double otsvr = 0;
    double otsvp = 0;
    double otsvi = 0;
    double otsvsh = 0;
};

// What the classic drawing routines share while a picture is drawn and what
// the builder reads of the last drawing. The classic drawing fills it; the
// dimension, arc and region routines read it.
struct ClassicDrawingContext {
    // The classic line model drawn; none draws without regions or lines.
    const TLineModel *Model = nullptr;

    double DrawZoom = 1; // pixels per drawing unit
    int DrawOriginX = 0;
    int DrawOriginY = 0;
    int TextUnit = 0;      // pixels
    int FontSize = 8;      // dimension labels
    int LabelFontSize = 8; // glass labels

    int RegionFilter = 0; // 0 the whole construction, n > 0 only opening n
    bool ClearSizeLabels = false;
    bool RecordArcPieces = false;
    bool ShowGlazingBarSizesOnce = false;
    bool ShowAllOpenings = false;
    bool ShowAngles = false;
    bool ShowSashOpeningSizes = false;
    // Labels are recorded as hotspots only while it is on.
    bool DesignerRedraw = false;
    std::vector<SizeHotspot> SizeHotspots;

    ClassicElementOffsets Offsets;

    // Millimetres per drawing unit: the model's scale, 1 without a model.
    double UnitK() const;
    // A drawing-unit coordinate, or a pixel offset added to it, as a whole
    // pixel of the picture; ERangeError outside 32 bits.
    int PixelX(double X, double Shift = 0) const;
    int PixelY(double Y, double Shift = 0) const;
};

// The value rounded to the nearest whole number, halves to even; ERangeError
// when it does not fit 32 bits.
int RoundPixel(double Value);

// The program's one classic drawing state.
ClassicDrawingContext &ClassicDrawing();
