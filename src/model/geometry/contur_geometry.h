#pragma once

#include "model/geometry/segment_geometry.h"

#include <vector>

class TXMLItem;

// Contours and lines of the construction model. A contour is an element whose
// children are vertices with X, Y and R; the R of vertex i belongs to the edge
// from vertex i to vertex i + 1, and the last edge closes to the first vertex.
// Model contours run clockwise. A line element carries X1, Y1, X2, Y2 and R.
// Every contour operation also takes the contour as read once into
// ConturPoints, for callers that ask several questions of one contour.

struct ConturVertex {
    double X = 0;
    double Y = 0;
    double R = 0;
};
using ConturPoints = std::vector<ConturVertex>;

// Reads the vertices without creating missing fields (a missing field is 0).
ConturPoints ReadContur(const TXMLItem *Contur);
// A line element's X1, Y1, X2, Y2 and R, read the same way.
SegmentEnds ReadSegmentEnds(const TXMLItem *Line);

// The child at Index taken around the list: -1 is the last child, the count
// the first. Raises EListError for an element without children.
TXMLItem *CyclicSubItem(const TXMLItem *Item, int Index);

void GetLineMidPoint(const TXMLItem *Line, double &MX, double &MY);
int LineDirection(const TXMLItem *Line);

// Box of the vertices and arc bulges. Keep false starts from the first vertex
// (all 0 for an empty contour); Keep true widens the box passed in, so that a
// loop over several contours gathers their common extent.
void GetConturBounds(const ConturPoints &Contur, double &MinX, double &MinY, double &MaxX,
                     double &MaxY, bool Keep);
void GetConturBounds(const TXMLItem *Contur, double &MinX, double &MinY, double &MaxX, double &MaxY,
                     bool Keep);

double ConturPerimeter(const ConturPoints &Contur);
double ConturPerimeter(const TXMLItem *Contur);
// Enclosed area in square metres, arcs bulging out added and arcs bulging in
// taken away, whatever the direction of travel; with BoxOnly the area of the
// vertices' box.
double ConturArea(const ConturPoints &Contur, bool BoxOnly);
double ConturArea(const TXMLItem *Contur, bool BoxOnly);
// Sum of the turning angles at the vertices: +2 pi for a simple clockwise contour.
double ConturAngleSum(const ConturPoints &Contur);
double ConturAngleSum(const TXMLItem *Contur);
int CountArcEdges(const ConturPoints &Contur);
int CountArcEdges(const TXMLItem *Contur);
// Vertices whose turn differs from a right turn by more than 0.01 degree.
int CountNonRightAngles(const ConturPoints &Contur);
int CountNonRightAngles(const TXMLItem *Contur);
// Clockwise, straight, axis-parallel, right turns only; true when empty.
bool IsConturRectangle(const ConturPoints &Contur);
bool IsConturRectangle(const TXMLItem *Contur);
// No left turn; true when empty.
bool IsConturConvex(const ConturPoints &Contur);
bool IsConturConvex(const TXMLItem *Contur);

// Lines of a list that start or end at the point (each line counts once).
int CountLineEndsAtPoint(const TXMLItem *Lines, double X, double Y);
