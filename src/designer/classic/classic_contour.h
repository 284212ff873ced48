#pragma once

#include <QString>

class TECXMLParser;
class TXMLItem;
class TZkImage;
class ZkCanvas;
struct ClassicDrawingContext;

// The profile geometry of the classic drawing is not computed here: a frame,
// sash or bead contour is laid into an auxiliary graphic model, whose level
// pipeline computes the inner contour and the bars, and the results are kept
// by name in the contour document.
//
// Contours in the document are millimetres with Y down (vertices x, y, r and
// the corner value a); the bars keep the graphic model's coordinates
// (millimetres, Y up) in their "Points".

// The document of named contours and bar lists; names ignore case.
TECXMLParser &ContourDoc();
// ContourDoc's item of that name, made when missing.
TXMLItem *ContourItem(const QString &Name);
// The auxiliary model. It has the editor's drawing view without a canvas, so
// its passes paint nothing until a piece picture lends the view one.
TZkImage &ContourImage();

// An empty auxiliary model at level 0 with one empty contour on levels 0 and 1.
void ResetContourImage();
// Appends the classic vertex (X, Y) with the radius R of its outgoing edge
// to the contour of levels 0 and 1, and writes its bar record: offset W and
// visible width WR in millimetres.
void AddContourVertex(const ClassicDrawingContext &Context, bool Mark, double X, double Y, double R, int ConfigID,
                      double W, double WR);
// The inner contour of the laid contour, every edge moved in by its offset
// plus Offset, into ContourDoc[Name]; Width is the bar width the joints of
// arcs and straight edges are worked out with. All radii are millimetres.
void BuildInnerContour(const ClassicDrawingContext &Context, const QString &Name, double Offset, double Width);
// The bars of width WidthKey laid inside the inner contour, into ContourDoc[Name].
void BuildContourBars(const QString &Name, const QString &WidthKey);
// The closed polygon of Points in the canvas's pen and fill, arcs as
// polylines: vertices of a bar (FromEditor) or of a document contour.
void DrawPiecePolygon(const ClassicDrawingContext &Context, ZkCanvas &Canvas, const TXMLItem &Points, bool FromEditor,
                      int YFactor);
