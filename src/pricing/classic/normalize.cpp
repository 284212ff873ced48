/*
 * Checks that the marked regions of a classic model stand in one gapless row or column, then runs
 * a quiet recalculation. Outlines become boxes through RegionBoxOf, ArrangeRegionBoxes classifies
 * the boxes, and the panel methods feed both from RegionSelected and FCalc.LineModel. Refusals
 * travel as exceptions, so regions that do not fit stop the command before the recalculation
 * starts. The split command in rasb.cpp enters at CheckAndCalcMarkedRegions with its own size
 * limit.
 */
#include "pricing/classic/normalize.h"

#include "calc/matlist/form4.h"
#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "model/geometry/segment_geometry.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// The largest difference of widths or heights the equalizing accepts, in
// real units.
constexpr int EqualizeDelta = 10000;

constexpr int MaxEqualizedRegions = 100;

// Axis is a member pointer, so X and Y share one bounds check.
double VertexCoordinate(int Region, const RegionVertices &Vertices, std::size_t Index, double RegionVertex::*Axis)
{
    if (Index >= Vertices.size())
        throw ERangeError(QStringLiteral("{Область %d: нет вершины %d}"),
                          {QString::number(Region), QString::number(Index)});
    return Vertices[Index].*Axis;
}

// Low and high of one axis from the first vertices.
std::pair<double, double> AxisRange(int Region, const RegionVertices &Vertices, double RegionVertex::*Axis)
{
    const double first = VertexCoordinate(Region, Vertices, 0, Axis);
    double second = VertexCoordinate(Region, Vertices, 1, Axis);
    // For corners (0,0), (600,0), (600,900), X is settled by vertices 0 and 1, while Y repeats 0
    // at vertex 1 and takes 900 from vertex 2.
    if (second == first)
        second = VertexCoordinate(Region, Vertices, 2, Axis);
    // minmax returns references to the two locals; the conversion to a pair of double copies the
    // values before the locals go out of scope.
    return std::minmax(first, second);
}

// b lies beside a in one row: same top and bottom, touching at a side.
bool SideBySide(const RegionBox &A, const RegionBox &B)
{
    return SameCoord(A.Y1, B.Y1) && SameCoord(A.Y2, B.Y2) && (SameCoord(A.X2, B.X1) || SameCoord(A.X1, B.X2));
}

// b lies on or under a in one column: same left and right, touching at an end.
bool OneAboveOther(const RegionBox &A, const RegionBox &B)
{
    return SameCoord(A.X1, B.X1) && SameCoord(A.X2, B.X2) && (SameCoord(A.Y2, B.Y1) || SameCoord(A.Y1, B.Y2));
}

void Widen(RegionBox &Box, const RegionBox &By)
{
    Box.X1 = std::min(Box.X1, By.X1);
    Box.Y1 = std::min(Box.Y1, By.Y1);
    Box.X2 = std::max(Box.X2, By.X2);
    Box.Y2 = std::max(Box.Y2, By.Y2);
}

// Whether the boxes grow into one block from the first: the hull of all of
// them must equal the block grown from box 1 through its neighbours.
bool FormOneBlock(const std::vector<RegionBox> &Boxes)
{
    RegionBox hull = Boxes.front();
    RegionBox block = Boxes.front();
    // One pass can miss a box listed before its neighbour: in the order left, right, middle, the
    // right box joins only in the second round. As many rounds as boxes are enough for any order.
    for (std::size_t round = 0; round < Boxes.size(); ++round) {
        for (const RegionBox &box : Boxes) {
            Widen(hull, box);
            if (SideBySide(box, block) || OneAboveOther(box, block))
                Widen(block, box);
        }
    }
    // A 2×2 grid fails here: the first box takes in one neighbour, and then no single remaining
    // box matches a full side of the doubled block.
    return hull == block;
}

} // namespace

RegionBox RegionBoxOf(int Region, const RegionVertices &Vertices)
{
    const auto [x1, x2] = AxisRange(Region, Vertices, &RegionVertex::X);
    const auto [y1, y2] = AxisRange(Region, Vertices, &RegionVertex::Y);
    return {x1, y1, x2, y2};
}

RegionArrangement ArrangeRegionBoxes(const std::vector<RegionBox> &Boxes, double Allowed)
{
    RegionArrangement arrangement;
    if (!Boxes.empty()) {
        bool heightMismatch = false;
        bool widthMismatch = false;
        for (const RegionBox &a : Boxes) {
            for (const RegionBox &b : Boxes) {
                if (OneAboveOther(a, b)) {
                    if (std::abs((a.Y2 - a.Y1) - (b.Y2 - b.Y1)) > Allowed)
                        heightMismatch = true;
                    else
                        arrangement.Column = true;
                }
                if (SideBySide(a, b)) {
                    // With Allowed at 200, widths 600 and 900 differ by 300, and one such pair
                    // voids the whole arrangement below.
                    if (std::abs((a.X2 - a.X1) - (b.X2 - b.X1)) > Allowed)
                        widthMismatch = true;
                    else
                        arrangement.Row = true;
                }
            }
        }
        if (!FormOneBlock(Boxes) || heightMismatch || widthMismatch)
            arrangement = {};
        // A single box has no neighbour to set a flag in the loops, so it is classed here, after
        // the reset that would otherwise clear it.
        if (Boxes.size() == 1)
            arrangement.Row = true;
    }
    // Equal flags cover an empty list and a voided arrangement (both false) as well as boxes that
    // adjoin in both directions (both true).
    if (arrangement.Row == arrangement.Column)
        throw Exception(QStringLiteral("{Невозможно произвести операцию}!"));
    return arrangement;
}

void CheckEqualizedRegionCount(int RegionCount)
{
    if (RegionCount > MaxEqualizedRegions)
        RaiseTableIndexError("RegionSelected", MaxEqualizedRegions + 1);
}

void PricingPanel::CheckSTVForNormalize(int delta, bool &Row, bool &Column)
{
    const TLineModel &model = FCalc.LineModel;
    std::vector<RegionBox> boxes;
    for (int region : MarkedRegions(RegionSelected, model.CConturS()))
        boxes.push_back(RegionBoxOf(region, model.Regions(region)));
    // The limit comes in real units while the boxes are in model units: at a DrawScale of 10, a
    // delta of 10000 allows 1000.
    const RegionArrangement arrangement = ArrangeRegionBoxes(boxes, delta / model.DrawScale());
    Row = arrangement.Row;
    Column = arrangement.Column;
}

void PricingPanel::RunQuietCalc()
{
    FCalc.QuietCalc = true;
    FCalc.CalcValid = false;
    // The guard also runs when the action or the form raises, so the quiet flag cannot outlive
    // this call. Clearing CalcValid again keeps the quiet result from counting as a valid
    // calculation.
    const auto restore = qScopeGuard([this] {
        FCalc.QuietCalc = false;
        FCalc.CalcValid = false;
    });
    Action(QStringLiteral("Apply")).Execute();
    Form4().FormActivate();
}

void PricingPanel::CheckAndCalcMarkedRegions(int delta)
{
    bool row = false;
    bool column = false;
    // This comes first because it raises on an unsuitable selection, while nothing has been
    // recalculated yet.
    CheckSTVForNormalize(delta, row, column);
    CheckEqualizedRegionCount(FCalc.LineModel.CConturS());
    RunQuietCalc();
}

void PricingPanel::NormalizeExecute(PanelControl *)
{
    Action(QStringLiteral("Apply")).Execute();
    // The marks are counted after Apply, against the region count the model has by then; fewer
    // than two leave nothing to equalize.
    if (MarkedRegions(RegionSelected, FCalc.LineModel.CConturS()).size() < 2) {
        MessageDlg(TranslateText(QStringLiteral("{Не выбраны створки}!")), TMsgDlgType::mtError, mbOK);
        return;
    }
    CheckAndCalcMarkedRegions(EqualizeDelta);
}
