/*
 * Computes the size, caption, areas, perimeter and sash count of a construction and stores them in
 * the model. Regions from CConturR() up to 0 are the contours, which give size, total area and
 * perimeter; regions 1 to CContur() are the openings, which give the sash and non-rectangular
 * figures. UpdateConstrGabarits runs all of these steps.
 */
#include "model/line_model/constr_areas.h"

#include "foundation/lang/translation.h"
#include "model/geometry/contur_geometry.h"
#include "model/line_model/line_model.h"

namespace {

constexpr double MillimetresPerMetre = 1000;

// The region as the contour kernel takes it; the closing repeat adds an
// edge of no length.
ConturPoints RegionContur(const RegionVertices &Vertices)
{
    ConturPoints points;
    points.reserve(Vertices.size());
    for (const RegionVertex &v : Vertices)
        points.push_back({v.X, v.Y, v.R});
    return points;
}

// The list is indexed by the opening number itself, and CalcConstrAreas counts from 1, so it does
// not read element 0.
bool PaneIsRectangle(const ConstrAreaInputs &Inputs, int Opening)
{
    return std::size_t(Opening) >= Inputs.PaneIsRectangle.size() || Inputs.PaneIsRectangle[std::size_t(Opening)];
}

// The fictitious-construction rule of the calculation.
bool FictitiousConstruction(const ConstrAreaInputs &Inputs)
{
    // FR alone is not enough: at FConstrR = 0 it also needs FST, at 1 it does not, and from 2 on
    // the rule is off.
    return Inputs.FR && (Inputs.FST || Inputs.FConstrR != 0) && Inputs.FConstrR < 2;
}

} // namespace

void UpdateConstrGabarits(TLineModel &Model, const ConstrAreaInputs &Inputs)
{
    ConstrFigures &figures = Model.Figures();
    figures.SizeCaption = TranslateText(QStringLiteral("{непр.}"));
    figures.DesignerLabel.clear();
    std::optional<LineBox> box;
    for (int i = Model.CConturR(); i <= 0; ++i) {
        const auto bounds = Model.GetRegionBounds(i);
        if (!bounds)
            continue;
        if (!box) {
            box = bounds;
            continue;
        }
        box->MinX = std::min(box->MinX, bounds->MinX);
        box->MinY = std::min(box->MinY, bounds->MinY);
        box->MaxX = std::max(box->MaxX, bounds->MaxX);
        box->MaxY = std::max(box->MaxY, bounds->MaxY);
    }
    // Must come before the caption, which reads XG and YG back from the model.
    Model.SetXG(box ? box->MaxX - box->MinX : 0);
    Model.SetYG(box ? box->MaxY - box->MinY : 0);
    if (box)
        figures.SizeCaption = QString::number(Model.XG(), 'f', 0) + QLatin1Char('x') + QString::number(Model.YG(), 'f', 0);
    figures.TotalArea = SumRegionAreas(Model, Inputs);
    figures.TotalPerimeter = CalcConstrPerimeter(Model);
    CalcConstrAreas(Model, Inputs);
}

void CalcConstrAreas(TLineModel &Model, const ConstrAreaInputs &Inputs)
{
    ConstrFigures &figures = Model.Figures();
    figures.SashArea = 0;
    figures.NonRectArea = 0;
    figures.NonRectSashArea = 0;
    figures.SashCount = 0;
    for (int i = 1; i <= Model.CContur(); ++i) {
        const bool sash = Model.SashCodeByNOS(i) != TLineModel::FixedGlazingCode;
        const bool rectangular = PaneIsRectangle(Inputs, i);
        // Such an opening adds to none of the figures. A non-rectangular sash, in contrast, adds
        // its area to all three sums.
        if (!sash && rectangular)
            continue;
        const double area = GetRegionArea(Model, i, false);
        if (sash) {
            ++figures.SashCount;
            figures.SashArea += area;
            if (!rectangular)
                figures.NonRectSashArea += area;
        }
        if (!rectangular)
            figures.NonRectArea += area;
    }
}

double GetRegionArea(const TLineModel &Model, int Region, bool BoundingBox)
{
    const RegionVertices &vertices = Model.Regions(Region);
    const double scale = Model.DrawScale();
    // An area grows with the square of the scale, so DrawScale = 2 means a factor of 4. The box
    // branch hands the scale to VertexBounds instead and only converts units: 1500 by 1000 gives
    // 1.5.
    if (!BoundingBox)
        return ConturArea(RegionContur(vertices), false) * scale * scale;
    const auto box = VertexBounds(vertices, scale, false);
    if (!box)
        return 0;
    return (box->MaxX - box->MinX) * (box->MaxY - box->MinY) / MillimetresPerMetre / MillimetresPerMetre;
}

double SumRegionAreas(const TLineModel &Model, const ConstrAreaInputs &Inputs)
{
    if (!Inputs.PanelExists || FictitiousConstruction(Inputs))
        return 0;
    double area = 0;
    // With SquareGabaritArea each contour counts by its own box, not by the overall one.
    for (int i = Model.CConturR(); i <= 0; ++i)
        area += GetRegionArea(Model, i, Inputs.SquareGabaritArea);
    return area;
}

// A length takes the scale once. Neither the panel nor the fictitious rule is consulted, so the
// perimeter can be above 0 while the total area is 0.
double CalcConstrPerimeter(const TLineModel &Model)
{
    double length = 0;
    for (int i = Model.CConturR(); i <= 0; ++i)
        length += ConturPerimeter(RegionContur(Model.Regions(i)));
    return length * Model.DrawScale() / MillimetresPerMetre;
}
