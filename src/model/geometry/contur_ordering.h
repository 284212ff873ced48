#pragma once

#include "model/geometry/contur_geometry.h"

#include <cstddef>
#include <vector>

class TXMLItem;

// The two orderings of a model's contour lists; TZkImage's methods of the same
// names delegate here.

// Rectangles first, rows of overlapping heights from the top down and from
// left to right within a row. The walk over neighbouring pairs stays as it is,
// not a general sort: contour positions key the sash codes of stored models.
// Does nothing when the model's DConfig NewSortAlgo is set.
void SortConturs(TXMLItem *Conturs, bool NewSortAlgo);
// The order SortConturs gives, as positions in the list.
std::vector<std::size_t> ConturSortOrder(const std::vector<ConturPoints> &Conturs);
// Groups Conturs by the reference contours of SConturs that hold their inner
// points, in the reference order; the rest follow in their old order.
void SortContursBy(TXMLItem *Conturs, const TXMLItem *SConturs);
