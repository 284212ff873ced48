/*
 * Scales the classic regions to a given picture size, draws them numbered and turns a pixel back
 * into a region number. Fitting sets the scale that Draw and RegionAt share, so a pick matches
 * what was painted. ClassicOpeningsOf bundles the picture, the numbers and the pick function for a
 * caller.
 */
#include "pricing/classic/region_picture.h"

#include "model/line_model/line_model.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/classic/region_marking.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

ClassicRegionPicture ClassicRegionPicture::Fitting(const TLineModel &Model, QSize Size, int Margin)
{
    double right = 0;
    double bottom = 0;
    for (int region = 1; region <= Model.CConturS(); ++region) {
        // A region without bounds adds nothing. Only the maxima count, since drawing starts at the
        // model's origin, not at the smallest coordinate.
        if (const std::optional<LineBox> box = VertexBounds(Model.Regions(region), 1, false)) {
            right = std::max(right, box->MaxX);
            bottom = std::max(bottom, box->MaxY);
        }
    }
    ClassicRegionPicture picture;
    picture.Margin = Margin;
    const double width = Size.width() - 2 * Margin;
    const double height = Size.height() - 2 * Margin;
    // The tighter direction decides: a 310×110 picture with margin 5 leaves 300×100, so an extent
    // of 600×400 gives min(0.5, 0.25) = 0.25. Otherwise Scale stays 0, which Draw and RegionAt
    // treat as no picture.
    if (right > 0 && bottom > 0 && width > 0 && height > 0)
        picture.Scale = std::min(width / right, height / bottom);
    return picture;
}

void ClassicRegionPicture::Draw(QImage &Picture, const TLineModel &Model) const
{
    if (Scale <= 0 || Picture.isNull())
        return;
    QPainter painter(&Picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.translate(Margin, Margin);
    for (int region = 1; region <= Model.CConturS(); ++region) {
        if (!Model.PaneActive(region))
            continue;
        const QPolygon outline = RegionPolygon(Model.Regions(region), Scale);
        if (outline.isEmpty())
            continue;
        painter.drawPolygon(outline);
        painter.drawText(outline.boundingRect(), Qt::AlignCenter, QString::number(region));
    }
}

int ClassicRegionPicture::RegionAt(const TLineModel &Model, QPoint Pixel) const
{
    if (Scale <= 0)
        return 0;
    // Takes back the shift that Draw applies with translate.
    const QPoint point = Pixel - QPoint(Margin, Margin);
    for (int region = 1; region <= Model.CConturS(); ++region) {
        if (Model.PaneActive(region) && RegionPolygon(Model.Regions(region), Scale).containsPoint(point, Qt::WindingFill))
            return region;
    }
    return 0;
}

ClassicOpenings ClassicOpeningsOf(const TLineModel &Model, QSize Size)
{
    ClassicOpenings openings;
    const ClassicRegionPicture picture = ClassicRegionPicture::Fitting(Model, Size);
    openings.Picture = QImage(Size, QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels, so the background must be filled before drawing.
    openings.Picture.fill(Qt::white);
    picture.Draw(openings.Picture, Model);
    for (int region = 1; region <= Model.CConturS(); ++region)
        if (Model.PaneActive(region))
            openings.Numbers << QString::number(region);
    // The picture is copied into the function but the model is held by reference, so Model must
    // outlive the returned openings.
    openings.RegionsAt = [&Model, picture](QPointF Point) {
        const int region = picture.RegionAt(Model, Point.toPoint());
        return region > 0 ? QStringList{QString::number(region)} : QStringList();
    };
    return openings;
}
