// Read-only queries: record owners, dimension chains, line regions and
// coordinate marks.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/work_conturs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Chains are equal when they have the same number of items and exactly equal values in the same
// order. Thus 100, 200 differs from 200, 100, two empty chains are equal, and fields other than
// Value play no part.
bool SameChain(const TXMLItem *A, const TXMLItem *B)
{
    if (A->Count() != B->Count())
        return false;
    for (int i = 0; i < A->Count(); ++i) {
        if (Num(A->SubItems(i), mn::Value) != Num(B->SubItems(i), mn::Value))
            return false;
    }
    return true;
}

void AddMark(TXMLItem *List, double Value, int T)
{
    // A null list is accepted, so a caller may collect the marks of one axis only.
    if (!List)
        return;
    TXMLItem *mark = List->New(QStringLiteral("Item"));
    SetNum(mark, mn::Value, Value);
    SetInt(mark, mn::T, T);
}

// Keeps the first mark of each value, in its place, then orders the marks by
// value, equal values keeping their order.
void GroupAndSortMarks(TXMLItem *List)
{
    if (!List)
        return;
    // The items are gathered before anything is deleted, because deletions shift the positions in
    // the list.
    std::vector<std::pair<double, TXMLItem *>> marks;
    for (int i = 0; i < List->Count(); ++i)
        marks.emplace_back(Num(List->SubItems(i), mn::Value), List->SubItems(i));
    std::vector<std::pair<double, TXMLItem *>> kept;
    for (const auto &mark : marks) {
        // Values are compared exactly, so 100 and 100.4 both stay. The T of a dropped mark is lost
        // with it.
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const auto &k) { return k.first == mark.first; });
        if (seen)
            List->Delete(List->IndexOf(mark.second));
        else
            kept.push_back(mark);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Filling the places from the front leaves those before i final. Marks 300, 100, 300, 200 are
    // first cut to 300, 100, 200 and end as 100, 200, 300.
    for (int i = 0; i < int(kept.size()); ++i)
        List->Move(kept[std::size_t(i)].second, i);
}

// The X and Y of each axis-extreme point of an arc edge that lies on the arc
// (an arch's apex), in whole millimetres like the edge's vertices.
void AddArcExtremeMarks(TXMLItem *Xlist, TXMLItem *YList, double X1, double Y1, double X2, double Y2,
                        double R, int T)
{
    double cx = 0;
    double cy = 0;
    GetArcCenter(X1, Y1, X2, Y2, R, cx, cy);
    const double r = ArcRadius(X1, Y1, X2, Y2, R);
    // The four candidates are the circle's leftmost, rightmost, lowest and highest points. A half
    // circle from (0, 0) to (200, 0) has its centre at (100, 0), and its apex at y = 100 or y =
    // -100 adds 100 to the X marks and that y to the Y marks.
    for (const auto &[x, y] : {std::pair{cx - r, cy}, {cx + r, cy}, {cx, cy - r}, {cx, cy + r}}) {
        if (PointOnArc(x, y, X1, Y1, X2, Y2, R)) {
            AddMark(Xlist, std::nearbyint(x), T);
            AddMark(YList, std::nearbyint(y), T);
        }
    }
}

} // namespace

// Contours are searched before lines, so a contour record wins if both carry the ID. When nothing
// is found Rec1 is null and the two indexes keep their old values, so test Rec1 before using them.
void TZkImage::FindRecByID(int ID, int FLevel, TXMLItem *&Rec1, int &Rec1Index1,
                           int &Rec1Index2) const
{
    Rec1 = nullptr;
    if (ID == 0)
        return;
    const TXMLItem *level = LevelItem(FLevel);
    if (const TXMLItem *conturs = FindItem(level, mn::Conturs)) {
        for (int i = 0; i < conturs->Count(); ++i) {
            const TXMLItem *contur = conturs->SubItems(i);
            for (int j = 0; j < contur->Count(); ++j) {
                if (Int(contur->SubItems(j), mn::ConfigID) == ID) {
                    Rec1 = contur->SubItems(j);
                    Rec1Index1 = i;
                    Rec1Index2 = j;
                    return;
                }
            }
        }
    }
    if (const TXMLItem *lines = FindItem(level, mn::Lines)) {
        for (int i = 0; i < lines->Count(); ++i) {
            if (Int(lines->SubItems(i), mn::ConfigID) == ID) {
                Rec1 = lines->SubItems(i);
                Rec1Index1 = i;
                // A second index of -1 tells a line from a contour record, whose second index is
                // its place within the contour.
                Rec1Index2 = -1;
                return;
            }
        }
    }
}

// Only neighbours are compared: A, A, B becomes A, B, but A, B, A stays as it is. Going backwards
// keeps the remaining indexes valid after a deletion.
void TZkImage::MergeSizes(TXMLItem *Size) const
{
    for (int i = Size->Count() - 1; i >= 1; --i) {
        if (SameChain(Size->SubItems(i), Size->SubItems(i - 1)))
            Size->Delete(i);
    }
}

// Removes from Size2 every chain that Size1 also holds, repeated ones included; Size1 is left
// unchanged.
void TZkImage::MergeTwoSizes(const TXMLItem *Size1, TXMLItem *Size2) const
{
    for (int i = Size1->Count() - 1; i >= 0; --i) {
        for (int j = Size2->Count() - 1; j >= 0; --j) {
            if (SameChain(Size1->SubItems(i), Size2->SubItems(j)))
                Size2->Delete(j);
        }
    }
}

double TZkImage::CalcAngle(const TXMLItem *XMLItem, int I, const QString &SN) const
{
    Q_UNUSED(XMLItem);
    Q_UNUSED(I);
    Q_UNUSED(SN);
    return 90.0;
}

// Reads the level 1 contours afresh on each call. Without contours the result is -1.
int TZkImage::GetLineNor(const TXMLItem *Line) const
{
    const TXMLItem *fields = FindItem(LevelItem(1), mn::Conturs);
    return LineNorIn(fields ? ReadWorkConturs(fields) : WorkConturs(), Line);
}

int TZkImage::LineNorIn(const std::vector<WorkContur> &Fields, const TXMLItem *Line)
{
    double mx = 0;
    double my = 0;
    GetArcMidPoint(Num(Line, mn::XN), Num(Line, mn::YN), Num(Line, mn::XK), Num(Line, mn::YK),
                   Num(Line, mn::R), mx, my);
    int result = -1;
    for (int i = 0; i < int(Fields.size()); ++i) {
        // The loop does not stop at the first hit, so where contours overlap the last one wins: a
        // middle inside contours 0 and 2 gives 2.
        if (Fields[std::size_t(i)].Contains(mx, my))
            result = i;
    }
    return result;
}

void TZkImage::GetVertexCoors(const TXMLItem *Conturs, const TXMLItem *Lines, TXMLItem *Xlist,
                              TXMLItem *YList, int DT) const
{
    for (int c = 0; Conturs && c < Conturs->Count(); ++c) {
        const TXMLItem *contur = Conturs->SubItems(c);
        const int n = contur->Count();
        for (int v = 0; v < n; ++v) {
            const TXMLItem *a = contur->SubItems(v);
            // An edge takes its R from its first vertex, and the last edge runs back to vertex 0.
            const TXMLItem *b = contur->SubItems((v + 1) % n);
            AddMark(Xlist, std::nearbyint(Num(a, mn::X)), DT);
            AddMark(YList, std::nearbyint(Num(a, mn::Y)), DT);
            if (Num(a, mn::R) != 0)
                AddArcExtremeMarks(Xlist, YList, Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y),
                                   Num(a, mn::R), DT);
        }
    }
    // Line ends as they are, so that a vertex snaps exactly onto a line's end.
    for (int l = 0; Lines && l < Lines->Count(); ++l) {
        const TXMLItem *line = Lines->SubItems(l);
        // A line's own T can raise the mark above DT but not lower it: with DT 1, a line with T 3
        // gives 3 and one with T 0 gives 1.
        const int t = std::max(DT, Int(line, mn::T));
        AddMark(Xlist, Num(line, mn::X1), t);
        AddMark(Xlist, Num(line, mn::X2), t);
        AddMark(YList, Num(line, mn::Y1), t);
        AddMark(YList, Num(line, mn::Y2), t);
    }
    // Grouping comes last and covers the whole list, including marks present before the call. As
    // the first mark of a value survives, a vertex mark takes precedence over an equal line end.
    GroupAndSortMarks(Xlist);
    GroupAndSortMarks(YList);
}
