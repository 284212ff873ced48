#pragma once

#include "data/batch_levels.h"
#include "offers/offers_filter.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The conditions with which the production and batches tabs list their
// orders, and the batch list of a batch level.


// Which orders the batches tab lists.
enum class BatchView {
    Current,  // the orders of the current batch
    Selected, // the orders of the batches selected in the batch grid
    Free,     // the documents in no batch of the level
};

struct BatchViewChoice {
    BatchView View = BatchView::Current;
    int Level = 1;
    // The current batch's ID (Current); below 1 lists nothing.
    int CurrentBatchID = 0;
    // The IDs of the selected batches as decimal texts (Selected).
    QStringList SelectedBatchIDs;
    // The document kind of the free view: 0 orders, 2 the work queue.
    int DocKind = 0;
};

// The orders condition of the batches tab. The free view joins the
// window's global filter condition and its bound values.
OfferCondition BatchOffersCondition(const BatchViewChoice &Choice, const OfferCondition &Global);

// The date column of a production date kind (0 to 6); any other kind
// gives ZREADYD.
QString ProductionDateColumn(int DateKind);

// The orders condition of the production tab: the day of the date kind
// (a bound value) and, when chosen (not 0), the worker and the shift.
OfferCondition ProductionDayCondition(int DateKind, const QDate &Day, int WorkerID, int ShiftID);

// The batches of a level that meet Where (on the table, named Parts) with
// their totals QS, QQ and workshop ManID before Columns (the table's
// columns: "Parts.*" or checked names).
QString BatchRowsSql(int Level, const QString &Columns, const QString &Where);
// The batch list of a level with its totals and workshop, for the batches
// dated from :DT1 to :DT2.
QString BatchListSql(int Level);

// What the window shows that the batch date and name of production
// preparation come from.
struct BatchDateSource {
    enum class Tab { Production, Batches, Other };
    Tab Shown = Tab::Other;
    QDate CalendarDate;
    // The batches tab lists the current batch (not the selected or free ones).
    bool CurrentBatchView = false;
    QDate BatchDate;
    QString BatchName;
    QDate OrderPartDate;
};

// The calendar's day on the production tab, the current batch's date on the
// batches tab (current batch view), the current order's batch date on the
// other tabs; Today when these give none.
QDate BatchDateOf(const BatchDateSource &Source, const QDate &Today);
// The current batch's name on the batches tab (empty unless the current
// batch view); elsewhere the batch date as text, "/" and "\" made "_" so it
// can name a file or folder.
QString BatchNameOf(const BatchDateSource &Source, const QDate &Today);
