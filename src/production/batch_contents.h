#pragma once

#include "combination_names.h"
#include "cut_job_preparation.h"

#include <QString>

#include <vector>

class TDM;

// One distinct combination of the selected constructions, with the sums of
// their QQ (q) and QS (qs).
struct Combination {
    SplitValues Values;
    QString Name; // the full name
    int q = 0;
    int qs = 0;

    // "Name - q шт. (qs шт.)", the line of the window's check list.
    QString Line() const;
};

// What the batch window works on: every construction of the selected
// orders and their combinations, sorted by name.
struct BatchContents {
    std::vector<WorkItem> Constructions;
    std::vector<Combination> Combinations;
};

// The split values of the construction the data module stands on. Strict
// raises for a missing profile system, construction type or seal type.
SplitValues CurrentSplitValues(TDM &DM, bool Strict);

// TAddToManf.RefreshOffers: the constructions of the selected orders (All),
// or of the current order only, checking the right "opt" on the batches
// (OnBatchesPage) and on each order.
BatchContents CollectBatchContents(TDM &DM, bool All, bool OnBatchesPage);
