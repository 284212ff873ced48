#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class DataSet;
class OfferCommandHost;
class TDM;

// The text every stored item of a position starts with: its ID in base 36
// and "_". A copied position carries the new one in place of the old.
QString PositionPrefix(int PositionID);
// The number text of a copy: empty stays empty, anything else gets "-" and
// the translated "{копия}".
QString CopyNoText(const QString &NoText);

// The child tables of a position in the order they are copied: the table,
// its column that links to the position and the column whose text carries
// the position prefix (empty: none).
struct PositionChildTable {
    const char *Table;
    const char *LinkColumn;
    const char *PrefixColumn;
};
const QList<PositionChildTable> &PositionChildTables();

// The positions gathered by "{Копировать}" for pasting into another order;
// one list for the program run.
QList<int> &OfferCopyBuffer();

// Copies the selected orders with all their positions: every order and
// position gets a fresh ID and the texts and check values that embed a
// position's ID follow it, so a copy shares no identity with its source.
class OfferCopy {
public:
    OfferCopy(TDM &DM, OfferCommandHost &Host);

    // Selects the orders whose IDs it is given in the grid; unset, nothing.
    std::function<void(const QList<int> &OrderIDs)> SelectOffers;

    // CopyOfferA: a failure stops the copy there; orders and positions
    // copied before it stay, and the copies made are selected.
    void CopySelectedOffers();
    // CopyOffersA: the positions of the selected orders into the buffer.
    void FillBuffer();

private:
    struct SavedRow {
        QList<QPair<QString, QVariant>> Values;
    };
    static SavedRow SaveRow(const DataSet &Set);
    static void AssignRow(DataSet &Set, const SavedRow &Row);
    int CopyCurrentOffer();
    void CopyPosition(const SavedRow &Source, int OrderID);
    void RewriteDocuments(int OldID, int NewID, int OrderID);
    void RemovePosition(int PositionID);

    TDM &FDM;
    OfferCommandHost &FHost;
};
