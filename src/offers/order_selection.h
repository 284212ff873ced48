#pragma once

#include "offers/offers_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

// The entries of a typed list: blanks removed, split at commas, empty
// entries dropped.
QStringList SelectionEntries(const QString &Typed);

// What the entries of the selection list are.
enum class SelectionKind { OrderNumbers = 0, OrderTexts = 1, BatchNames = 2 };

// The two grids of the orders window as the selection uses them.
class SelectionGrids {
public:
    virtual ~SelectionGrids() = default;
    virtual void ClearSelections() = 0;
    // Selects the row of the order (batch) ID; false when the grid has none.
    virtual bool SelectOffer(int ID) = 0;
    virtual bool SelectPart(int ID) = 0;
};

// Selects the orders or batches the entries name, after clearing both
// grids' selections unless Add. An entry not found gives one warning and
// the rest go on.
void SelectEntries(TDM &DM, SelectionGrids &Grids, const QStringList &Entries, SelectionKind Kind, bool Add);

// A batch chosen for the selection of its orders.
struct SelectedBatch {
    int ID = 0;
    QString Name;
};

// The orders of the batches of a level: the condition ("offers.part<L>id =
// ID" joined by " or ") and the caption the user reads (the batch field's
// label and the batch name, joined by " или ").
OfferCondition BatchOrdersCondition(int Level, const QList<SelectedBatch> &Batches, const QString &BatchLabel);

// The orders window as the selection of the batches' orders drives it.
class BatchOrdersHost {
public:
    virtual ~BatchOrdersHost() = default;
    virtual void LockControls() = 0;
    virtual void UnlockControls() = 0;
    // Shows the orders tab with the orders list told to stay empty.
    virtual void ShowOrdersTabEmpty() = 0;
    // The order grid's own filter cleared and its updates suspended (or resumed).
    virtual void SuspendOrdersGrid(bool Suspended) = 0;
    virtual void ShowFilterLabel(const QString &Text) = 0;
    virtual void SelectAllOffers() = 0;
    virtual void ClearOfferSelection() = 0;
};

// Lists the orders of the batches selected in the batch grid on the orders
// tab and selects them all. When the selection does not hold as many orders
// as the database counted, it is cleared, the error is shown and the list
// is left empty.
void SelectOffersByParts(TDM &DM, BatchOrdersHost &Host);
