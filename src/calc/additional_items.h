#pragma once

#include <QString>

// The width and height additions of an additional item's SKSSIZE: a number
// wwhh (1525), or two numbers split at "*" or else at "-" (15*25, 15-25). A
// part that does not read as an integer leaves it and the later one at 0.
struct SizeAdditions {
    int Width = 0;
    int Height = 0;
};
SizeAdditions ReadSizeAdditions(const QString &Text);

// Element identifiers and piece numbers for the CalcSpisok rows of numbered
// positions (the item's NPOS, or NPOSF in a product without frame or area)
// that have none yet: one identifier per piece of the product, each named
// once per product copy, at most 100 per row.
void AssignPositionElementIDs();
