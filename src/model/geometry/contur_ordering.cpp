/*
 * Reorders the contours of a list, either by shape and position or after a reference list. Both
 * ways first work out a complete order from copied geometry and only then move the children
 * through ApplyOrder. ConturSortOrder does the positional sort on plain points and returns indexes
 * into its input, so it can also be used without an XML list.
 */
#include "model/geometry/contur_ordering.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"

#include <utility>
#include <vector>

namespace {

constexpr int InnerPointSteps = 5;

struct SortEntry {
    std::size_t Index;
    double MinX, MinY, MaxX, MaxY;
    bool Rectangle;
};

bool YRangesOverlap(const SortEntry &a, const SortEntry &b)
{
    // Ranges that only touch count as overlapping: 0 to 10 and 10 to 20 do.
    return (a.MinY >= b.MinY && a.MinY <= b.MaxY) || (b.MinY >= a.MinY && b.MinY <= a.MaxY);
}

// Rectangles go before other shapes, and two other shapes keep their order. Rectangles whose
// heights overlap form a row sorted by rising MinX; otherwise the one with the larger MinY goes
// first.
bool ShouldSwap(const SortEntry &current, const SortEntry &next)
{
    if (!current.Rectangle)
        return next.Rectangle;
    if (!next.Rectangle)
        return false;
    if (YRangesOverlap(current, next))
        return current.MinX > next.MinX;
    return current.MinY < next.MinY;
}

// Puts the children of List into the given order.
void ApplyOrder(TXMLItem *List, const std::vector<TXMLItem *> &order)
{
    // Works with pointers because each move can shift the indexes of the other children. Positions
    // are filled from the front.
    for (std::size_t position = 0; position < order.size(); ++position)
        List->Move(order[position], int(position));
}

} // namespace

std::vector<std::size_t> ConturSortOrder(const std::vector<ConturPoints> &Conturs)
{
    std::vector<SortEntry> entries;
    for (std::size_t i = 0; i < Conturs.size(); ++i) {
        SortEntry entry{i, 0, 0, 0, 0, IsConturRectangle(Conturs[i])};
        GetConturBounds(Conturs[i], entry.MinX, entry.MinY, entry.MaxX, entry.MaxY, false);
        entries.push_back(entry);
    }
    // A walk back after each swap, as in a gnome sort. The comparison is not a
    // strict order, so the walk is bounded rather than trusted to end.
    const std::size_t count = entries.size();
    // Comparisons can run in a circle: with heights 0-10, 8-20 and 18-30 and MinX 0, 1 and 2, A
    // goes before B and B before C, yet C before A. At the limit the order reached so far stands,
    // still with every entry once, as entries are only swapped.
    const std::size_t maxSteps = 4 * count * count + 16;
    std::size_t i = 0;
    for (std::size_t step = 0; i + 1 < count && step < maxSteps; ++step) {
        SortEntry &current = entries[i];
        const SortEntry &next = entries[i + 1];
        // Evens out nearly equal edges so that a tiny difference does not decide the order; only
        // the entry changes, not the contour.
        if (SameCoord(current.MinX, next.MinX))
            current.MinX = next.MinX;
        if (SameCoord(current.MinY, next.MinY))
            current.MinY = next.MinY;
        if (ShouldSwap(current, next)) {
            std::swap(entries[i], entries[i + 1]);
            if (i > 0)
                --i;
        } else {
            ++i;
        }
    }
    std::vector<std::size_t> order;
    for (const SortEntry &entry : entries)
        order.push_back(entry.Index);
    return order;
}

void SortConturs(TXMLItem *Conturs, bool NewSortAlgo)
{
    if (NewSortAlgo)
        return;
    std::vector<ConturPoints> points;
    for (int i = 0; i < Conturs->SubItemCount(); ++i)
        points.push_back(ReadContur(Conturs->SubItems(i)));
    std::vector<TXMLItem *> order;
    // The indexes refer to the list as read, so the pointers are all collected before anything
    // moves.
    for (const std::size_t i : ConturSortOrder(points))
        order.push_back(Conturs->SubItems(int(i)));
    ApplyOrder(Conturs, order);
}

void SortContursBy(TXMLItem *Conturs, const TXMLItem *SConturs)
{
    struct Copy {
        TXMLItem *Item;
        double X, Y;
        bool Empty;
        bool Taken = false;
    };
    std::vector<Copy> copies;
    for (int i = 0; i < Conturs->SubItemCount(); ++i) {
        TXMLItem *contur = Conturs->SubItems(i);
        const ConturPoints points = ReadContur(contur);
        Copy copy{contur, 0, 0, points.empty()};
        GetConturInnerPoint(points, InnerPointSteps, false, copy.X, copy.Y);
        copies.push_back(copy);
    }
    std::vector<TXMLItem *> order;
    for (int r = 0; r < SConturs->SubItemCount(); ++r) {
        const ConturPoints reference = ReadContur(SConturs->SubItems(r));
        for (Copy &copy : copies) {
            // An empty contour has (0, 0) as its inner point and would wrongly match a reference
            // around that point. Taken leaves a contour with the first reference that holds it.
            if (!copy.Taken && !copy.Empty && PointInContur(reference, copy.X, copy.Y)) {
                copy.Taken = true;
                order.push_back(copy.Item);
            }
        }
    }
    // Contours that no reference claimed follow at the end in their old order, so none is lost.
    for (const Copy &copy : copies) {
        if (!copy.Taken)
            order.push_back(copy.Item);
    }
    ApplyOrder(Conturs, order);
}
