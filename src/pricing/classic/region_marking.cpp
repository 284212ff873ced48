/*
 * Keeps the user's region marks and draws the classic previews that show them. A double click
 * flips marks in RegionSelected, which the equalizing and splitting commands later read through
 * MarkedRegions. Outlines and bar lines go through the same rounding, so they meet on the same
 * pixels.
 */
#include "pricing/classic/region_marking.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_state.h"
#include "pricing/pricing_panel.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Where the previews draw a model coordinate: halves round to even.
int PreviewPixel(double Coordinate, double Scale)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(Coordinate * Scale));
}

// The previews leave this margin on the left and on top.
constexpr int PreviewMargin = 5;

} // namespace

QList<int> MarkedRegions(const RegionSelection &Marks, int Count)
{
    QList<int> marked;
    for (int region = 1; region <= Count; ++region) {
        if (Marks[region] != 0)
            marked << region;
    }
    return marked;
}

QPolygon RegionPolygon(const RegionVertices &Vertices, double Scale)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(Vertices.size()));
    for (const RegionVertex &vertex : Vertices)
        polygon << QPoint(PreviewPixel(vertex.X, Scale), PreviewPixel(vertex.Y, Scale));
    return polygon;
}

void MarkRegionsAt(RegionSelection &Marks, const TLineModel &Model, double Scale, QPoint Click)
{
    const QPoint point = Click + QPoint(PreviewMargin, PreviewMargin);
    for (int region = 1; region <= Model.CConturS(); ++region) {
        // Regions without an active pane cannot be marked by a click.
        if (!Model.PaneActive(region))
            continue;
        if (!RegionPolygon(Model.Regions(region), Scale).containsPoint(point, Qt::WindingFill))
            continue;
        // The loop goes on after a hit, so where outlines overlap each rectangular region under
        // the point flips.
        if (Model.IsRegionRectangular(region))
            Marks[region] = Marks[region] != 0 ? 0 : 1;
    }
}

void DrawGlazingBarLines(QImage &Picture, const TLineModel &Model, double Scale)
{
    // QPainter cannot paint on a null image, so a preview not yet created is skipped.
    if (Picture.isNull())
        return;
    QPainter painter(&Picture);
    painter.setPen(QPen(Qt::black, 1));
    const auto at = [Scale](double X, double Y) {
        return QPoint(PreviewPixel(X, Scale) + PreviewMargin, PreviewPixel(Y, Scale) + PreviewMargin);
    };
    // Bar lines are numbered from 1, so a count of 0 draws nothing.
    for (int index = Model.LinedCount(); index >= 1; --index) {
        const GlazingBarLine &bar = Model.LINED(index);
        painter.drawLine(at(bar.x1, bar.y1), at(bar.x2, bar.y2));
    }
}

void PricingPanel::ClearRegionSelected()
{
    // Only the model's current regions are cleared; marks at higher indices stay as they were.
    for (int region = 1; region <= FCalc.LineModel.CConturS(); ++region)
        RegionSelected[region] = 0;
}

void PricingPanel::Image1MouseDown(int Image, bool DoubleClick, int X, int Y)
{
    const TLineModel &model = FCalc.LineModel;
    // A single click changes no mark and only redraws.
    if (DoubleClick)
        MarkRegionsAt(RegionSelected, model, ClassicDrawingScale, QPoint(X, Y));
    FCalc.Designer().RisovSost(Images.at(std::size_t(Image)), model.CConturS(),
                               MarkedRegions(RegionSelected, model.CConturS()));
    // The bars are drawn after the designer's redraw, and on Images[4] whichever preview was
    // clicked.
    DrawGlazingBarLines(Images[4], model, ClassicDrawingScale);
}
