#pragma once

#include "combination_names.h"
#include "cut_job_preparation.h"

#include <QHash>
#include <QString>
#include <QVariant>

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

// The split values of the construction the data module stands on, with the
// catalogue names read once per ID (whatever the data module's catalogue
// sets are filtered to).
class SplitValueReader {
public:
    explicit SplitValueReader(TDM &DM) : FDM(DM) {}
    // Strict raises for a missing profile system, construction type or seal type.
    SplitValues Current(bool Strict);

private:
    QString Name(const char *Table, const char *Field, int ID, bool Strict, const char *Missing, const char *Tail);

    TDM &FDM;
    QHash<QString, QVariant> FNames; // by table and ID; null when missing
};

// TAddToManf.RefreshOffers: the constructions of the selected orders (All),
// or of the current order only, checking the right "opt" on the batches
// (OnBatchesPage) and on each order.
BatchContents CollectBatchContents(TDM &DM, bool All, bool OnBatchesPage);
