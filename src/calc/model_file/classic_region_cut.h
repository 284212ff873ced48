#pragma once

#include "model/line_model/line_geometry.h"

class TLineModel;
class TXMLItem;

// The part of a classic product that a model document holds when a caller
// writes one region of it (CurrentRegion): 1 the whole product, a contour
// CConturR..-1 the part lying in it, 0 the regions lying in no contour.
// Region numbers of a part count only the regions the part keeps.
class ClassicRegionCut {
public:
    ClassicRegionCut(const TLineModel &Model, int CurrentRegion);

    bool Whole() const { return FRegion == 1; }
    int Region() const { return FRegion; }
    // Region i (1..CConturS, or a contour) belongs to the part: its
    // enclosing contour is the part's.
    bool Keeps(int i) const;
    // The middle of the segment lies in the part's region (always for a
    // model without contours).
    bool KeepsSegment(LinePoint P1, LinePoint P2) const;
    // How many of the regions 1..Last the part keeps.
    int KeptCount(int Last) const;
    // Region number n counted over the kept regions only.
    int Renumbered(int n) const;
    // The additions of a part: with a contour chosen only those bound to a
    // region stay; those of regions the part drops go, and the rest are
    // renumbered.
    void CutAdditions(TXMLItem *Kompl) const;

private:
    const TLineModel &FModel;
    int FRegion;
};
