// Contour division: contour lists cut along the offset lines of their bars.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/contur_ordering.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/work_conturs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool SamePoint(double X, double Y, const WorkVertex &Vertex)
{
    return SameCoord(X, Vertex.X()) && SameCoord(Y, Vertex.Y());
}

// Inserts after vertex j a vertex at (X, Y) that continues j's edge.
void InsertVertex(WorkContur &Region, int j, double X, double Y)
{
    // The radius, line numbers and VConfigID of a vertex belong to the edge that starts there.
    // Copying them gives both halves of the split edge the same shape and origin, and
    // WidenNegativeCut later finds edges by the copied LIT.
    const WorkVertex &a = Region.Vertex(j);
    WorkVertex vertex = WorkVertex::Make(a.Name());
    vertex.SetNumber(mn::X, X);
    vertex.SetNumber(mn::Y, Y);
    for (const ModelName *field : {&mn::R, &mn::NOR, &mn::LI, &mn::LIT, &mn::VConfigID})
        vertex.SetText(*field, a.Text(*field));
    Region.Insert(j + 1, vertex);
}

// Deletes vertices that only continue the edge before them.
void TidyRegion(WorkContur &Region)
{
    // Walking down from the last vertex keeps the indices still to be tested valid after a
    // deletion. The count check leaves at least one vertex standing.
    for (int k = Region.Count() - 1; k >= 0 && Region.Count() >= 2; --k) {
        if (k >= Region.Count())
            continue;
        const int n = Region.Count();
        const WorkVertex &c = Region.Vertex(k);
        const WorkVertex &p = Region.Vertex((k - 1 + n) % n);
        const WorkVertex &next = Region.Vertex((k + 1) % n);
        // Once c is gone, p's edge runs on to next with p's radius, so two edges of different
        // radius must stay apart.
        if (c.R() != p.R())
            continue;
        // For a straight edge c is passed twice, as a segment of no length. With p (0, 0), c (50,
        // 0) and next (100, 0), c lies on the edge and goes, leaving one edge from 0 to 100.
        const bool onEdge = c.R() == 0
                                ? SegmentsOverlap(c.X(), c.Y(), c.X(), c.Y(), p.X(), p.Y(), next.X(), next.Y())
                                : PointOnArc(c.X(), c.Y(), p.X(), p.Y(), next.X(), next.Y(), p.R());
        if (onEdge || SegmentLength(c.X(), c.Y(), next.X(), next.Y(), 0) < 1)
            Region.Delete(k);
    }
}

// Removes back-and-forth spikes: a, b straight and c back on a.
void RemoveSpikes(WorkContur &Region)
{
    bool removed = true;
    // Each removal renumbers the vertices, so the scan starts again with a new count until a full
    // pass finds no spike.
    while (removed && Region.Count() >= 3) {
        removed = false;
        const int n = Region.Count();
        for (int k = n - 1; k >= 0; --k) {
            const int ib = (k + 1) % n;
            const int ic = (k + 2) % n;
            const WorkVertex &a = Region.Vertex(k);
            if (a.R() != 0 || Region.Vertex(ib).R() != 0)
                continue;
            if (!SamePoint(a.X(), a.Y(), Region.Vertex(ic)))
                continue;
            // The higher index goes first, or the lower one would shift it. For (100, 0), (100,
            // 80), (100, 0) at 1, 2, 3 this deletes 3 and then 2, and vertex 1 remains.
            Region.Delete(std::max(ib, ic));
            Region.Delete(std::min(ib, ic));
            removed = true;
            break;
        }
    }
}

// The cut through a region: the vertices where it crosses the outline are
// inserted, and the first and last of them (V1 < V2) are where it divides the
// region; false when it does not divide it.
bool PlaceCut(WorkContur &Region, const CutLine &Cut, int &V1, int &V2)
{
    // Every insertion adds a vertex where the cut crosses an edge; a cut
    // crosses a region a bounded number of times, so the bound only guards
    // against a walk that would not settle.
    int insertionsLeft = 4 * Region.Count() + 16;
    bool restart = true;
    while (restart) {
        restart = false;
        // Indices found before an insertion are stale, so each pass collects them afresh. For the
        // outline (0, 0), (100, 0), (100, 50), (0, 50) and a cut at x = 40, two passes insert (40,
        // 0) and (40, 50), and the last one ends with V1 = 1 and V2 = 4.
        V1 = -1;
        V2 = -1;
        const int n = Region.Count();
        for (int j = 0; j < n; ++j) {
            const WorkVertex &a = Region.Vertex(j);
            const WorkVertex &b = Region.Vertex((j + 1) % n);
            double px = 0, py = 0, qx = 0, qy = 0;
            if (!SegmentsIntersection(Cut.X1, Cut.Y1, Cut.X2, Cut.Y2, Cut.R, a.X(), a.Y(), b.X(), b.Y(),
                                      a.R(), true, true, px, py, qx, qy))
                continue;
            const bool pNew = !SamePoint(px, py, a) && !SamePoint(px, py, b);
            const bool qNew = !SamePoint(qx, qy, a) && !SamePoint(qx, qy, b);
            if ((pNew || qNew) && insertionsLeft > 0) {
                --insertionsLeft;
                // One point is inserted per pass, p before q; if both are new, q is found again
                // after the restart.
                if (pNew)
                    InsertVertex(Region, j, px, py);
                else
                    InsertVertex(Region, j, qx, qy);
                restart = true;
                break;
            }
            // A crossing is counted only at the start vertex of an edge, so a corner shared by two
            // edges is not taken for two places. A cut that touches a single vertex leaves V1
            // equal to V2 and does not divide.
            if (SamePoint(px, py, a) || SamePoint(qx, qy, a)) {
                V1 = V1 < 0 ? j : std::min(V1, j);
                V2 = std::max(V2, j);
            }
        }
    }
    return V1 >= 0 && V1 < V2;
}

// Moves the edges that a bar of negative width W made (LIT = its line) by 2W.
void WidenNegativeCut(WorkContur &Region, int LineNumber, double W)
{
    const int n = Region.Count();
    for (int v = 0; v < n; ++v) {
        if (Region.Vertex(v).Integer(mn::LIT) != LineNumber)
            continue;
        const WorkVertex &a = Region.Vertex(v);
        const WorkVertex &b = Region.Vertex((v + 1) % n);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, nr = 0;
        // The new ends and radius are worked out into locals before either vertex is edited. A
        // width of -3 gives an offset of -6. The radius goes to the start vertex alone, because
        // that is where an edge keeps it.
        OffsetSegment(a.X(), a.Y(), b.X(), b.Y(), a.R(), 2 * W, x1, y1, x2, y2, nr);
        WorkVertex &start = Region.Edit(v);
        start.SetNumber(mn::X, x1);
        start.SetNumber(mn::Y, y1);
        start.SetNumber(mn::R, nr);
        WorkVertex &stop = Region.Edit((v + 1) % n);
        stop.SetNumber(mn::X, x2);
        stop.SetNumber(mn::Y, y2);
    }
}

} // namespace

// Tree front of UpdateWorkConturs: the lists are read into memory, cut there, and written back
// only when the whole result is ready. A null RConturLines means that strips stay among the
// regions. Returns the number of regions dropped as flat.
int TZkImage::UpdateConturs(const TXMLItem *Conturs, const TXMLItem *Lines, const TXMLItem *RLines,
                            TXMLItem *RConturs, TXMLItem *RConturLines, const QString &SN,
                            bool DelSmal)
{
    Q_UNUSED(DelSmal); // degenerate regions are always dropped
    std::vector<const TXMLItem *> lines;
    for (int i = 0; i < Lines->Count(); ++i)
        lines.push_back(Lines->SubItems(i));
    WorkConturs regions;
    WorkConturs strips;
    const int dropped = UpdateWorkConturs(ReadWorkConturs(Conturs), lines, ReadCuts(RLines), regions,
                                          RConturLines ? &strips : nullptr, SN);
    WriteWorkConturs(RConturs, regions);
    if (RConturLines)
        WriteWorkConturs(RConturLines, strips);
    return dropped;
}

// Cuts the contours line by line, so later lines see the regions left by earlier ones. Conturs
// must not be the same list as RConturs, which is emptied before Conturs is read.
int TZkImage::UpdateWorkConturs(const WorkConturs &Conturs, const std::vector<const TXMLItem *> &Lines,
                                const std::vector<CutLine> &Cuts, WorkConturs &RConturs,
                                WorkConturs *RConturLines, const QString &SN)
{
    RConturs.clear();
    if (RConturLines)
        RConturLines->clear();
    for (const WorkContur &contur : Conturs) {
        if (contur.Count() == 0)
            continue;
        RConturs.push_back(contur);
        WorkContur &copy = RConturs.back();
        // Text "0" marks a contour that no cut has divided; SplitContur gives its parts "1".
        // Clearing LIT means that a nonzero value can only come from a cut made in this call.
        copy.SetText(QStringLiteral("0"));
        for (int v = 0; v < copy.Count(); ++v)
            copy.Edit(v).SetInteger(mn::LIT, 0);
    }

    // The offset lines of each line, in list order.
    const int lineCount = int(Lines.size());
    std::vector<std::vector<CutLine>> cuts(Lines.size());
    for (const CutLine &cut : Cuts) {
        if (cut.Index >= 0 && cut.Index < lineCount)
            cuts[std::size_t(cut.Index)].push_back(cut);
    }

    const bool keepOrder = Bool(DConfig(), mn::NewSortAlgo);
    for (int i = 0; i < lineCount; ++i) {
        for (const CutLine &cut : cuts[std::size_t(i)]) {
            double mx = 0;
            double my = 0;
            GetArcMidPoint(cut.X1, cut.Y1, cut.X2, cut.Y2, cut.R, mx, my);
            // A cut divides at most one region, the one found at the cut's midpoint. If that point
            // lies in none, the cut is skipped.
            const int regionIndex = FindWorkConturAtPoint(RConturs, mx, my);
            if (regionIndex < 0)
                continue;
            WorkContur &region = RConturs[std::size_t(regionIndex)];
            int v1 = -1;
            int v2 = -1;
            // Vertices that PlaceCut inserted stay in the region even when it reports no division;
            // TidyRegion takes out those that merely continue an edge.
            if (!PlaceCut(region, cut, v1, v2))
                continue;
            const WorkVertex &vertex1 = region.Vertex(v1);
            const WorkVertex &vertex2 = region.Vertex(v2);
            double r = cut.R;
            // The sign of R depends on direction. If the cut starts nearer to v2, the chord from
            // v1 to v2 runs against it: a cut from (40, 50) to (40, 0) with R = 500 and v1 at (40,
            // 0) gives -500.
            if (SegmentLength(cut.X1, cut.Y1, vertex2.X(), vertex2.Y(), 0)
                < SegmentLength(cut.X1, cut.Y1, vertex1.X(), vertex1.Y(), 0))
                r = -r;
            // Line numbers stored in vertices count from 1, since 0 stands for no line. The call
            // erases the divided region, so region, vertex1 and vertex2 must not be used after it.
            DivideWorkContur(RConturs, regionIndex, v1, v2, r, cut.Index + 1, cut.VConfigID, keepOrder);
        }

        if (!RConturLines)
            continue;
        const TXMLItem *line = Lines[std::size_t(i)];
        const double w = Num(GetConfigRecord(line), SN);
        double mx = 0;
        double my = 0;
        GetArcMidPoint(Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2), Num(line, mn::Y2),
                       Num(line, mn::R), mx, my);
        // Strips leave the list before the next line is cut, so its midpoints cannot land in them.
        // A bar of zero width is matched by a region of two vertices around the line's midpoint,
        // any other bar by a region that contains that point.
        for (int k = int(RConturs.size()) - 1; k >= 0; --k) {
            const WorkContur &region = RConturs[std::size_t(k)];
            bool strip = false;
            if (region.Count() == 2 && w == 0) {
                double ix = 0;
                double iy = 0;
                GetConturInnerPoint(region.Points(), 1, false, ix, iy);
                strip = SameCoord(ix, mx) && SameCoord(iy, my);
            } else if (w != 0) {
                strip = region.Contains(mx, my);
            }
            if (!strip)
                continue;
            // The region is copied out before the erase that ends its reference. The text holds
            // the line index counted from 0, unlike LI and LIT.
            RConturLines->push_back(region);
            RConturLines->back().SetText(QString::number(i));
            RConturs.erase(RConturs.begin() + k);
        }
    }

    for (WorkContur &region : RConturs) {
        TidyRegion(region);
        RemoveSpikes(region);
    }

    if (RConturLines) {
        // Runs only when strips were taken out. The i + 1 matches the LIT that the cuts of line i
        // left on their edges.
        for (int i = 0; i < lineCount; ++i) {
            const double w = Num(GetConfigRecord(Lines[std::size_t(i)]), SN);
            if (w >= 0)
                continue;
            for (WorkContur &region : RConturs)
                WidenNegativeCut(region, i + 1, w);
        }
    }

    int dropped = 0;
    for (int k = int(RConturs.size()) - 1; k >= 0; --k) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        RConturs[std::size_t(k)].Bounds(minX, minY, maxX, maxY);
        // The comparison is exact and follows the axes, so only a region without any width or
        // height is dropped. It comes after the widening, which can still change the bounds.
        if (maxX - minX == 0 || maxY - minY == 0) {
            RConturs.erase(RConturs.begin() + k);
            ++dropped;
        }
    }
    // Without keepOrder, divided parts were put at the end of the list, so the order is settled
    // here once for the whole result.
    if (!keepOrder) {
        std::vector<ConturPoints> points;
        for (const WorkContur &region : RConturs)
            points.push_back(region.Points());
        WorkConturs sorted;
        for (const std::size_t k : ConturSortOrder(points))
            sorted.push_back(std::move(RConturs[k]));
        RConturs = std::move(sorted);
    }
    return dropped;
}

namespace {

// The two parts of contour Source cut along the chord from vertex V1 to V2:
// the part outside V1 .. V2 and the part from V1 to V2, each with the chord as
// the edge that closes it.
std::pair<WorkContur, WorkContur> SplitContur(const WorkContur &Source, int V1, int V2, double R, int LI,
                                              int VConfigID, const ModelName &LevelKey)
{
    WorkContur a = WorkContur::Make(Source.Name());
    WorkContur b = WorkContur::Make(Source.Name());
    a.SetText(QStringLiteral("1"));
    b.SetText(QStringLiteral("1"));
    // The vertex is taken by value, so Source keeps its own data while the copy becomes the start
    // of the chord.
    const auto markChord = [&](WorkVertex vertex, double r) {
        vertex.SetNumber(mn::R, r);
        vertex.SetInteger(mn::LI, LI);
        vertex.SetInteger(mn::LIT, LI);
        vertex.SetInteger(LevelKey, LI);
        vertex.SetInteger(mn::VConfigID, VConfigID);
        return vertex;
    };
    for (int j = 0; j < Source.Count(); ++j) {
        const WorkVertex &vertex = Source.Vertex(j);
        // V1 and V2 go into both parts. With six vertices, V1 = 1 and V2 = 4, a gets 0, 1, 4, 5
        // and b gets 1, 2, 3, 4. The chord leaves V1 in a and V2 in b, hence the opposite radius
        // signs.
        if (j <= V1 || j >= V2)
            a.Append(j == V1 ? markChord(vertex, R) : vertex);
        if (j >= V1 && j <= V2)
            b.Append(j == V2 ? markChord(vertex, -R) : vertex);
    }
    return {std::move(a), std::move(b)};
}

// Whether the second part goes first: the higher one, or at the same height
// the one further left.
bool SecondPartFirst(const WorkContur &A, const WorkContur &B)
{
    double aMinX = 0, aMinY = 0, aMaxX = 0, aMaxY = 0;
    double bMinX = 0, bMinY = 0, bMaxX = 0, bMaxY = 0;
    A.Bounds(aMinX, aMinY, aMaxX, aMaxY);
    B.Bounds(bMinX, bMinY, bMaxX, bMaxY);
    // Near-equal values are made equal first, so that a rounding difference in height cannot
    // override the left-to-right order.
    if (SameCoord(aMinX, bMinX))
        aMinX = bMinX;
    if (SameCoord(aMaxY, bMaxY))
        aMaxY = bMaxY;
    return aMaxY < bMaxY || (aMaxY == bMaxY && aMinX > bMinX);
}

} // namespace

void TZkImage::DivideWorkContur(WorkConturs &Conturs, int CI, int V1, int V2, double R, int LI,
                                int VConfigID, bool KeepPlace) const
{
    auto [a, b] = SplitContur(Conturs[std::size_t(CI)], V1, V2, R, LI, VConfigID,
                              mn::LevelLineKey(FLevel));
    Conturs.erase(Conturs.begin() + CI);
    if (!KeepPlace) {
        Conturs.push_back(std::move(a));
        Conturs.push_back(std::move(b));
        return;
    }
    // Must be decided before the parts are moved from. The later part is inserted at CI first,
    // then the earlier one at the same place pushes it to CI + 1.
    const bool bFirst = SecondPartFirst(a, b);
    Conturs.insert(Conturs.begin() + CI, std::move(bFirst ? a : b));
    Conturs.insert(Conturs.begin() + CI, std::move(bFirst ? b : a));
}

// Does on the tree what DivideWorkContur does in memory. Both parts are appended before the source
// is deleted, so CI still points at the source; with NewSortAlgo they then move to CI and CI + 1.
void TZkImage::DivContur(TXMLItem *Conturs, int CI, int V1, int V2, double R, int LI, int VConfigID)
{
    auto [a, b] = SplitContur(WorkContur::Copy(Conturs->SubItems(CI)), V1, V2, R, LI, VConfigID,
                              mn::LevelLineKey(FLevel));
    a.AppendTo(Conturs);
    TXMLItem *first = Conturs->SubItems(Conturs->Count() - 1);
    b.AppendTo(Conturs);
    TXMLItem *second = Conturs->SubItems(Conturs->Count() - 1);
    Conturs->Delete(CI);
    if (!Bool(DConfig(), mn::NewSortAlgo))
        return;
    const bool bFirst = SecondPartFirst(a, b);
    Conturs->Move(bFirst ? second : first, CI);
    Conturs->Move(bFirst ? first : second, CI + 1);
}
