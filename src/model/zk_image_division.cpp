// Contour division: contour lists cut along the offset lines of their bars.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/contur_ordering.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"

#include <cmath>
#include <vector>

namespace {

bool SamePoint(double X, double Y, const TXMLItem *Vertex)
{
    return SameCoord(X, Num(Vertex, mn::X)) && SameCoord(Y, Num(Vertex, mn::Y));
}

// Inserts after vertex j a vertex at (X, Y) that continues j's edge.
void InsertVertex(TXMLItem *Region, int j, double X, double Y)
{
    const TXMLItem *a = Region->SubItems(j);
    TXMLItem *vertex = Region->New(a->Name());
    SetNum(vertex, mn::X, X);
    SetNum(vertex, mn::Y, Y);
    for (const ModelName *field : {&mn::R, &mn::NOR, &mn::LI, &mn::LIT, &mn::VConfigID})
        SetTxt(vertex, *field, Txt(a, *field));
    Region->Move(vertex, j + 1);
}

struct CutItem {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double R = 0;
    int Index = 0;
    int VConfigID = 0;
};

// Deletes vertices that only continue the edge before them.
void TidyRegion(TXMLItem *Region)
{
    for (int k = Region->Count() - 1; k >= 0 && Region->Count() >= 2; --k) {
        if (k >= Region->Count())
            continue;
        const int n = Region->Count();
        const TXMLItem *c = Region->SubItems(k);
        const TXMLItem *p = Region->SubItems((k - 1 + n) % n);
        const TXMLItem *next = Region->SubItems((k + 1) % n);
        const double rc = Num(c, mn::R);
        const double rp = Num(p, mn::R);
        if (rc != rp)
            continue;
        const double cx = Num(c, mn::X), cy = Num(c, mn::Y);
        const double px = Num(p, mn::X), py = Num(p, mn::Y);
        const double nx = Num(next, mn::X), ny = Num(next, mn::Y);
        const bool onEdge = rc == 0 ? SegmentsOverlap(cx, cy, cx, cy, px, py, nx, ny)
                                    : PointOnArc(cx, cy, px, py, nx, ny, rp);
        if (onEdge || SegmentLength(cx, cy, nx, ny, 0) < 1)
            Region->Delete(k);
    }
}

// Removes back-and-forth spikes: a, b straight and c back on a.
void RemoveSpikes(TXMLItem *Region)
{
    bool removed = true;
    while (removed && Region->Count() >= 3) {
        removed = false;
        const int n = Region->Count();
        for (int k = n - 1; k >= 0; --k) {
            const int ib = (k + 1) % n;
            const int ic = (k + 2) % n;
            const TXMLItem *a = Region->SubItems(k);
            const TXMLItem *b = Region->SubItems(ib);
            const TXMLItem *c = Region->SubItems(ic);
            if (Num(a, mn::R) != 0 || Num(b, mn::R) != 0)
                continue;
            if (!SamePoint(Num(a, mn::X), Num(a, mn::Y), c))
                continue;
            Region->Delete(std::max(ib, ic));
            Region->Delete(std::min(ib, ic));
            removed = true;
            break;
        }
    }
}

} // namespace

int TZkImage::UpdateConturs(const TXMLItem *Conturs, const TXMLItem *Lines, const TXMLItem *RLines,
                            TXMLItem *RConturs, TXMLItem *RConturLines, const QString &SN,
                            bool DelSmal)
{
    Q_UNUSED(DelSmal); // degenerate regions are always dropped
    EmptyItem(RConturs);
    if (RConturLines)
        EmptyItem(RConturLines);
    for (int c = 0; c < Conturs->Count(); ++c) {
        const TXMLItem *contur = Conturs->SubItems(c);
        if (contur->Count() == 0)
            continue;
        TXMLItem *copy = AppendCopy(RConturs, contur);
        copy->SetAsInteger(0);
        for (int v = 0; v < copy->Count(); ++v)
            SetInt(copy->SubItems(v), mn::LIT, 0);
    }

    // The offset lines of each line, in list order.
    std::vector<std::vector<CutItem>> cuts(std::size_t(std::max(Lines->Count(), 0)));
    for (int k = 0; k < RLines->Count(); ++k) {
        const TXMLItem *item = RLines->SubItems(k);
        if (Int(item, mn::T) != 1)
            continue;
        const int index = Int(item, mn::INDEX);
        if (index < 0 || index >= Lines->Count())
            continue;
        cuts[std::size_t(index)].push_back({Num(item, mn::X1), Num(item, mn::Y1), Num(item, mn::X2),
                                            Num(item, mn::Y2), Num(item, mn::R), index,
                                            Int(item, mn::VConfigID)});
    }

    for (int i = 0; i < Lines->Count(); ++i) {
        for (const CutItem &cut : cuts[std::size_t(i)]) {
            double mx = 0;
            double my = 0;
            GetArcMidPoint(cut.X1, cut.Y1, cut.X2, cut.Y2, cut.R, mx, my);
            const int regionIndex = FindConturAtPoint(RConturs, mx, my);
            if (regionIndex < 0)
                continue;
            TXMLItem *region = RConturs->SubItems(regionIndex);
            // Every insertion adds a vertex where the cut crosses an edge; a
            // cut crosses a region a bounded number of times, so the bound
            // only guards against a walk that would not settle.
            int insertionsLeft = 4 * region->Count() + 16;
            int v1 = -1;
            int v2 = -1;
            bool restart = true;
            while (restart) {
                restart = false;
                v1 = -1;
                v2 = -1;
                const int n = region->Count();
                for (int j = 0; j < n; ++j) {
                    const TXMLItem *a = region->SubItems(j);
                    const TXMLItem *b = region->SubItems((j + 1) % n);
                    double px = 0, py = 0, qx = 0, qy = 0;
                    if (!SegmentsIntersection(cut.X1, cut.Y1, cut.X2, cut.Y2, cut.R, Num(a, mn::X),
                                              Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y),
                                              Num(a, mn::R), true, true, px, py, qx, qy))
                        continue;
                    const bool pNew = !SamePoint(px, py, a) && !SamePoint(px, py, b);
                    const bool qNew = !SamePoint(qx, qy, a) && !SamePoint(qx, qy, b);
                    if ((pNew || qNew) && insertionsLeft > 0) {
                        --insertionsLeft;
                        if (pNew)
                            InsertVertex(region, j, px, py);
                        else
                            InsertVertex(region, j, qx, qy);
                        restart = true;
                        break;
                    }
                    if (SamePoint(px, py, a) || SamePoint(qx, qy, a)) {
                        v1 = v1 < 0 ? j : std::min(v1, j);
                        v2 = std::max(v2, j);
                    }
                }
            }
            if (v1 < 0 || v1 >= v2)
                continue;
            const TXMLItem *vertex1 = region->SubItems(v1);
            const TXMLItem *vertex2 = region->SubItems(v2);
            double r = cut.R;
            if (SegmentLength(cut.X1, cut.Y1, Num(vertex2, mn::X), Num(vertex2, mn::Y), 0)
                < SegmentLength(cut.X1, cut.Y1, Num(vertex1, mn::X), Num(vertex1, mn::Y), 0))
                r = -r;
            DivContur(RConturs, regionIndex, v1, v2, r, cut.Index + 1, cut.VConfigID);
        }

        if (!RConturLines)
            continue;
        const TXMLItem *line = Lines->SubItems(i);
        const double w = Num(GetConfigRecord(line), SN);
        double mx = 0;
        double my = 0;
        GetArcMidPoint(Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2), Num(line, mn::Y2),
                       Num(line, mn::R), mx, my);
        for (int k = RConturs->Count() - 1; k >= 0; --k) {
            const TXMLItem *region = RConturs->SubItems(k);
            bool strip = false;
            if (region->Count() == 2 && w == 0) {
                double ix = 0;
                double iy = 0;
                GetConturInnerPoint(region, 1, false, ix, iy);
                strip = SameCoord(ix, mx) && SameCoord(iy, my);
            } else if (w != 0) {
                strip = PointInContur(region, mx, my);
            }
            if (!strip)
                continue;
            AppendCopy(RConturLines, region)->SetAsInteger(i);
            RConturs->Delete(k);
        }
    }

    for (int k = 0; k < RConturs->Count(); ++k) {
        TidyRegion(RConturs->SubItems(k));
        RemoveSpikes(RConturs->SubItems(k));
    }

    if (RConturLines) {
        for (int i = 0; i < Lines->Count(); ++i) {
            const double w = Num(GetConfigRecord(Lines->SubItems(i)), SN);
            if (w >= 0)
                continue;
            for (int k = 0; k < RConturs->Count(); ++k) {
                TXMLItem *region = RConturs->SubItems(k);
                const int n = region->Count();
                for (int v = 0; v < n; ++v) {
                    TXMLItem *a = region->SubItems(v);
                    if (Int(a, mn::LIT) != i + 1)
                        continue;
                    TXMLItem *b = region->SubItems((v + 1) % n);
                    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, nr = 0;
                    OffsetSegment(Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y),
                                  Num(a, mn::R), 2 * w, x1, y1, x2, y2, nr);
                    SetNum(a, mn::X, x1);
                    SetNum(a, mn::Y, y1);
                    SetNum(a, mn::R, nr);
                    SetNum(b, mn::X, x2);
                    SetNum(b, mn::Y, y2);
                }
            }
        }
    }

    int dropped = 0;
    for (int k = RConturs->Count() - 1; k >= 0; --k) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        GetConturBounds(RConturs->SubItems(k), minX, minY, maxX, maxY, false);
        if (maxX - minX == 0 || maxY - minY == 0) {
            RConturs->Delete(k);
            ++dropped;
        }
    }
    SortConturs(RConturs, Bool(DConfig(), mn::NewSortAlgo));
    return dropped;
}

void TZkImage::DivContur(TXMLItem *Conturs, int CI, int V1, int V2, double R, int LI, int VConfigID)
{
    const TXMLItem *source = Conturs->SubItems(CI);
    TXMLItem *a = Conturs->New(source->Name());
    TXMLItem *b = Conturs->New(source->Name());
    a->SetAsInteger(1);
    b->SetAsInteger(1);
    const QString levelKey = QStringLiteral("LI_") + QString::number(FLevel);
    const auto markChord = [&](TXMLItem *vertex, double r) {
        SetNum(vertex, mn::R, r);
        SetInt(vertex, mn::LI, LI);
        SetInt(vertex, mn::LIT, LI);
        Item(vertex, levelKey)->SetAsInteger(LI);
        SetInt(vertex, mn::VConfigID, VConfigID);
    };
    for (int j = 0; j < source->Count(); ++j) {
        const TXMLItem *vertex = source->SubItems(j);
        if (j <= V1 || j >= V2) {
            TXMLItem *copy = AppendCopy(a, vertex);
            if (j == V1)
                markChord(copy, R);
        }
        if (j >= V1 && j <= V2) {
            TXMLItem *copy = AppendCopy(b, vertex);
            if (j == V2)
                markChord(copy, -R);
        }
    }
    Conturs->Delete(CI);
    if (!Bool(DConfig(), mn::NewSortAlgo))
        return;
    double aMinX = 0, aMinY = 0, aMaxX = 0, aMaxY = 0;
    double bMinX = 0, bMinY = 0, bMaxX = 0, bMaxY = 0;
    GetConturBounds(a, aMinX, aMinY, aMaxX, aMaxY, false);
    GetConturBounds(b, bMinX, bMinY, bMaxX, bMaxY, false);
    if (SameCoord(aMinX, bMinX))
        aMinX = bMinX;
    if (SameCoord(aMaxY, bMaxY))
        aMaxY = bMaxY;
    const bool bFirst = aMaxY < bMaxY || (aMaxY == bMaxY && aMinX > bMinX);
    Conturs->Move(bFirst ? b : a, CI);
    Conturs->Move(bFirst ? a : b, CI + 1);
}
