/*
 * Supplies the classic pages with the outer edges and extents of a construction and with the
 * conversion from model to picture points. Contour regions are numbered from CConturR() up to 0,
 * hence the loops over non-positive numbers.
 */
#include "pricing/classic/classic_edges.h"

#include "model/line_model/line_model.h"

#include <QImage>

#include <algorithm>
#include <cmath>

double OuterEdge::Length() const
{
    return std::hypot(P1.X - P2.X, P1.Y - P2.Y);
}

std::vector<OuterEdge> OuterEdges(const TLineModel &Model)
{
    std::vector<OuterEdge> edges;
    for (int r = Model.CConturR(); r <= 0; ++r) {
        const RegionVertices &v = Model.Regions(r);
        // Written as k + 1 < size because size - 1 would wrap on an empty region. No edge is added
        // from the last vertex back to the first: five vertices give four edges.
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
            edges.push_back({r, {v[k].X, v[k].Y}, {v[k + 1].X, v[k + 1].Y}});
    }
    return edges;
}

ContourExtents ContourExtentsOf(const TLineModel &Model)
{
    ContourExtents extents;
    const double factor = Model.DrawScale();
    for (int r = Model.CConturR(); r <= 0; ++r) {
        if (const std::optional<LineBox> box = Model.GetRegionBounds(r)) {
            extents.Right = std::max(extents.Right, box->MaxX / factor);
            extents.Bottom = std::max(extents.Bottom, box->MaxY / factor);
        }
    }
    return extents;
}

QPoint PicturePoint(LinePoint P, double Scale, int Margin)
{
    // X = 106 at scale 0.25 with margin 5 gives 26.5, rounded to 26, so 31.
    return {int(std::nearbyint(P.X * Scale)) + Margin, int(std::nearbyint(P.Y * Scale)) + Margin};
}

void EnsurePicture(QImage &Picture, const QSize &Size)
{
    if (!Picture.isNull())
        return;
    Picture = QImage(Size, QImage::Format_RGB32);
    Picture.fill(Qt::white);
}
