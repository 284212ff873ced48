#pragma once

#include "calc/state/bounded_table.h"
#include "model/line_model/line_model.h"

#include <QList>
#include <QPoint>
#include <QPolygon>

class QImage;

// The marks of the classic regions on the panel's previews, one byte a
// region index 1..10000 (1 marked).
using RegionSelection = BoundedTable<unsigned char, 1, 10000>;

// The marked regions among 1..Count, in increasing order.
QList<int> MarkedRegions(const RegionSelection &Marks, int Count);

// A region's outline on a preview: each vertex times Scale, rounded to the
// nearest pixel with halves to even.
QPolygon RegionPolygon(const RegionVertices &Vertices, double Scale);

// A double click at pixel Click of a classic preview (the regions are drawn
// 5 pixels in): flips the mark of every glass region 1..CConturS whose
// outline holds Click + (5, 5) by the winding rule, when the region is
// rectangular; other regions keep their marks.
void MarkRegionsAt(RegionSelection &Marks, const TLineModel &Model, double Scale, QPoint Click);

// The glazing-bar lines from the last to the first, black and 1 pixel wide,
// a model point (x, y) at round(x * Scale) + 5, round(y * Scale) + 5.
void DrawGlazingBarLines(QImage &Picture, const TLineModel &Model, double Scale);
