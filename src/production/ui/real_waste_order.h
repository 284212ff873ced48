#pragma once

#include "production/real_waste.h"

#include <functional>

class DataSet;
class TDM;

// The session's side of the real profile waste: the profile bars of the
// selected orders' constructions from their stored calculations, the goods
// values of the catalogue, and the waste added to the current order as
// additions through the recalculation of its first construction.
class RealWasteOrder {
public:
    explicit RealWasteOrder(TDM &dm);

    // Empties profiles and recprofiles and collects the bars of every
    // construction of the selected orders into recprofiles. A construction
    // whose stored calculation cannot be restored is named and skipped.
    // ServeEvents runs between constructions. Returns how many orders were selected.
    int Collect(DataSet &recprofiles, const std::function<void()> &ServeEvents);

    // The base waste percentage (Mat_recyclers) and the cutting values of a goods record.
    double BaseWaste(int GID) const;
    RealWaste::Goods GoodsOf(int GID) const;

    // Recalculates the order's first construction with the offcuts of
    // recprofiles added, writes the order's offcut checksums and its change
    // record. The modes and the offcut hook are cleared again whatever happens.
    void AddToOrder(DataSet &recprofiles);

    // The bars collected (the main data module's profiles).
    DataSet *Profiles() const;

private:
    void CollectConstruction(DataSet &recprofiles);

    TDM &FDM;
};
