/*
 * Shifts or scales coordinates along one axis in place, in the different lists where the model
 * keeps them. An edit is expressed as a map from an old coordinate to a new one, and
 * MoveCoordinates applies that map to the two data sets, the line records, the glazing-bar lines
 * and last the region vertices. The resizes first copy the old vertex coordinates into a
 * CoordinateTable, so scaling starts from values the move cannot disturb. The point moves work out
 * their targets first and then issue two plain moves per point. Small queries on sashes, lengths
 * and line extents follow.
 */
#include "model/line_model/line_model_edits.h"

#include "foundation/dataset/data_set_helpers.h"
#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// NOR of the whole construction for the coordinate moves and for the point moves.
constexpr int WholeConstruction = 1;
constexpr int WholeForPointMoves = -1;

enum class Axis { X, Y };

// The new value of a coordinate, or nothing to leave it as it is.
using CoordinateMap = std::function<std::optional<double>(double)>;

// Runs Work on every record with the data set's controls off, and goes back
// to the record that was current.
void ForEachRecord(DataSet &DS, const std::function<void()> &Work)
{
    if (!DS.Active())
        return;
    DS.DisableControls();
    // Created right after the controls go off, so that leaving the function early, for instance by
    // an exception from Work, still turns them on again.
    const EnableControlsOnExit enable(DS);
    const Bookmark current = DS.GetBookmark();
    for (DS.First(); !DS.Eof(); DS.Next())
        Work();
    // Work may post edits, so the bookmark is tested before it is used; if it no longer holds, the
    // cursor stays where the walk ended.
    if (DS.BookmarkValid(current))
        DS.GotoBookmark(current);
}

// The names of one axis's coordinates in every list of the model.
struct AxisFields {
    QString Point;
    QString End1;
    QString End2;
    // Pointers to members let one body of code serve both axes; the data set fields are picked by
    // name instead.
    double LineRecord::*LineEnd1;
    double LineRecord::*LineEnd2;
    double GlazingBarLine::*BarEnd1;
    double GlazingBarLine::*BarEnd2;
    double RegionVertex::*Vertex;
    // The stored indexes are zero-based, one less than the POINT numbers: X uses 4 and 6, Y uses 5
    // and 7.
    std::size_t AlignPoint1; // POINT 5 or 6
    std::size_t AlignPoint2; // POINT 7 or 8
};

const AxisFields &FieldsOf(Axis axis)
{
    // Built on the first call and kept for the rest of the program, so callers can hold the
    // returned reference.
    static const AxisFields x{QStringLiteral("X"), QStringLiteral("X1"), QStringLiteral("X2"),
                              &LineRecord::X1, &LineRecord::X2, &GlazingBarLine::x1, &GlazingBarLine::x2,
                              &RegionVertex::X, 4, 6};
    static const AxisFields y{QStringLiteral("Y"), QStringLiteral("Y1"), QStringLiteral("Y2"),
                              &LineRecord::Y1, &LineRecord::Y2, &GlazingBarLine::y1, &GlazingBarLine::y2,
                              &RegionVertex::Y, 5, 7};
    return axis == Axis::X ? x : y;
}

// Gives every coordinate of the axis that Map changes its new value, for the
// items in contour NOR (all with WholeConstruction). Which items lie in NOR
// is decided on the model as it was before the move.
void MoveCoordinates(TLineModel &Model, Axis axis, int NOR, const CoordinateMap &Map, bool WithBAlign)
{
    const AxisFields &f = FieldsOf(axis);
    // Looks the contour up from the current region vertices, so it gives the old placement only
    // while the regions have not moved yet. For the whole construction the lookup is skipped.
    const auto inScope = [&](LinePoint P1, LinePoint P2) {
        return NOR == WholeConstruction || Model.FindRegionAtPoint(P1, P2) == NOR;
    };

    if (DataSet *points = Model.Points(); points && points->Active()) {
        Field *x = points->FieldByName(QStringLiteral("X"));
        Field *y = points->FieldByName(QStringLiteral("Y"));
        Field *moved = points->FieldByName(f.Point);
        ForEachRecord(*points, [&] {
            // The scope test needs the full point, so both coordinates are read before the edit
            // although one of them changes.
            const LinePoint P{x->AsFloat(), y->AsFloat()};
            const auto value = Map(moved->AsFloat());
            if (!value || !inScope(P, P))
                return;
            points->Edit();
            moved->SetAsFloat(*value);
            points->Post();
        });
    }
    if (DataSet *lines = Model.DesignLines(); lines && lines->Active()) {
        Field *x1 = lines->FieldByName(QStringLiteral("X1"));
        Field *y1 = lines->FieldByName(QStringLiteral("Y1"));
        Field *x2 = lines->FieldByName(QStringLiteral("X2"));
        Field *y2 = lines->FieldByName(QStringLiteral("Y2"));
        Field *end1 = lines->FieldByName(f.End1);
        Field *end2 = lines->FieldByName(f.End2);
        ForEachRecord(*lines, [&] {
            const auto value1 = Map(end1->AsFloat());
            const auto value2 = Map(end2->AsFloat());
            // One matching end is enough to change the line, which then stretches or tilts because
            // the other end stays. The contour is looked up with both old ends.
            if ((!value1 && !value2) || !inScope({x1->AsFloat(), y1->AsFloat()}, {x2->AsFloat(), y2->AsFloat()}))
                return;
            lines->Edit();
            if (value1)
                end1->SetAsFloat(*value1);
            if (value2)
                end2->SetAsFloat(*value2);
            lines->Post();
        });
    }
    for (int i = 1; i <= Model.LineCount(); ++i) {
        LineRecord &line = Model.Lines(i);
        // Both new values are computed before either is written, so the scope test below still
        // sees the old ends.
        const auto value1 = Map(line.*f.LineEnd1);
        const auto value2 = Map(line.*f.LineEnd2);
        if ((!value1 && !value2) || !inScope(line.End1(), line.End2()))
            continue;
        line.*f.LineEnd1 = value1.value_or(line.*f.LineEnd1);
        line.*f.LineEnd2 = value2.value_or(line.*f.LineEnd2);
    }
    for (int i = 1; i <= Model.LinedCount(); ++i) {
        GlazingBarLine &bar = Model.LINED(i);
        const auto value1 = Map(bar.*f.BarEnd1);
        const auto value2 = Map(bar.*f.BarEnd2);
        if ((!value1 && !value2) || !inScope({bar.x1, bar.y1}, {bar.x2, bar.y2}))
            continue;
        bar.*f.BarEnd1 = value1.value_or(bar.*f.BarEnd1);
        bar.*f.BarEnd2 = value2.value_or(bar.*f.BarEnd2);
    }

    // Regions last: the items above were placed by them. Which regions take
    // part is settled before the first vertex moves.
    std::vector<int> moving;
    // The range covers the contours, whose indexes are 0 or less, as well as the openings from 1
    // up.
    for (int r = Model.CConturR(); r <= Model.CConturS(); ++r) {
        const RegionVertices &v = Model.Regions(r);
        const bool touched = std::any_of(v.begin(), v.end(), [&](const RegionVertex &vertex) {
            return Map(vertex.*f.Vertex).has_value();
        });
        if (touched && (NOR == WholeConstruction || Model.RegionInRegion(NOR, r, true)))
            moving.push_back(r);
    }
    for (int r : moving) {
        // Each vertex goes through Map once. A second pass would be wrong for a shifting map: with
        // Delta 20 a vertex would move by 40.
        for (RegionVertex &vertex : Model.Regions(r))
            vertex.*f.Vertex = Map(vertex.*f.Vertex).value_or(vertex.*f.Vertex);
    }

    if (WithBAlign) {
        auto &point = Model.BAlign().POINT;
        for (std::size_t i : {f.AlignPoint1, f.AlignPoint2})
            point[i] = Map(point[i]).value_or(point[i]);
    }
}

// Matches within the tolerance but writes b itself, so coordinates that differed slightly become
// identical. The special edges hold copies of vertex coordinates and are therefore collected again
// after the move.
void MoveEqual(TLineModel &Model, Axis axis, double a, double b, int NOR)
{
    MoveCoordinates(
        Model, axis, NOR, [a, b](double c) { return FloatsEqual(c, a) ? std::optional(b) : std::nullopt; },
        false);
    Model.CollectSpecialEdges();
}

// The comparison is strict: with From 100 and Delta 20, a coordinate of 100 stays and 150 becomes
// 170. A negative Delta pulls the far side back.
void MoveBeyond(TLineModel &Model, Axis axis, double From, double Delta)
{
    MoveCoordinates(
        Model, axis, WholeConstruction,
        [From, Delta](double c) { return c > From ? std::optional(c + Delta) : std::nullopt; }, true);
}

// Distinct coordinates of the region vertices, each moved from its own old
// value, so that two values never merge however the walk goes.
class CoordinateTable {
public:
    void Add(double value) { FValues.push_back(value); }
    // Must be called after the last Add and before the first Find, whose binary search needs
    // sorted values. It drops exact duplicates; values that differ within the tolerance both stay.
    void Seal()
    {
        std::sort(FValues.begin(), FValues.end());
        FValues.erase(std::unique(FValues.begin(), FValues.end()), FValues.end());
    }
    // The value the coordinate equals within 1e-5 (the nearest of several).
    std::optional<double> Find(double c) const
    {
        // The window is twice the tolerance wide on each side, so rounding at its edge loses no
        // candidate; FloatsEqual makes the actual decision.
        auto it = std::lower_bound(FValues.begin(), FValues.end(), c - 2 * LineTolerance);
        std::optional<double> found;
        for (; it != FValues.end() && *it <= c + 2 * LineTolerance; ++it) {
            if (FloatsEqual(*it, c) && (!found || std::abs(*it - c) < std::abs(*found - c)))
                found = *it;
        }
        return found;
    }

private:
    std::vector<double> FValues;
};

void CheckSizes(double Old, double New)
{
    for (double size : {Old, New}) {
        // Written as a negated comparison so that NaN is refused too. Both callers check before
        // they touch the model, and the check also keeps a zero Old out of the later division.
        if (!(size > 0))
            throw ERangeError(QStringLiteral("{Размер должен быть больше нуля: %s}"), {QString::number(size)});
    }
}

void Resize(TLineModel &Model, Axis axis, double Old, double New, const ConstrAreaInputs &Inputs)
{
    CheckSizes(Old, New);
    const AxisFields &f = FieldsOf(axis);
    CoordinateTable table;
    // Opening vertices alone define what gets scaled. A contour vertex or line end moves when it
    // matches one of them, and a coordinate that matches none stays.
    for (int r = 1; r <= Model.CConturS(); ++r) {
        for (const RegionVertex &vertex : Model.Regions(r))
            table.Add(vertex.*f.Vertex);
    }
    table.Seal();
    MoveCoordinates(
        Model, axis, WholeConstruction,
        [&](double c) -> std::optional<double> {
            const auto old = table.Find(c);
            // Scales the table's value rather than c, so coordinates that matched the same vertex
            // land on the same result. The origin is the fixed point: from width 100 to 150, 0
            // stays 0 and 40 becomes 60.
            return old ? std::optional(*old * New / Old) : std::nullopt;
        },
        false);
    Model.CollectSpecialEdges();
    UpdateConstrGabarits(Model, Inputs);
}

void ResizeCorner(TLineModel &Model, Axis axis, int NOR, double Start, double Old, double New,
                  const ConstrAreaInputs &Inputs)
{
    CheckSizes(Old, New);
    const AxisFields &f = FieldsOf(axis);
    const auto box = Model.GetRegionBounds(NOR);
    // A contour without bounds ends the edit here, before any move and without calling the hook.
    if (!box)
        return;
    CoordinateTable table;
    for (int r = 1; r <= Model.CConturS(); ++r) {
        if (!Model.RegionInRegion(NOR, r, true))
            continue;
        for (const RegionVertex &vertex : Model.Regions(r)) {
            const double c = vertex.*f.Vertex;
            // The interval is open at Start and closed at its far end: the near side stays put,
            // while a coordinate at Start + Old lands on Start + New.
            if (Start < c && c <= Start + Old)
                table.Add(c);
        }
    }
    table.Seal();
    // The box is in millimetres, the edit in model units.
    const double low = (axis == Axis::X ? box->MinX : box->MinY) / Model.DrawScale();
    // Both limits come from bounds taken before the first move, and the steps below rely on these
    // old positions.
    const double high = (axis == Axis::X ? box->MaxX : box->MaxY) / Model.DrawScale();
    // Room is made before the stretch. With Start 0, Old 100, New 150 and high 100, what lies
    // beyond 100 first moves by 50. After the stretch the contour's own far side would be at 150
    // and would be shifted as well.
    if (Old < New && high < Start + New)
        MoveBeyond(Model, axis, high, Start + New - high);
    MoveCoordinates(
        Model, axis, NOR,
        [&](double c) -> std::optional<double> {
            const auto old = table.Find(c);
            // Measured from Start: with Start 100, Old 50 and New 80, the coordinate 125 becomes
            // 100 + 80 * 25 / 50 = 140.
            return old ? std::optional(Start + New * (*old - Start) / Old) : std::nullopt;
        },
        false);
    Model.CollectSpecialEdges();
    if (Start + New < high)
        MoveBeyond(Model, axis, high, New + low - high);
    UpdateConstrGabarits(Model, Inputs);
    // The first call fetches the hook and the second runs it. It comes last, so it sees the edited
    // model, and an empty hook is skipped.
    if (Model.OnCornerResized())
        Model.OnCornerResized()();
}

// The vertices at a on the axis slide to b along the edge or line through them.
void Slide(TLineModel &Model, Axis axis, double a, double b, int NOR)
{
    if (FloatsEqual(a, b))
        return;
    const bool onX = axis == Axis::X;
    std::vector<LinePoint> points;
    for (int r = 1; r <= Model.CConturS(); ++r) {
        if (NOR != WholeForPointMoves && Model.FindEnclosingRegion(r) != NOR)
            continue;
        for (const RegionVertex &vertex : Model.Regions(r)) {
            const LinePoint P{vertex.X, vertex.Y};
            // Neighbouring openings share vertices, so a point already collected is not taken
            // again.
            const bool seen = std::any_of(points.begin(), points.end(), [&](LinePoint Q) { return SamePoint(P, Q); });
            if (FloatsEqual(onX ? P.X : P.Y, a) && !seen)
                points.push_back(P);
        }
    }
    // The targets are all found before the first move, because FindEdgeThroughPoint reads the
    // geometry that the moves change.
    std::vector<LinePoint> targets;
    for (const LinePoint &P : points) {
        const LinePoint moved = onX ? LinePoint{b, P.Y} : LinePoint{P.X, b};
        LinePoint target = moved;
        const auto edge = Model.FindEdgeThroughPoint(P, 0, false, 0, {});
        // If the shifted point is still on the edge's line, the plain shift is kept. Otherwise the
        // target is where that line crosses the line of constant b. On an edge from (0, 0) to
        // (100, 50), moving (40, 20) to X = 60 gives (60, 30). Without a crossing the plain shift
        // stands.
        if (edge && !FloatsEqual(SideOfLine(moved, edge->First, edge->Second), 0)) {
            const LinePoint along = onX ? LinePoint{b, P.Y + 1} : LinePoint{P.X + 1, b};
            if (const auto cross = LineIntersection(edge->First, edge->Second, moved, along))
                target = *cross;
        }
        targets.push_back(target);
    }
    // The whole construction of a point move is the whole construction of
    // the coordinate moves too, not contour -1.
    const int scope = NOR == WholeForPointMoves ? WholeConstruction : NOR;
    const Axis other = onX ? Axis::Y : Axis::X;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LinePoint &P = points[i];
        const LinePoint &T = targets[i];
        // These moves work by value, so other items in scope that share the point's old coordinate
        // go along with it.
        MoveEqual(Model, axis, onX ? P.X : P.Y, onX ? T.X : T.Y, scope);
        MoveEqual(Model, other, onX ? P.Y : P.X, onX ? T.Y : T.X, scope);
    }
}

double GreatestEnd(const TLineModel &Model, const QString &End1, const QString &End2)
{
    DataSet *lines = Model.DesignLines();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return 0;
    Field *end1 = lines->FieldByName(End1);
    Field *end2 = lines->FieldByName(End2);
    // Starts from the current record instead of 0, so the result is right when all ends are
    // negative. The emptiness test above guarantees that there is a record to read.
    double greatest = end1->AsFloat();
    ForEachRecord(*lines, [&] { greatest = std::max({greatest, end1->AsFloat(), end2->AsFloat()}); });
    return greatest;
}

} // namespace

void CXInBase(TLineModel &Model, double a, double b, int NOR)
{
    MoveEqual(Model, Axis::X, a, b, NOR);
}

void CYInBase(TLineModel &Model, double a, double b, int NOR)
{
    MoveEqual(Model, Axis::Y, a, b, NOR);
}

void CXInBaseN(TLineModel &Model, double a, double b, int NOR)
{
    Slide(Model, Axis::X, a, b, NOR);
}

void CYInBaseN(TLineModel &Model, double a, double b, int NOR)
{
    Slide(Model, Axis::Y, a, b, NOR);
}

void MoveXInBase(TLineModel &Model, double XN, double Delta)
{
    MoveBeyond(Model, Axis::X, XN, Delta);
}

void MoveYInBase(TLineModel &Model, double YN, double Delta)
{
    MoveBeyond(Model, Axis::Y, YN, Delta);
}

void ResizeX(TLineModel &Model, double XOld, double Xnew, const ConstrAreaInputs &Inputs)
{
    Resize(Model, Axis::X, XOld, Xnew, Inputs);
}

void ResizeY(TLineModel &Model, double YOld, double Ynew, const ConstrAreaInputs &Inputs)
{
    // Equal heights return before the size check, so they raise no error even when not above 0,
    // and UpdateConstrGabarits does not run. ResizeX has no such shortcut.
    if (Ynew == YOld)
        return;
    Resize(Model, Axis::Y, YOld, Ynew, Inputs);
}

void ResizeUgolX(TLineModel &Model, int NOR, double XN, double XOld, double Xnew,
                 const ConstrAreaInputs &Inputs)
{
    ResizeCorner(Model, Axis::X, NOR, XN, XOld, Xnew, Inputs);
}

void ResizeUgolY(TLineModel &Model, int NOR, double YN, double YOld, double Ynew,
                 const ConstrAreaInputs &Inputs)
{
    ResizeCorner(Model, Axis::Y, NOR, YN, YOld, Ynew, Inputs);
}

FictitiousFlags RefreshF(bool FBox1, bool FBox2, bool FBox3, bool HasOpeningSash)
{
    FictitiousFlags flags{FBox1, FBox2, FBox3};
    // With FBox1 set, FBox2 clear and no opening sash, FST becomes true. With an opening sash it
    // stays false, and FSH is passed through in both cases.
    if (flags.FR && !flags.FST && !HasOpeningSash)
        flags.FST = true;
    return flags;
}

bool HasOpeningSash(const TLineModel &Model)
{
    for (int i = 1; i <= Model.CContur(); ++i) {
        if (IsOpeningSashCode(Model.SashCodeByNOS(i)))
            return true;
    }
    return false;
}

bool HasOpeningSash(const TZkImage &Image)
{
    // The sash codes are read from level 2 of the image; an image without that item counts as
    // having no opening sash.
    const TXMLItem *codes = FindItem(Image.LevelItem(2), mn::SashCodes);
    if (!codes)
        return false;
    for (int i = 0; i < codes->SubItemCount(); ++i) {
        if (IsOpeningSashCode(codes->SubItems(i)->AsInteger()))
            return true;
    }
    return false;
}

double FindComplexL(const TLineModel &Model, double x1, double y1, double x2, double y2)
{
    // Measures the straight distance in model units and scales it: a segment of 3 by 4 at a
    // DrawScale of 10 gives 50.
    return std::hypot(x2 - x1, y2 - y1) * Model.DrawScale();
}

double LenO(const TLineModel &Model, double x1, double y1, double x2, double y2, bool)
{
    return FindComplexL(Model, x1, y1, x2, y2);
}

double GetMaxXX(const TLineModel &Model)
{
    return GreatestEnd(Model, QStringLiteral("X1"), QStringLiteral("X2"));
}

double GetMaxXY(const TLineModel &Model)
{
    return GreatestEnd(Model, QStringLiteral("Y1"), QStringLiteral("Y2"));
}
