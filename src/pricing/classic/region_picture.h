#pragma once

#include <QPoint>
#include <QSize>

class QImage;
class TLineModel;

// A picture of the classic construction's glass regions 1..CConturS for
// picking them, as the accessory dialog shows it: each outline at Scale
// pixels a model unit, Margin pixels in from the left and the top, with the
// region's number at the middle of its box.
struct ClassicRegionPicture {
    double Scale = 0;
    int Margin = 5;

    // The largest scale at which every glass region fits into Size with the
    // margin on all sides; 0 for a model without an extent.
    static ClassicRegionPicture Fitting(const TLineModel &Model, QSize Size, int Margin = 5);

    // Draws the outlines and numbers onto Picture; without a scale nothing.
    void Draw(QImage &Picture, const TLineModel &Model) const;
    // The first glass region whose outline holds Pixel; 0 when none does.
    int RegionAt(const TLineModel &Model, QPoint Pixel) const;
};

struct ClassicOpenings;

// The openings the accessory dialog offers for a classic construction: the
// glass regions numbered on a picture of Size, picked by a point.
ClassicOpenings ClassicOpeningsOf(const TLineModel &Model, QSize Size);
