/*
 * Answers containment and nearness questions about contours and line lists held as XML items,
 * keeping parsed points, boxes, inner points and search grids while the cache is open. A
 * ContourCacheScope opens it and closes it again; while it is closed the same questions are
 * answered by reading the items afresh. Entries are keyed by the item's address and a parsed
 * contour is not read again until the cache is emptied, so contours must neither change nor be
 * freed while a scope is alive. Point tests go through PointIn, which rejects by box before
 * running the full test.
 */
#include "calc/product/contour_cache.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"

namespace {

// As ConturInConturByPoint takes a contour's inner point.
constexpr int InnerPointSteps = 5;
// A point this far outside a contour's box is outside the contour whatever
// ray the containment test takes; nearer points are tested in full.
constexpr double BoxMargin = 1.0;

// A missing field reads as 0, here and in Integer, so an incomplete line still yields an entry and
// the positions in the list stay aligned with the sub-items.
double Number(const TXMLItem *Line, const QString &Name)
{
    const TXMLItem *field = FindItem(Line, Name);
    return field ? field->AsFloat() : 0.0;
}

int Integer(const TXMLItem *Line, const QString &Name)
{
    const TXMLItem *field = FindItem(Line, Name);
    return field ? field->AsInteger() : 0;
}

std::shared_ptr<const CrossLines> ReadLines(const TXMLItem *Lines)
{
    auto lines = std::make_shared<CrossLines>();
    lines->reserve(size_t(Lines->SubItemCount()));
    for (int i = 0; i < Lines->SubItemCount(); ++i) {
        const TXMLItem *line = Lines->SubItems(i);
        // The values fill CrossLine by position, so their order has to follow the order of its
        // members.
        lines->push_back({Integer(line, QStringLiteral("T")), Number(line, QStringLiteral("X1")),
                          Number(line, QStringLiteral("Y1")), Number(line, QStringLiteral("X2")),
                          Number(line, QStringLiteral("Y2")), Integer(line, QStringLiteral("Index")),
                          Integer(line, QStringLiteral("V1")), Integer(line, QStringLiteral("V2"))});
    }
    return lines;
}

} // namespace

// The shared pointer keeps the lines alive for a caller that still holds them after the cache is
// emptied.
std::shared_ptr<const CrossLines> ContourCache::LinesOf(const TXMLItem *Lines)
{
    if (!FOpen)
        return ReadLines(Lines);
    std::shared_ptr<const CrossLines> &lines = FLines[Lines];
    if (!lines)
        lines = ReadLines(Lines);
    return lines;
}

ContourCache::Shape &ContourCache::Read(const TXMLItem *Contur)
{
    // One lookup either finds the entry or makes an empty one; only a new entry is parsed and
    // measured.
    const auto [at, added] = FShapes.try_emplace(Contur);
    Shape &shape = at->second;
    if (added) {
        shape.Points = ReadContur(Contur);
        GetConturBounds(shape.Points, shape.MinX, shape.MinY, shape.MaxX, shape.MaxY, false);
    }
    return shape;
}

const ContourCache::Shape &ContourCache::WithInner(const TXMLItem *Contur)
{
    Shape &shape = Read(Contur);
    if (!shape.InnerKnown && !shape.Points.empty())
        GetConturInnerPoint(shape.Points, InnerPointSteps, false, shape.InnerX, shape.InnerY);
    // Set for a contour without points too, whose inner point is never computed; callers must
    // check Points before using InnerX and InnerY.
    shape.InnerKnown = true;
    return shape;
}

void ContourCache::Empty()
{
    FShapes.clear();
    FLines.clear();
    FLineGrids.clear();
    FContourGrids.clear();
}

bool ContourCache::FarOutside(const Shape &Contur, double X, double Y)
{
    // With a box from 0 to 100 in X, a point at -0.5 still gets the full test, while one at -1.5
    // is rejected here.
    return X < Contur.MinX - BoxMargin || X > Contur.MaxX + BoxMargin || Y < Contur.MinY - BoxMargin ||
           Y > Contur.MaxY + BoxMargin;
}

ConturPoints ContourCache::Points(const TXMLItem *Contur)
{
    return FOpen ? Read(Contur).Points : ReadContur(Contur);
}

bool ContourCache::InConturByPoint(const TXMLItem *A, const TXMLItem *B)
{
    if (!FOpen)
        return ConturInConturByPoint(A, B);
    const Shape &inner = WithInner(A);
    if (inner.Points.empty())
        return false;
    return PointIn(B, inner.InnerX, inner.InnerY);
}

bool ContourCache::PointIn(const TXMLItem *Contur, double X, double Y)
{
    if (!FOpen)
        return PointInContur(Contur, X, Y);
    const Shape &shape = Read(Contur);
    return !FarOutside(shape, X, Y) && PointInContur(shape.Points, X, Y);
}

int ContourCache::FindAtPoint(const TXMLItem *Conturs, double X, double Y)
{
    if (!FOpen)
        return FindConturAtPoint(Conturs, X, Y);
    // The first match in list order wins where contours overlap; -1 means that none holds the
    // point.
    for (int i = 0; i < Conturs->SubItemCount(); ++i) {
        if (PointIn(Conturs->SubItems(i), X, Y))
            return i;
    }
    return -1;
}

bool ContourCache::LineMidIn(const TXMLItem *Line, const TXMLItem *Contur)
{
    if (!FOpen)
        return LineMidInContur(Line, Contur);
    double X = 0;
    double Y = 0;
    GetLineMidPoint(Line, X, Y);
    return PointIn(Contur, X, Y);
}

bool ContourCache::AnyEdgeMidIn(const TXMLItem *A, const TXMLItem *B)
{
    if (!FOpen)
        return AnyEdgeMidInContur(A, B);
    // PointIn may add B's entry while A's points are being walked, so the reference from Read must
    // survive an insertion into FShapes.
    return ::AnyEdgeMidIn(Read(A).Points, [this, B](double X, double Y) { return PointIn(B, X, Y); });
}

std::vector<PlaneBox> ContourCache::LineBoxes(const TXMLItem *Lines)
{
    std::vector<PlaneBox> boxes;
    // Held here: without an open cache the lines are read afresh.
    const std::shared_ptr<const CrossLines> lines = LinesOf(Lines);
    for (const CrossLine &line : *lines)
        boxes.push_back(PlaneBox::OfSegment(line.X1, line.Y1, line.X2, line.Y2));
    return boxes;
}

std::vector<PlaneBox> ContourCache::ContourBoxes(const TXMLItem *Conturs)
{
    std::vector<PlaneBox> boxes;
    for (int i = 0; i < Conturs->SubItemCount(); ++i) {
        PlaneBox box;
        if (FOpen) {
            const Shape &shape = Read(Conturs->SubItems(i));
            box = {shape.MinX, shape.MinY, shape.MaxX, shape.MaxY};
        } else {
            GetConturBounds(ReadContur(Conturs->SubItems(i)), box.MinX, box.MinY, box.MaxX, box.MaxY, false);
        }
        // One box per contour, in list order, so box i belongs to sub-item i.
        boxes.push_back(box);
    }
    return boxes;
}

std::vector<int> ContourCache::Near(ListGrids &Grids, const TXMLItem *List,
                                    std::vector<PlaneBox> (ContourCache::*Boxes)(const TXMLItem *),
                                    const PlaneBox &Box)
{
    // Widening by the margin FarOutside uses keeps items that lie just beyond the asked box among
    // the candidates.
    const PlaneBox wide = Box.Widened(BoxMargin);
    if (!FOpen)
        return BoxGrid((this->*Boxes)(List)).Meeting(wide);
    ListGrid &grid = Grids[List];
    if (grid.Count != List->SubItemCount()) {
        grid.Count = List->SubItemCount();
        grid.Grid = std::make_shared<const BoxGrid>((this->*Boxes)(List));
    }
    return grid.Grid->Meeting(wide);
}

std::vector<int> ContourCache::LinesNear(const TXMLItem *Lines, const PlaneBox &Box)
{
    return Near(FLineGrids, Lines, &ContourCache::LineBoxes, Box);
}

std::vector<int> ContourCache::ContoursNear(const TXMLItem *Conturs, const PlaneBox &Box)
{
    return Near(FContourGrids, Conturs, &ContourCache::ContourBoxes, Box);
}

ContourCache &ProductContours()
{
    static ContourCache cache;
    return cache;
}

ContourCacheScope::ContourCacheScope(ContourCache &Cache)
    : FCache(Cache)
{
    // Openings are not counted: a second scope on the same cache empties it on entry and closes it
    // for the outer one on exit.
    FCache.Empty();
    FCache.FOpen = true;
}

ContourCacheScope::~ContourCacheScope()
{
    FCache.FOpen = false;
    FCache.Empty();
}
