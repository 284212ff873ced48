#pragma once

#include "data/matlist.h"

#include <QHash>
#include <QString>

#include <vector>

// The material lines of the calculations closed for the orders window's
// multi-position actions: one entry per profile name, listed by id. A buffer
// grows over hundreds of closings and is read once at the end, so a merge only
// sums into a compact table of amounts found by name; the rows are put in
// order when the list is read.
class CalcBuffer {
public:
    // The entries by id, those of one id in the order they were added; the
    // amount of each is its znach, in units (mat_type 1).
    const MaterialList &List() const;
    void Reset();
    // Adds the lines of a closed calculation: the amount of each line
    // (qty × znach / mat_type, lines without a positive amount left out) goes
    // to the entry of the same profile name, or to a new entry copied from the
    // line.
    void Merge(const MaterialList &Lines);

private:
    std::vector<matlist> FEntries;  // in the order they were added
    std::vector<double> FAmounts;   // parallel to FEntries
    QHash<QString, int> FByName;    // profile name -> entry
    mutable MaterialList FList;
    mutable bool FListed = true;
};
