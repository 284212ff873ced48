#pragma once

#include "data/matlist.h"

#include <QList>
#include <QString>

class DataSet;

// One merged fittings line of a construction: goods ID, article, amount of
// one piece and pieces.
struct FittingLine {
    int ID = 0;
    QString Name;
    double L = 0;
    double Q = 0;
};

// The lines of a report data set with the fields ID, NAME, L and Q.
QList<FittingLine> ReadFittingLines(DataSet &Lines);

// What the totals take of the calculation catalogue.
class FittingsCatalogue {
public:
    virtual ~FittingsCatalogue() = default;
    // Fills row Index of List with the goods and its prices; false when the
    // catalogue has no such goods.
    virtual bool StoreGoods(arrayofmatlist &List, int Index, int ID) = 0;
    // Whether any calculation object has a data type.
    virtual bool HasDataTypes() = 0;
};

// Adds one construction's fittings to Totals, one entry an article holding
// the amount (mat_type 1). Without any fittings line and without calculation
// objects of a data type, every row of the construction's main list enters
// instead, and Totals ends ordered by goods ID.
void AddFittingsToTotals(MaterialList &Totals, const QList<FittingLine> &Lines, const MaterialList &MainList,
                         FittingsCatalogue &Catalogue);

// The fittings totals of the batch window, emptied by its caller.
MaterialList &FurnSpisok();

// --- the working session's side: the construction the main data module
// stands on, calculated by the caller.
void SaveFurnToCalc();
