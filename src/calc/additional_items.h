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

// The element identifiers (pid) and mosquito-net cells of an additional item
// of Type with Col pieces: types 1, 5 and 12 get Col new elements, each named
// once per product copy; a net's cells "(M" n ")" run on after the ColMS nets
// numbered before; a type-12 element is registered with the length Par1.
struct ItemNumbering {
    QString pid;
    QString cells;
};
ItemNumbering NumberItemElements(int Type, int Col, double Par1);

// Element identifiers and piece numbers for the CalcSpisok rows of numbered
// positions (the item's NPOS, or NPOSF in a product without frame or area)
// that have none yet: one identifier per piece of the product, each named
// once per product copy, at most 100 per row.
void AssignPositionElementIDs();
