#pragma once

#include "calc/stages/pane_size.h"

#include <QString>

#include <vector>

class DataSet;

// A growing list of pane records used from index 1; index 0 stays empty and
// the entry behind the last one is always there as the swap slot, so the
// list keeps spare entries by the shared growth rule. Unlike the
// calculation's pane table it has no upper bound.
class PaneList {
public:
    int Count() const { return FCount; }
    TPaneSize &operator[](int Index) { return FItems[std::size_t(Index)]; }
    const TPaneSize &operator[](int Index) const { return FItems[std::size_t(Index)]; }
    // A new entry at Count() + 1, cleared: an entry never inherits the
    // values an earlier use of its slot left behind.
    TPaneSize &Append();
    void Append(const TPaneSize &Pane) { Append() = Pane; }
    // Forgets the entries; the capacity stays.
    void Clear() { FCount = 0; }
    int Capacity() const { return int(FItems.size()); }

private:
    std::vector<TPaneSize> FItems;
    int FCount = 0;
};

// The user's choices for grouping and ordering pane lists.
struct PaneSortSettings {
    bool SeparatePositions = false;   // panes of different positions are not grouped
    bool NoGrouping = false;          // nothing is grouped
    bool NoFormulaOrder = false;      // no ordering by formula
    bool FormulaAcrossOffers = false; // the formula order runs across offers
    bool BySizes = false;             // ascending by the smaller side
    bool BySizesDescending = false;   // descending by the smaller side

    // The settings of the working session's catalogue and configuration.
    static PaneSortSettings FromSession();
};

// Sizes of panes compare as whole millimetres, halves going to the even
// neighbour.
int PaneRound(double Value);

// Groups identical rectangular panes without glazing bars (the whole
// quantity ends on the group's last entry, the others keep 0), then orders
// entries 1..Count by size and by formula as Settings ask. Every order is
// stable; the formula order moves entries only among neighbours of one
// offer unless FormulaAcrossOffers is set.
void SortPaneList(PaneList &List, const PaneSortSettings &Settings);

// Empties Set and writes the entries 1..Count of List with a quantity into it.
void FillPanesDataSet(const PaneList &List, DataSet &Set);
