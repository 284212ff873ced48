#pragma once

#include "model/line_model/line_geometry.h"

#include <QPoint>

#include <vector>

class QImage;
class TLineModel;

// One outer edge of a classic construction, in model units.
struct OuterEdge {
    int Region = 0;
    LinePoint P1;
    LinePoint P2;
    // Its length in model units.
    double Length() const;
};

// The outer edges of the contour regions, from the first contour up to 0,
// in each the edges from vertex k to k + 1. The line model marks no joints
// between contours, so every contour edge is an outer edge.
std::vector<OuterEdge> OuterEdges(const TLineModel &Model);

// The largest right and bottom extents of the contour regions, in model
// units (their bounds in whole millimetres over the coordinate factor).
struct ContourExtents {
    double Right = 0;
    double Bottom = 0;
};
ContourExtents ContourExtentsOf(const TLineModel &Model);

// Where a model point lies on a picture of that scale: each coordinate
// times Scale rounded (halves to even) plus the margin.
QPoint PicturePoint(LinePoint P, double Scale, int Margin);

// A picture to draw on: made white at Size when it has no size yet.
void EnsurePicture(QImage &Picture, const QSize &Size);
