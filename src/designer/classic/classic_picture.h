#pragma once

#include "designer/designer_seams.h"

#include <QSize>
#include <QString>

class TLineModel;
class ZkCanvas;
struct ClassicDrawingContext;
struct CalcPanelState;

// One classic picture being drawn: the caller's parameters with the margins
// as the drawing adjusted them, the canvas and what the inner passes share.
struct ClassicPicture {
    ClassicDrawingContext &Context;
    ZkCanvas &Canvas;
    ClassicDrawingParams Params;
    QSize Bitmap;
    const CalcPanelState &Panel;
    const TLineModel &Model;
    double Width = 0;  // the construction's, mm
    double Height = 0;
    double UnitK = 1;

    // The pixel of a point in drawing units.
    double PixelX(double X) const;
    double PixelY(double Y) const;
};

// The opening pass: with beads the bead contours, glass fills and bead
// pieces; either way the glass labels.
void DrawOpenings(ClassicPicture &Picture, bool WithBeads);

// The imposts of one kind (false: the frame's, true: the sashes') as face and
// bead strips cut against what their ends meet; the cut points and angles
// and the shortened ends go into the line records. Arched imposts also get a
// picture of their own with their dimensions, and a report row on request.
void DrawImposts(ClassicPicture &Picture, bool Kind);

// The opening marks and fittings of every sash: wedges and sliding arrows in
// the glass, hinges beside the hinged side, the handle or the shtulp lines.
void DrawSashMarks(ClassicPicture &Picture);

// The offset of the bead line from edge Edge (0-based) of an opening, in
// millimetres: fixed glass in the frame takes the frame's offsets, every other
// opening the sash's, by what the edge lies on.
double BeadEdgeOffset(const TLineModel &Model, const CalcPanelState &Panel, int Opening, int Edge);
