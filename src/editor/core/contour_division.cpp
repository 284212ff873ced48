/*
 * Works on the contours ticked on the image's current level in two ways: it evens out their sizes
 * by moving the lines between them, or it cuts them up with new lines. Both start from
 * SelectedConturs, measure bounding boxes and decide whether the selection is a row or a column
 * before they write to the level. Refusals therefore come before SaveToHistory, so a refused call
 * leaves neither a change nor an undo entry. The lines are only data in the level's item, so the
 * shared image is told to rebuild and redraw after they are written.
 */
#include "editor/core/contour_division.h"

#include "editor/core/editor_prompts.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const ModelName Query("Query");
const ModelName DimConturs("DimConturs");
const ModelName Index("Index");
const ModelName IIndex("IIndex");
const ModelName PW("PW");
const ModelName PH("PH");
const ModelName TORC("TORC");

// An axis-parallel box with Y growing upwards, so MinY is the bottom. Grown moves every side out
// by D: 0..100 grown by 10 becomes -10..110, so the width rises by 20.
struct Bounds {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;

    double Width() const { return MaxX - MinX; }
    double Height() const { return MaxY - MinY; }
    double MidX() const { return (MinX + MaxX) / 2; }
    double MidY() const { return (MinY + MaxY) / 2; }
    Bounds Grown(double D) const { return {MinX - D, MinY - D, MaxX + D, MaxY + D}; }
};

Bounds BoundsOf(const TXMLItem *Contur)
{
    Bounds b;
    GetConturBounds(Contur, b.MinX, b.MinY, b.MaxX, b.MaxY, false);
    return b;
}

// Whether the contour has a straight bottom edge (running left, level to
// within 0.00001).
bool HasBottomEdge(const TXMLItem *Contur)
{
    // CyclicSubItem closes the outline, so the edge from the last point back to the first is
    // tested too. An edge from (100, 0) to (0, 0) counts as a bottom; one from (0, 50) to (100,
    // 50) runs right and does not.
    for (int i = 0; i < Contur->Count(); ++i) {
        const TXMLItem *a = Contur->SubItems(i);
        const TXMLItem *b = CyclicSubItem(Contur, i + 1);
        if (std::abs(Num(a, mn::Y) - Num(b, mn::Y)) <= 0.00001 && Num(b, mn::X) < Num(a, mn::X))
            return true;
    }
    return false;
}

TXMLItem *AppendLine(TXMLItem *Lines, double XN, double YN, double XK, double YK, double W, double H)
{
    TXMLItem *line = Lines->New(QStringLiteral("Item"));
    // The ends stand for the drawn points until the level's lines are laid
    // out, so that a refresh before that keeps the points.
    SetNum(line, mn::X1, XN);
    SetNum(line, mn::Y1, YN);
    SetNum(line, mn::X2, XK);
    SetNum(line, mn::Y2, YK);
    SetNum(line, mn::XN, XN);
    SetNum(line, mn::YN, YN);
    SetNum(line, mn::XK, XK);
    SetNum(line, mn::YK, YK);
    // The size of the contour's own box, without the growth that the grid adds for its material.
    SetNum(line, PW, W);
    SetNum(line, PH, H);
    return line;
}

} // namespace

std::vector<int> ContourDivision::SelectedConturs() const
{
    std::vector<int> selected;
    const TXMLItem *level = FImage.LevelItem(FImage.Level());
    const TXMLItem *conturs = FindItem(level, mn::Conturs);
    const TXMLItem *select = FindItem(level, mn::ContursSelect);
    // The flags are named C0, C1 and so on by position in Conturs, so the result comes out in
    // ascending order. Without either list it is empty, which is why callers may use Conturs
    // unchecked once the selection is known not to be empty.
    for (int u = 0; conturs && select && u < conturs->Count(); ++u) {
        if (Bool(select, ModelName(QLatin1Char('C') + QString::number(u))))
            selected.push_back(u);
    }
    return selected;
}

const TXMLItem *ContourDivision::LineConfigs() const
{
    const TXMLItem *config = FindItem(FImage.Root(), mn::Config);
    return config ? FindItem(config, QLatin1Char('L') + QString::number(FImage.Level())) : nullptr;
}

void ContourDivision::AlignConturs(const TXMLItem *SizeConturs)
{
    const auto refuse = [] { throw Exception(QStringLiteral("{Невозможно уровнять выделенные контуры}!")); };
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    const std::vector<int> selected = SelectedConturs();
    if (selected.empty())
        refuse();
    const TXMLItem *conturs = FindItem(level, mn::Conturs);

    // Each selected contour measured by the last size contour that holds
    // it, or by the one that held the contour before it.
    struct Measure {
        int Index = 0;
        int IIndex = 0;
        double X = 0;
        double Y = 0;
        Bounds Size;
    };
    std::vector<Measure> measures;
    bool row = true;
    bool column = true;
    double sumW = 0;
    double sumH = 0;
    int j = -1;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const int u = selected[k];
        for (int i = 0; SizeConturs && i < SizeConturs->Count(); ++i) {
            if (ConturInConturByPoint(conturs->SubItems(u), SizeConturs->SubItems(i)))
                j = i;
        }
        if (j < 0)
            refuse();
        const TXMLItem *size = SizeConturs->SubItems(j);
        Measure m{u, j, 0, 0, BoundsOf(size)};
        GetConturInnerPoint(size, 10, false, m.X, m.Y);
        sumW += m.Size.Width();
        sumH += m.Size.Height();
        // Only contours later in the list are compared. One that starts right of this size rules
        // out a column, one that ends below it rules out a row; so equally high neighbours listed
        // from left to right leave only the row standing.
        for (std::size_t l = k + 1; l < selected.size(); ++l) {
            const Bounds other = BoundsOf(conturs->SubItems(selected[l]));
            if (other.MinX > m.Size.MaxX)
                column = false;
            if (other.MaxY < m.Size.MinY)
                row = false;
        }
        measures.push_back(m);
    }
    const int n = int(measures.size());
    // A single contour trips neither test and is taken as a row; it has no neighbour, so no line
    // moves and the levels are only rebuilt. With more contours, equal flags mean that both tests
    // fired or neither did, and no direction can be chosen.
    if (n == 1 && row)
        column = false;
    if (row == column)
        refuse();

    FImage.SaveToHistory();
    // Lists left by an earlier call must go first, or their entries would join the pairs formed
    // below.
    level->Delete(QStringLiteral("Query"));
    level->Delete(QStringLiteral("DimConturs"));
    TXMLItem *query = Item(level, Query);
    TXMLItem *dims = Item(level, DimConturs);
    for (const Measure &m : measures) {
        TXMLItem *entry = query->New(QStringLiteral("Item"));
        SetInt(entry, Index, m.Index);
        SetInt(entry, IIndex, m.IIndex);
        SetNum(entry, mn::X, m.X);
        SetNum(entry, mn::Y, m.Y);
        TXMLItem *dim = dims->New(QString::number(m.Index));
        SetNum(dim, mn::X, m.Size.Width());
        SetNum(dim, mn::Y, m.Size.Height());
    }
    // The pair loop relies on this order: entries next to each other must be neighbours in space.
    query->Sort(row ? QStringLiteral("X:N") : QStringLiteral("Y:N"));

    // Between each two neighbours, the first line of each level up to this
    // one that stands between them takes up the difference to the mean.
    const double target = row ? sumW / n : sumH / n;
    const ModelName &dimKey = row ? mn::X : mn::Y;
    const ModelName &from = row ? mn::XN : mn::YN;
    const ModelName &to = row ? mn::XK : mn::YK;
    // The difference is carried from pair to pair through DimConturs. Widths 500, 700 and 900 have
    // the mean 700: the first line moves by 200, leaving 700, 500, 900, and the second by 700 -
    // 500 = 200, leaving 700, 700, 700.
    for (int k = 0; k + 1 < query->Count(); ++k) {
        TXMLItem *dimU = Item(dims, QString::number(Int(query->SubItems(k), Index)));
        TXMLItem *dimS = Item(dims, QString::number(Int(query->SubItems(k + 1), Index)));
        const Bounds u = BoundsOf(conturs->SubItems(Int(query->SubItems(k), Index)));
        const Bounds s = BoundsOf(conturs->SubItems(Int(query->SubItems(k + 1), Index)));
        // Across the gap between the two in a row; in a column from the
        // bottom of the lower one to the top of the upper one.
        const SegmentEnds probe = row ? SegmentEnds{u.MaxX, u.MidY(), s.MinX, s.MidY(), 0}
                                      : SegmentEnds{u.MidX(), u.MinY, s.MidX(), s.MaxY, 0};
        for (int l = 0; l <= FImage.Level(); ++l) {
            TXMLItem *lines = FindItem(FImage.LevelItem(l), mn::Lines);
            for (int i = 0; lines && i < lines->Count(); ++i) {
                TXMLItem *line = lines->SubItems(i);
                const SegmentEnds e = ReadSegmentEnds(line);
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // Both segments count only between their own ends, so a line that would meet the
                // probe only when extended is passed over.
                if (!SegmentsIntersection(e.X1, e.Y1, e.X2, e.Y2, e.R, probe.X1, probe.Y1, probe.X2,
                                          probe.Y2, 0, true, true, x1, y1, x2, y2))
                    continue;
                // Shifts are whole numbers, and the remainder ends up in the last contour: 100,
                // 100, 102 become 101, 101, 100. Once a line has taken the shift, dimU is within
                // half a unit of the mean, so a crossing line on a later level gets a shift of 0.
                const double d = std::nearbyint(target - Num(dimU, dimKey));
                SetNum(line, from, Num(line, from) + d);
                SetNum(line, to, Num(line, to) + d);
                SetNum(dimU, dimKey, Num(dimU, dimKey) + d);
                SetNum(dimS, dimKey, Num(dimS, dimKey) - d);
                break;
            }
        }
    }

    FImage.LevelItem(0)->Delete(QStringLiteral("DimConturs"));
    // The starting level is kept aside because SetLevel changes the current one; counting up from
    // 0 ends on the level where the call began.
    const int current = FImage.Level();
    for (int l = 0; l <= current; ++l)
        FImage.SetLevel(l);
    FImage.UpdateDrawing(true);
}

void ContourDivision::AutoDivConturs()
{
    DivParamsPrompt *prompt = CurrentDivParamsPrompt();
    if (!prompt)
        return;
    DivParams params;
    const TXMLItem *list = LineConfigs();
    for (int i = 0; list && i < list->Count(); ++i)
        params.Materials.append(list->SubItems(i)->Name());
    // QStringList::value accepts an empty list, so the prompt can also be shown for a level
    // without line configurations.
    params.Material = params.Materials.value(0);
    if (prompt->Ask(params))
        AutoDivContursOk(1, params);
}

void ContourDivision::AutoDivContursOk(int ModalResult, const DivParams &Params)
{
    if (ModalResult != 1)
        return;
    const std::vector<int> selected = SelectedConturs();
    if (selected.empty())
        return;
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    const TXMLItem *conturs = FindItem(level, mn::Conturs);

    // The common box: the largest extent of the contours, or their overlap.
    std::vector<Bounds> boxes;
    for (const int u : selected)
        boxes.push_back(BoundsOf(conturs->SubItems(u)));
    Bounds common = boxes.front();
    // The overlap can come out inverted: X ranges 0..100 and 120..200 give 120..100. In a row that
    // range is not used, because the grid takes only heights from the common box; in a column it
    // takes only widths.
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        const Bounds &b = boxes[k];
        if (Params.RBMax)
            common = {std::min(common.MinX, b.MinX), std::min(common.MinY, b.MinY),
                      std::max(common.MaxX, b.MaxX), std::max(common.MaxY, b.MaxY)};
        else
            common = {std::max(common.MinX, b.MinX), std::max(common.MinY, b.MinY),
                      std::min(common.MaxX, b.MaxX), std::min(common.MaxY, b.MaxY)};
    }

    // Side by side (a row) or one above another (a column).
    bool row = true;
    bool column = true;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const Bounds &u = boxes[k];
        for (std::size_t l = k + 1; l < selected.size(); ++l) {
            double x = 0, y = 0;
            GetConturInnerPoint(conturs->SubItems(selected[l]), 5, false, x, y);
            // An inner point within this box's heights speaks against a column, one within its
            // widths against a row. Diagonal neighbours trip neither test and three contours in an
            // L can trip both; either way the flags end up equal and a grid is refused.
            if (u.MinY < y && y < u.MaxY)
                column = false;
            if (u.MinX < x && x < u.MaxX)
                row = false;
        }
    }
    if (selected.size() == 1 && row)
        column = false;
    if (Params.QL <= 0 && row == column)
        throw Exception(QStringLiteral("{Невозможно разбить выделенные контуры}!"));

    FImage.SaveToHistory();
    TXMLItem *lines = Item(level, mn::Lines);
    FImage.SetDefLineName(Params.Material);
    if (Params.QL > 0) {
        // Rays fanning out from the middle of the box's bottom at equal angles.
        for (std::size_t k = 0; k < selected.size(); ++k) {
            if (!HasBottomEdge(conturs->SubItems(selected[k])))
                continue;
            const Bounds &b = boxes[k];
            // QL rays split the half circle into QL + 1 equal angles: 3 rays stand at 45, 90 and
            // 135 degrees.
            for (int i = 1; i <= Params.QL; ++i) {
                const double a = i * std::numbers::pi / (Params.QL + 1);
                AppendLine(lines, b.MidX(), b.MinY, b.MidX() + 10 * std::cos(a), b.MinY + 10 * std::sin(a),
                           b.Width(), b.Height());
            }
        }
    } else {
        const TXMLItem *list = LineConfigs();
        const TXMLItem *material = list ? FindItem(list, Params.Material) : nullptr;
        // Every side of the boxes moves out by this amount before the division, so the equal steps
        // are measured between the moved sides. Without a matching configuration the boxes stay as
        // they are.
        const double grow = material ? Num(material, mn::WR) - Num(material, TORC) : 0.0;
        const Bounds wide = common.Grown(grow);
        for (const Bounds &b : boxes) {
            const Bounds own = b.Grown(grow);
            // In a row every contour is cut across its own width and all at
            // the same heights; in a column the other way round.
            const Bounds &across = row ? own : wide;
            const Bounds &along = row ? wide : own;
            const auto add = [&](double XN, double YN, double XK, double YK) {
                SetNum(AppendLine(lines, XN, YN, XK, YK, b.Width(), b.Height()), mn::R, 0);
            };
            // QV lines make QV + 1 equal parts: across a width of 900, 2 lines stand 300 and 600
            // from the left side.
            for (int m = 1; m <= Params.QV; ++m) {
                const double x = across.MinX + across.Width() * m / (Params.QV + 1);
                add(x, along.MidY(), x, along.MidY() + 1);
            }
            // Each strip between the vertical lines gets its own horizontal lines.
            for (int strip = 1; strip <= Params.QV + 1; ++strip) {
                // Dividing by QV + 2 puts exactly one point inside each strip. For a width of 900
                // and QV 2 the points are 225, 450 and 675, in the strips 0..300, 300..600 and
                // 600..900; with QV 0 the only point is the middle.
                const double x = across.MinX + across.Width() * strip / (Params.QV + 2);
                for (int p = 1; p <= Params.QH; ++p) {
                    const double y = along.MinY + along.Height() * p / (Params.QH + 1);
                    add(x, y, x + 1, y);
                }
            }
        }
        // Only the grid clears the selection; after rays the contours stay selected.
        level->Delete(QStringLiteral("ContursSelect"));
    }

    FImage.UpdateDrawing(true);
    // Covers every line of the level, including those it held before this call.
    for (int i = 0; i < lines->Count(); ++i)
        FImage.UpdateLineXYbyCoors(i, -1);
}
