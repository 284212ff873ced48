/*
 * Finds the closed areas of a drawing by walking its lines from node to node, and appends new
 * points and lines to the tables the search reads. FindUgolsExecute reads both tables into copies,
 * snaps nearly equal coordinates together and fills the work list with the lines that have a
 * length. WalkFaces starts a FaceWalk from each node along each segment there, which yields the
 * same area several times, and NormaliseRegions then removes the copies. The limits throw before
 * the first write, so tables and model change only once the whole result is known.
 */
#include "designer/classic/classic_regions.h"

#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_region_lists.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <optional>

DataSet &TableOf(DataSet *Table)
{
    if (!Table)
        throw EDatabaseError(QStringLiteral("{Таблицы чертежа не подключены}"));
    return *Table;
}

namespace {

struct NodeRow {
    Bookmark Mark = 0;
    LinePoint P;
    bool Changed = false;
};

struct LineRow {
    Bookmark Mark = 0;
    WorkSegment Segment;
    bool Changed = false;
};

int FieldIndex(const DataSet &Table, const char *Name)
{
    return Table.FieldByName(QLatin1String(Name))->Index();
}

std::vector<NodeRow> ReadNodes(const DataSet &Points)
{
    const int x = FieldIndex(Points, "X");
    const int y = FieldIndex(Points, "Y");
    std::vector<NodeRow> nodes(std::size_t(Points.RecordCount()));
    for (int r = 0; r < Points.RecordCount(); ++r)
        nodes[std::size_t(r)] = {Points.BookmarkAt(r), {Points.ValueAt(r, x).toDouble(), Points.ValueAt(r, y).toDouble()}};
    return nodes;
}

std::vector<LineRow> ReadLines(const DataSet &Lines)
{
    const int x1 = FieldIndex(Lines, "X1");
    const int y1 = FieldIndex(Lines, "Y1");
    const int x2 = FieldIndex(Lines, "X2");
    const int y2 = FieldIndex(Lines, "Y2");
    const int r = FieldIndex(Lines, "R");
    const int ll = FieldIndex(Lines, "LL");
    const int rasm = FieldIndex(Lines, "RASM");
    std::vector<LineRow> lines(std::size_t(Lines.RecordCount()));
    for (int i = 0; i < Lines.RecordCount(); ++i) {
        const auto value = [&](int field) { return Lines.ValueAt(i, field).toDouble(); };
        lines[std::size_t(i)] = {Lines.BookmarkAt(i),
                                 {value(x1), value(y1), value(x2), value(y2), value(r), value(ll),
                                  Lines.ValueAt(i, rasm).toInt() != 0}};
    }
    return lines;
}

// Sets Value to Target when it lies within the tolerance of it.
bool Snap(double &Value, double Target)
{
    if (Value == Target || std::fabs(Value - Target) > LineTolerance)
        return false;
    Value = Target;
    return true;
}

// Each node in turn draws the coordinates of the nodes and line ends near it
// onto its own.
void SnapToNodes(std::vector<NodeRow> &Nodes, std::vector<LineRow> &Lines)
{
    // X and Y are drawn separately: a node far below this one still takes its X when the two
    // differ by no more than the tolerance, which makes a nearly upright line upright.
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        const LinePoint P = Nodes[i].P;
        for (NodeRow &node : Nodes) {
            // Each call gets a variable of its own, because joined by || the second would be
            // skipped once the first had moved something.
            const bool x = Snap(node.P.X, P.X);
            const bool y = Snap(node.P.Y, P.Y);
            node.Changed = node.Changed || x || y;
        }
    }
    // Line ends follow after the nodes have settled, so they take the final coordinates.
    for (const NodeRow &node : Nodes) {
        for (LineRow &line : Lines) {
            WorkSegment &s = line.Segment;
            const bool x1 = Snap(s.X1, node.P.X);
            const bool x2 = Snap(s.X2, node.P.X);
            const bool y1 = Snap(s.Y1, node.P.Y);
            const bool y2 = Snap(s.Y2, node.P.Y);
            line.Changed = line.Changed || x1 || x2 || y1 || y2;
        }
    }
}

bool WithoutLength(const WorkSegment &s)
{
    return s.X1 == s.X2 && s.Y1 == s.Y2;
}

LinePoint Start(const WorkSegment &s)
{
    return {s.X1, s.Y1};
}

LinePoint End(const WorkSegment &s)
{
    return {s.X2, s.Y2};
}

// The segment turned round: the other end first, the radius negated.
WorkSegment Reversed(WorkSegment s)
{
    std::swap(s.X1, s.X2);
    std::swap(s.Y1, s.Y2);
    s.R = -s.R;
    return s;
}

bool Exactly(LinePoint A, LinePoint B)
{
    return A.X == B.X && A.Y == B.Y;
}

// The walk's face: the region that lies to the right of each step.
class FaceWalk {
public:
    FaceWalk(const ClassicRegionSearch &Search, LinePoint P0, const WorkSegment &First)
        : FSearch(Search)
        , FP0(P0)
    {
        // FRho is the radius as seen in the walking direction, so it changes sign when the segment
        // is taken from its far end. Two points and one radius are recorded here; each step adds a
        // point, a radius and the corner between, which leaves U two entries shorter than X.
        const bool forward = SamePoint(Start(First), P0);
        FCur = P0;
        FNext = forward ? End(First) : Start(First);
        FRho = forward ? First.R : -First.R;
        Append(P0);
        Append(FNext);
        FRegion.R.push_back(FRho);
    }

    // The closed face, or nothing for an open walk or one around the
    // outside of the drawing.
    std::optional<RegionLists> Walk()
    {
        // The loop ends in any drawing: each step reaches a new vertex, closes the outline, or
        // stops at a dead end or at a vertex passed before.
        for (;;) {
            std::optional<WorkSegment> step = NextStep();
            if (!step)
                return std::nullopt;
            FCur = FNext;
            FNext = End(*step);
            FRho = step->R;
            Append(FNext);
            if (Exactly(FNext, FP0)) {
                if (!LeavesAsItStarted())
                    return std::nullopt;
                break;
            }
            if (Revisits())
                return std::nullopt;
        }
        // U holds the turn plus 180, so this sums the turns without the one at the start. A
        // rectangle walked round its inside has three recorded corners of 90 and gives 3 * (90 -
        // 180) = -270; round its outside the corners are 270 and the sum is +270.
        double turns = 0;
        for (double u : FRegion.U)
            turns += u - 180;
        if (turns > 0)
            return std::nullopt;
        return FRegion;
    }

private:
    void Append(LinePoint P)
    {
        FRegion.X.push_back(StoredNumber(P.X));
        FRegion.Y.push_back(StoredNumber(P.Y));
    }

    struct Turn {
        WorkSegment Segment;
        double Degrees = 0;
    };

    // The segment at FNext with the smallest turn from the arrival, turned to
    // start there; its corner and radius are recorded.
    std::optional<WorkSegment> NextStep()
    {
        const std::optional<Turn> turn = SmallestTurn();
        if (!turn)
            return std::nullopt;
        FRegion.U.push_back(std::nearbyint(turn->Degrees + 180));
        FRegion.R.push_back(turn->Segment.R);
        return turn->Segment;
    }

    // Back at its start, the walk would turn onto its first segment again.
    // Where a line hanging into the area from the start takes the smaller
    // turn, the area is no closed face of the drawing.
    bool LeavesAsItStarted() const
    {
        const std::optional<Turn> turn = SmallestTurn();
        const LinePoint second{FRegion.X[1], FRegion.Y[1]};
        return turn && SamePoint(End(turn->Segment), second) && FloatsEqual(turn->Segment.R, FRegion.R[0]);
    }

    // Marks the segments at FNext, strikes out the one just walked and measures the rest against
    // the direction of arrival. Right turns are negative, so the smallest turn is the one furthest
    // to the right. With no segment left the walk is at a dead end.
    std::optional<Turn> SmallestTurn() const
    {
        const std::vector<WorkSegment> &work = FSearch.SegmentWork();
        SegmentMarks marks;
        FSearch.MarkLinesAtPoint(marks, FNext.X, FNext.Y);
        for (std::size_t i = 0; i < work.size(); ++i) {
            // The segment of arrival is known by its other end and its radius, in either
            // direction. Comparing the radius keeps a second line between the same two points
            // among the candidates, such as the chord beside an arc.
            const WorkSegment &s = work[i];
            if (marks[i] && ((SamePoint(Start(s), FCur) && FloatsEqual(s.R, FRho)) ||
                             (SamePoint(End(s), FCur) && FloatsEqual(s.R, -FRho))))
                marks[i] = false;
        }
        std::optional<Turn> best;
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (!marks[i])
                continue;
            const WorkSegment candidate = Exactly(Start(work[i]), FNext) ? work[i] : Reversed(work[i]);
            const double turn = LineAngle(FCur, FNext, FNext, End(candidate));
            // LineAngle gets only end points, so an arc and its chord tie; the higher signed
            // radius then wins, 500 before 0 and 0 before -500.
            if (!best || turn < best->Degrees || (FloatsEqual(turn, best->Degrees) && candidate.R > best->Segment.R))
                best = Turn{candidate, turn};
        }
        return best;
    }

    // The last vertex is one passed before.
    bool Revisits() const
    {
        const int last = FRegion.Count() - 1;
        for (int k = 0; k < last; ++k) {
            if (FRegion.X[std::size_t(k)] == FRegion.X[std::size_t(last)] &&
                FRegion.Y[std::size_t(k)] == FRegion.Y[std::size_t(last)])
                return true;
        }
        return false;
    }

    const ClassicRegionSearch &FSearch;
    LinePoint FP0;
    LinePoint FCur;
    LinePoint FNext;
    double FRho = 0;
    RegionLists FRegion;
};

// Asked before each walk with the regions collected so far, copies included. A lone rectangle
// yields four, one from each node, until NormaliseRegions removes three.
void CheckRegionRoom(std::size_t Count)
{
    if (Count >= std::size_t(TLineModel::MaxRegion))
        throw ERangeError(QStringLiteral("{Чертёж даёт больше %d областей: он не изменён}"),
                          {QString::number(TLineModel::MaxRegion)});
}

// The points as the nodes table keeps them: by Y, then X.
std::vector<LinePoint> NodeOrder(const std::vector<NodeRow> &Nodes)
{
    // This order decides which copy of an area is found first and so survives, and with it the
    // numbering of the new regions.
    std::vector<LinePoint> order;
    for (const NodeRow &node : Nodes)
        order.push_back(node.P);
    std::stable_sort(order.begin(), order.end(),
                     [](LinePoint a, LinePoint b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); });
    return order;
}

// Walks from every node along each of its segments, the closed faces
// appended to Regions. Returns the highest region index the walks took.
std::size_t WalkFaces(ClassicRegionSearch &Search, const std::vector<LinePoint> &Nodes,
                      std::vector<RegionLists> &Regions)
{
    std::size_t reached = Regions.size();
    SegmentMarks starts;
    for (const LinePoint P0 : Nodes) {
        // The marks stay valid through the sort, which exchanges segments only among the marked
        // places. Afterwards the segments at P0 start there, and walking leaves the list as it is.
        Search.MarkLinesAtPoint(starts, P0.X, P0.Y);
        Search.SortSegmentsAtNode(starts, P0.X, P0.Y);
        for (std::size_t j = 0; j < starts.size(); ++j) {
            if (!starts[j])
                continue;
            CheckRegionRoom(Regions.size());
            // Counts the index a walk would fill, even if it gives no face; FindUgolsExecute
            // empties the indexes up to here that the tidied list no longer fills.
            reached = std::max(reached, Regions.size() + 1);
            if (std::optional<RegionLists> face = FaceWalk(Search, P0, Search.SegmentWork()[j]).Walk())
                Regions.push_back(std::move(*face));
        }
    }
    return reached;
}

void WriteNodes(DataSet &Points, const std::vector<NodeRow> &Nodes)
{
    Field *x = Points.FieldByName(QStringLiteral("X"));
    Field *y = Points.FieldByName(QStringLiteral("Y"));
    for (const NodeRow &node : Nodes) {
        if (!node.Changed)
            continue;
        Points.GotoBookmark(node.Mark);
        Points.Edit();
        x->SetAsFloat(node.P.X);
        y->SetAsFloat(node.P.Y);
        Points.Post();
    }
}

void WriteLines(DataSet &Lines, const std::vector<LineRow> &Rows)
{
    const std::pair<const char *, double WorkSegment::*> ends[] = {
        {"X1", &WorkSegment::X1}, {"Y1", &WorkSegment::Y1}, {"X2", &WorkSegment::X2}, {"Y2", &WorkSegment::Y2}};
    for (const LineRow &row : Rows) {
        // Lines without length go even when snapping did not touch them. For the others only the
        // ends are written back, as snapping leaves the radius alone.
        if (!row.Changed && !WithoutLength(row.Segment))
            continue;
        Lines.GotoBookmark(row.Mark);
        if (WithoutLength(row.Segment)) {
            Lines.Delete();
            continue;
        }
        Lines.Edit();
        for (const auto &[name, member] : ends)
            Lines.FieldByName(QLatin1String(name))->SetAsFloat(row.Segment.*member);
        Lines.Post();
    }
}

} // namespace

ClassicRegionSearch::ClassicRegionSearch(TLineModel &Model, std::map<int, RegionMarks> &Marks)
    : FModel(Model)
    , FMarks(Marks)
{
}

void ClassicRegionSearch::MarkLinesAtPoint(SegmentMarks &Marks, double X, double Y) const
{
    const LinePoint P{X, Y};
    Marks.assign(FSegmentWork.size(), false);
    for (std::size_t i = 0; i < FSegmentWork.size(); ++i)
        Marks[i] = SamePoint(Start(FSegmentWork[i]), P) || SamePoint(End(FSegmentWork[i]), P);
}

void ClassicRegionSearch::SortSegmentsAtNode(const SegmentMarks &Marks, double X, double Y)
{
    const LinePoint P{X, Y};
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < FSegmentWork.size() && i < Marks.size(); ++i) {
        if (!Marks[i])
            continue;
        marked.push_back(i);
        if (!SamePoint(Start(FSegmentWork[i]), P))
            FSegmentWork[i] = Reversed(FSegmentWork[i]);
    }
    // Exchange passes until one exchanges nothing.
    for (bool exchanged = true; exchanged;) {
        // Ends at Y2 900, 0 and 400 become 0, 400, 900 in the first pass, and the second finds
        // nothing to do. Equal values must not be exchanged, or the passes would never stop.
        exchanged = false;
        for (std::size_t j = 0; j < marked.size(); ++j) {
            for (std::size_t k = j + 1; k < marked.size(); ++k) {
                WorkSegment &a = FSegmentWork[marked[j]];
                WorkSegment &b = FSegmentWork[marked[k]];
                if (b.Y2 < a.Y2) {
                    std::swap(a, b);
                    exchanged = true;
                }
            }
        }
    }
}

void ClassicRegionSearch::FindUgolsExecute()
{
    DataSet &points = TableOf(FModel.Points());
    DataSet &lines = TableOf(FModel.DesignLines());
    if (lines.RecordCount() > TLineModel::MaxLines)
        throw ERangeError(QStringLiteral("{В чертеже %d линий, больше %d: области не найдены}"),
                          {QString::number(lines.RecordCount()), QString::number(TLineModel::MaxLines)});

    std::vector<NodeRow> nodes = ReadNodes(points);
    std::vector<LineRow> rows = ReadLines(lines);
    SnapToNodes(nodes, rows);
    FSegmentWork.clear();
    for (const LineRow &row : rows) {
        if (!WithoutLength(row.Segment))
            FSegmentWork.push_back(row.Segment);
    }
    // The existing openings come first, so they stay ahead of the new ones, and when a walk finds
    // one of them again it is the walked copy that goes.
    std::vector<RegionLists> regions;
    for (int i = 1; i <= FModel.CContur(); ++i)
        regions.push_back(RegionLists::FromVertices(FModel.Regions(i)));
    const std::size_t reached = WalkFaces(*this, NodeOrder(nodes), regions);
    NormaliseRegions(regions);

    // Nothing was refused: the tables and the regions take the results.
    WriteNodes(points, nodes);
    WriteLines(lines, rows);
    const int count = int(regions.size());
    // With 3 regions left and 6 reached, indexes 4 to 6 are emptied. The list counts from 0, the
    // model from 1.
    for (int i = 1; i <= int(reached); ++i)
        FModel.Regions(i) = i <= count ? regions[std::size_t(i - 1)].ToVertices() : RegionVertices{};
    FModel.SetCContur(count);
    // IsRegionRectangular takes an index into the model, so the regions must be stored first.
    for (int i = 1; i <= count; ++i)
        FMarks[i].U90 = FModel.IsRegionRectangular(i);
}

void AppendPointRecord(TLineModel &Model, int Rasm, double X1, double Y1, double X2, double Y2, double R)
{
    DataSet &lines = TableOf(Model.DesignLines());
    const double k = Model.DrawScale();
    // A level line from X 1000 to 0 is stored from 0 to 1000, and an upright one from Y 0 to 900
    // is stored from 900 to 0. The radius changes sign with the direction, so 500 becomes -500 and
    // the arc keeps its shape.
    const bool turned = X2 < X1 || Y2 > Y1;
    lines.Append();
    const auto set = [&lines](const char *Name, double Value) {
        lines.FieldByName(QLatin1String(Name))->SetAsFloat(Value);
    };
    lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("POINTS")));
    set("X1", (turned ? X2 : X1) / k);
    set("Y1", (turned ? Y2 : Y1) / k);
    set("X2", (turned ? X1 : X2) / k);
    set("Y2", (turned ? Y1 : Y2) / k);
    set("R", (turned ? -R : R) / k);
    lines.FieldByName(QStringLiteral("RASM"))->SetAsInteger(Rasm);
    lines.Post();
}

// Divides by the same scale as AppendPointRecord, so that nodes and line ends given at one place
// get equal coordinates and the search can join them.
void AppendUselRecord(TLineModel &Model, double X, double Y)
{
    DataSet &points = TableOf(Model.Points());
    const double k = Model.DrawScale();
    points.Append();
    points.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("USELS")));
    points.FieldByName(QStringLiteral("X"))->SetAsFloat(X / k);
    points.FieldByName(QStringLiteral("Y"))->SetAsFloat(Y / k);
    points.Post();
}
