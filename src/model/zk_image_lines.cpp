// Offset lines: the two sides of every bar, clipped at what they meet.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/work_conturs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The nearest crossing on one side of the moved line's middle.
struct Crossing {
    // While this is false, the first crossing offered on this side is taken whatever its distance,
    // so the zero in Distance is not mistaken for a very near crossing.
    bool Found = false;
    double X = 0;
    double Y = 0;
    double Distance = 0;
    // Position of the met item in the builder's list. It ends up as V1 or V2, so entries ahead of
    // it must not be removed or reordered.
    int Index = 0;
    int T = 0;
    double R = 0;
};

// Whether the moved line (an unbounded straight line, or the full circle of
// an arc) can meet an item: only what lies in the item's box can count as a
// crossing on it, so a box wholly to one side of the line, or wholly inside or
// outside the circle, gives none.
bool MayCross(const OffsetLine &Item, double SX, double SY, double EX, double EY, double R)
{
    const double xs[2] = {Item.MinX, Item.MaxX};
    const double ys[2] = {Item.MinY, Item.MaxY};
    if (R != 0) {
        double cx = 0;
        double cy = 0;
        GetArcCenter(SX, SY, EX, EY, R, cx, cy);
        const double radius = ArcRadius(SX, SY, EX, EY, R);
        // Clamping the centre into the box gives the box point nearest to it. With the centre at
        // (0, 0) and a box of x 3..5, y 4..6, that point is (3, 4) at distance 5, so a circle of
        // radius 4 cannot reach the box.
        const double nearX = std::clamp(cx, Item.MinX, Item.MaxX) - cx;
        const double nearY = std::clamp(cy, Item.MinY, Item.MaxY) - cy;
        if (std::sqrt(nearX * nearX + nearY * nearY) > radius)
            return false;
        // The farthest point of a box from the centre is one of its corners. In the same box it is
        // (5, 6), about 7.81 away: radius 6 passes, while radius 8 leaves the whole box inside the
        // circle.
        double farthest = 0;
        for (const double x : xs) {
            for (const double y : ys)
                farthest = std::max(farthest, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)));
        }
        return farthest >= radius;
    }
    const double dx = EX - SX;
    const double dy = EY - SY;
    // A line of zero length has no direction, and the side test below would give 0 for each corner
    // and let every box through. The point itself is tested against the box instead.
    if (dx == 0 && dy == 0)
        return SX >= Item.MinX && SX <= Item.MaxX && SY >= Item.MinY && SY <= Item.MaxY;
    bool left = false;
    bool right = false;
    for (const double x : xs) {
        for (const double y : ys) {
            // The sign of the cross product tells which side of the line a corner is on. Zero
            // counts for both sides, so a box that merely touches the line passes. For a line from
            // (0, 0) to (10, 0), a box of y 2..4 gives 20 and 40 and is rejected, and y 0..4 gives
            // 0 and 40 and is kept.
            const double side = dx * (y - SY) - dy * (x - SX);
            left = left || side >= 0;
            right = right || side <= 0;
        }
    }
    return left && right;
}

// Builds an offset-line list: contour edges first, then the clipped sides of
// the bars, each clipped against what the list holds when it comes.
class OffsetLineBuilder {
public:
    // The builder works in place on the caller's vector, which has to outlive it.
    explicit OffsetLineBuilder(std::vector<OffsetLine> &lines)
        : FLines(lines)
    {
    }

    void AddConturEdges(const WorkConturs &Conturs)
    {
        for (int c = 0; c < int(Conturs.size()); ++c) {
            const WorkContur &contur = Conturs[std::size_t(c)];
            const int n = contur.Count();
            // The modulo joins the last vertex back to the first, so a contour of n vertices gives
            // n edges.
            for (int v = 0; v < n; ++v)
                FLines.push_back(OffsetLine::Edge(contur.Vertex(v), contur.Vertex((v + 1) % n), v, c));
        }
    }

    // Clips the moved line (S, E, R') at the nearest crossings on each side of
    // its middle and appends it; with Upd the source line takes the clip.
    bool AddOffsetLine(TXMLItem *Source, int SourceIndex, double SX, double SY, double EX, double EY,
                       double R, bool Upd)
    {
        // The list and the source stay untouched until both ends are found and the duplicate test
        // has passed, so a false result has no side effects.
        Crossing start;
        Crossing end;
        // This is the middle of the chord, also for an arc. The distances compared below are
        // straight ones from this point.
        const double cx = (SX + EX) / 2;
        const double cy = (SY + EY) / 2;
        double dx = 0;
        double dy = 0;
        PolarPoint(SX, SY, cx, cy, 10, M_PI / 2, cx, cy, true, dx, dy);
        const auto keep = [&](int k, const OffsetLine &item, double x, double y) {
            // The line through the middle and (dx, dy) divides the crossings into two groups, and
            // one exactly on it goes to start. The strict comparison lets the earlier list item
            // win when two are equally near.
            Crossing &side = PointSideOfLine(cx, cy, dx, dy, x, y) >= 0 ? start : end;
            const double distance = SegmentLength(cx, cy, x, y, 0);
            if (!side.Found || distance < side.Distance)
                side = {true, x, y, distance, k, item.T, item.R};
        };
        for (int k = 0; k < int(FLines.size()); ++k) {
            const OffsetLine &item = FLines[std::size_t(k)];
            if (!MayCross(item, SX, SY, EX, EY, R))
                continue;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // The moved line is not limited to its own ends, so a short side grows until it meets
            // something. A side from x = 10 to x = 20 has its middle at 15; with items crossing at
            // 0, 60 and 100 it becomes 0 to 60.
            if (!SegmentsIntersection(SX, SY, EX, EY, R, item.X1, item.Y1, item.X2, item.Y2, item.R,
                                      false, true, x1, y1, x2, y2))
                continue;
            keep(k, item, x1, y1);
            keep(k, item, x2, y2);
        }
        // A side that meets something in only one direction is dropped, not left open at the other
        // end.
        if (!start.Found || !end.Found)
            return false;
        for (const OffsetLine &item : FLines) {
            if (!SameCoord(item.R, R))
                continue;
            // The same segment may already be in the list, drawn either way round, so both orders
            // of the ends are compared.
            const bool forward = SameCoord(item.X1, start.X) && SameCoord(item.Y1, start.Y)
                                 && SameCoord(item.X2, end.X) && SameCoord(item.Y2, end.Y);
            const bool backward = SameCoord(item.X1, end.X) && SameCoord(item.Y1, end.Y)
                                  && SameCoord(item.X2, start.X) && SameCoord(item.Y2, start.Y);
            if (forward || backward)
                return false;
        }
        OffsetLine side = OffsetLine::Side(start.X, start.Y, end.X, end.Y, R, SourceIndex);
        side.V1 = start.Index;
        side.T1 = start.T;
        side.V2 = end.Index;
        side.T2 = end.T;
        side.VConfigID = Txt(Source, mn::ConfigID);
        side.NOR = Txt(Source, mn::NOR);
        FLines.push_back(side);
        // These references must be taken after push_back, which may reallocate the vector and
        // leave earlier ones dangling.
        OffsetLine &s1 = FLines[std::size_t(start.Index)];
        OffsetLine &s2 = FLines[std::size_t(end.Index)];
        if (Upd) {
            SetNum(Source, mn::X1, start.X);
            SetNum(Source, mn::Y1, start.Y);
            SetNum(Source, mn::X2, end.X);
            SetNum(Source, mn::Y2, end.Y);
            SetInt(Source, mn::V1, start.Index);
            SetTxt(Source, mn::V1Config, s1.VConfigID);
            SetInt(Source, mn::V1Type, SegmentDirection(s1.X1, s1.Y1, s1.X2, s1.Y2, s1.R));
            SetInt(Source, mn::T1, start.T);
            SetNum(Source, mn::LR1, start.R);
            SetInt(Source, mn::V2, end.Index);
            SetTxt(Source, mn::V2Config, s2.VConfigID);
            SetInt(Source, mn::V2Type, SegmentDirection(s2.X1, s2.Y1, s2.X2, s2.Y2, s2.R));
            SetInt(Source, mn::T2, end.T);
            SetNum(Source, mn::LR2, end.R);
        }
        // The met items are marked for every accepted line, with or without Upd, and RemoveLast
        // does not undo it.
        s1.EC = true;
        s2.EC = true;
        return true;
    }

    // Valid only straight after an AddOffsetLine that returned true; otherwise it would drop an
    // unrelated entry.
    void RemoveLast() { FLines.pop_back(); }

private:
    std::vector<OffsetLine> &FLines;
};

// A null list gives an empty vector. The pointers still belong to the list.
std::vector<TXMLItem *> Children(TXMLItem *List)
{
    std::vector<TXMLItem *> children;
    for (int i = 0; List && i < List->Count(); ++i)
        children.push_back(List->SubItems(i));
    return children;
}

} // namespace

// The stored lines are loaded first, so new sides are clipped against them too, and the contour
// edges are numbered after them.
void TZkImage::GetLines(const TXMLItem *Conturs, TXMLItem *GLines, TXMLItem *Lines, const QString &SN,
                        bool UL)
{
    std::vector<OffsetLine> items;
    for (int i = 0; i < Lines->Count(); ++i)
        items.push_back(OffsetLine::Stored(Lines->SubItems(i)));
    const WorkConturs conturs = Conturs ? ReadWorkConturs(Conturs) : WorkConturs();
    GetWorkLines(Conturs ? &conturs : nullptr, Children(GLines), items, SN, UL);
    ChildWriter list(Lines);
    WriteOffsetLines(list, items);
}

// Unlike GetLines, this starts from an empty list, so the lines stored before have no influence on
// the new ones.
void TZkImage::RebuildLines(const TXMLItem *Conturs, TXMLItem *GLines, TXMLItem *Lines,
                            const QString &SN, bool UL)
{
    std::vector<OffsetLine> items;
    const WorkConturs conturs = Conturs ? ReadWorkConturs(Conturs) : WorkConturs();
    GetWorkLines(Conturs ? &conturs : nullptr, Children(GLines), items, SN, UL);
    ChildWriter list = RewriteList(Lines);
    WriteOffsetLines(list, items);
}

// The order of GLines matters: a bar is clipped against the sides of the bars before it, not of
// those after it. A null Conturs means no contour edges and no test of where a bar lies.
void TZkImage::GetWorkLines(const WorkConturs *Conturs, const std::vector<TXMLItem *> &GLines,
                            std::vector<OffsetLine> &Lines, const QString &SN, bool UL)
{
    OffsetLineBuilder builder(Lines);
    if (Conturs)
        builder.AddConturEdges(*Conturs);
    for (int l = 0; l < int(GLines.size()); ++l) {
        TXMLItem *line = GLines[std::size_t(l)];
        const double xn = Num(line, mn::XN), yn = Num(line, mn::YN);
        const double xk = Num(line, mn::XK), yk = Num(line, mn::YK);
        const double r = Num(line, mn::R);
        double mx = 0;
        double my = 0;
        GetArcMidPoint(xn, yn, xk, yk, r, mx, my);
        // A bar belongs to the drawing only if the middle of its axis lies in a contour. Skipped
        // bars still use up their index, so l remains the position in GLines.
        if (Conturs && FindWorkConturAtPoint(*Conturs, mx, my) < 0)
            continue;
        // The axis is added only to have its clipped ends written to the source, then taken out so
        // that no side is clipped against it. The axis is read from XN..YK and written to X1..Y2,
        // so a repeated run starts from the same geometry.
        if (UL && builder.AddOffsetLine(line, l, xn, yn, xk, yk, r, true))
            builder.RemoveLast();

        const TXMLItem *record = GetConfigRecord(line);
        const int alType = Int(line, mn::AlType);
        const int alMode = Int(line, mn::AlMode);
        const int alPos = Int(line, mn::AlPos);
        const double width = Num(record, SN);
        // Only widths above 1 are rounded, which keeps the floor below from turning a narrow bar
        // into one of zero width. A width of 2.5 becomes 2 on one side and 3 on the other, 5 in
        // all.
        const bool roundWidth = FRoundLineW && alType == 0 && width > 1;

        double w = roundWidth ? std::floor(width) : width;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, nr = 0, mx2 = 0, my2 = 0;
        OffsetSegment(xn, yn, xk, yk, r, w, x1, y1, x2, y2, nr);
        GetArcMidPoint(x1, y1, x2, y2, nr, mx2, my2);
        // With zero width the side coincides with the axis, so the alignment test is skipped and
        // this single line stands for the bar; the second side is then left out.
        if (w == 0 || !CheckAlignPointOFLine(mx2, my2, mx, my, alType, alMode, alPos))
            builder.AddOffsetLine(line, l, x1, y1, x2, y2, nr, false);
        if (width == 0)
            continue;
        w = roundWidth ? std::ceil(width) : width;
        OffsetSegment(xn, yn, xk, yk, r, -w, x1, y1, x2, y2, nr);
        GetArcMidPoint(x1, y1, x2, y2, nr, mx2, my2);
        if (!CheckAlignPointOFLine(mx2, my2, mx, my, alType, alMode, alPos))
            builder.AddOffsetLine(line, l, x1, y1, x2, y2, nr, false);
    }
}
