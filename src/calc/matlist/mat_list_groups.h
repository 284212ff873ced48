#pragma once

#include <QString>

#include <vector>

struct MaterialList;

// CalcSpisok ordered so that the rows of one group (equal prof, nos, no,
// pos, pt and znach) stand together, the groups by those keys in turn and
// the rows of a group in their former order. Clears CalcCurrent; the
// pipeline sets it again at its end.
void BuildMatListGroups();

// A material group of the closing step: the rows of one item name.
struct MaterialGroup {
    QString Name;
    std::vector<int> Rows; // indexes into the list, in list order
};
// The groups of rows 0..Last of List by their item name (prof), each name
// once in the order of its first row; rows of no quantity or no name belong
// to none.
std::vector<MaterialGroup> ClosingMaterialGroups(const MaterialList &List);
