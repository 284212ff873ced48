#pragma once

#include "calc/product/box_grid.h"
#include "model/geometry/contur_geometry.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TXMLItem;

// One line of a list of crossing lines (T, X1, Y1, X2, Y2, Index and the
// lines V1, V2 at its ends); a missing field reads 0.
struct CrossLine {
    int T = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int Index = 0;
    int V1 = 0, V2 = 0;
};
using CrossLines = std::vector<CrossLine>;

// The model's contours and line lists as one product calculation reads them
// again and again: each contour's points, box and inner point, each list's
// lines, read from their elements once. Only while a calculation holds it
// open (ContourCacheScope), when the model stands still; closed, every
// question reads the elements afresh. The answers of the contour questions
// are those of contur_containment.h.
class ContourCache {
public:
    // The lines of the list in their order.
    std::shared_ptr<const CrossLines> LinesOf(const TXMLItem *Lines);
    // The contour's points.
    ConturPoints Points(const TXMLItem *Contur);
    // ConturInConturByPoint.
    bool InConturByPoint(const TXMLItem *A, const TXMLItem *B);
    // PointInContur.
    bool PointIn(const TXMLItem *Contur, double X, double Y);
    // FindConturAtPoint.
    int FindAtPoint(const TXMLItem *Conturs, double X, double Y);
    // LineMidInContur.
    bool LineMidIn(const TXMLItem *Line, const TXMLItem *Contur);
    // AnyEdgeMidInContur.
    bool AnyEdgeMidIn(const TXMLItem *A, const TXMLItem *B);
    // The positions, ascending, of the lines of the list whose box meets Box
    // or passes near it: no other line can cross a segment within Box or end
    // in it.
    std::vector<int> LinesNear(const TXMLItem *Lines, const PlaneBox &Box);
    // The same for the contours of Conturs by their boxes, arcs included: no
    // other contour has a point of its outline within Box.
    std::vector<int> ContoursNear(const TXMLItem *Conturs, const PlaneBox &Box);

private:
    friend class ContourCacheScope;

    struct Shape {
        ConturPoints Points;
        double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
        bool InnerKnown = false;
        double InnerX = 0, InnerY = 0;
    };
    void Empty();
    Shape &Read(const TXMLItem *Contur);
    const Shape &WithInner(const TXMLItem *Contur);
    static bool FarOutside(const Shape &Contur, double X, double Y);
    std::vector<PlaneBox> LineBoxes(const TXMLItem *Lines);
    std::vector<PlaneBox> ContourBoxes(const TXMLItem *Conturs);
    // The grid of List's boxes, made again when the list's length changed.
    struct ListGrid {
        int Count = -1;
        std::shared_ptr<const BoxGrid> Grid;
    };
    using ListGrids = std::unordered_map<const TXMLItem *, ListGrid>;
    std::vector<int> Near(ListGrids &Grids, const TXMLItem *List,
                          std::vector<PlaneBox> (ContourCache::*Boxes)(const TXMLItem *), const PlaneBox &Box);

    bool FOpen = false;
    std::unordered_map<const TXMLItem *, Shape> FShapes;
    std::unordered_map<const TXMLItem *, std::shared_ptr<const CrossLines>> FLines;
    ListGrids FLineGrids;
    ListGrids FContourGrids;
};

// The program's cache, which the product calculation opens.
ContourCache &ProductContours();

// Opens the cache for the life of the scope and empties it at both ends.
class ContourCacheScope {
public:
    explicit ContourCacheScope(ContourCache &Cache);
    ~ContourCacheScope();
    ContourCacheScope(const ContourCacheScope &) = delete;
    ContourCacheScope &operator=(const ContourCacheScope &) = delete;

private:
    ContourCache &FCache;
};
