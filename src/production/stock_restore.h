#pragma once

#include <functional>

class FbTransaction;

// Whether a profile's offcuts are shared by all workshops (OptRWMans).
using SharedProfileTest = std::function<bool(int ProfileID)>;

// Replaces the remnant stock of a workshop (0: the rows without one), and of
// every shared profile, by the rows of a stock history entry; rows of other
// workshops stay, restored shared profiles get no workshop. All of it is
// written and committed at once, or nothing is.
void RestoreStockFromHistory(FbTransaction &Orders, int HistoryID, int Workshop, const SharedProfileTest &Shared);
