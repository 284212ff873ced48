#pragma once

#include "designer/designer_seams.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ZkCanvas;
struct ClassicDrawingContext;

// An arched frame or sash piece of the last whole-construction picture.
struct ArcPieceEntry {
    QImage Picture;
    QString NAME; // profile name
    double R = 0;   // mm
    double ARC = 0; // swept angle, radians
    double L = 0;   // length, mm
};

// The arched pieces of the last whole-construction picture, in drawing order.
std::vector<ArcPieceEntry> &ArcPieceTable();

// Appends the piece as a row of the report's arched pieces (constructions_arc)
// of the current offer and construction; without Nos that field stays empty.
void AppendArcPieceRow(const ArcPieceEntry &Entry, int Nor, std::optional<int> Nos);

// Opens the canvas of a picture of the size asked; nothing leaves it undrawn.
using ClassicCanvasOpener = std::function<ZkCanvas *(QSize Size)>;

// Draws the classic construction of the context's line model: frames and
// sashes as profile pieces, beads, glass and labels, glazing bars, additional
// and special profiles, dimensions and, on request, corner angles. The model
// kind, the offsets and colours, the panes, sashes and glass texts come from
// the calculation state. A model of the graphic editor, a construction
// without size, or a picture no larger than its margins is left undrawn:
// Open is never called then.
void DrawConstruction(ClassicDrawingContext &Context, const ClassicDrawingParams &Params,
                      const ClassicCanvasOpener &Open);
// The same onto Image, which takes the picture's size, white underneath.
void DrawConstruction(ClassicDrawingContext &Context, QImage &Image, const ClassicDrawingParams &Params);
