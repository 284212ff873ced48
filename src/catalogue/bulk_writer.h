#pragma once

#include <QList>
#include <QString>

#include <functional>

class DataSet;

// The frame every bulk command of the catalogue editor writes in: the rows,
// given by ID in the order the user selected them, are found again one by
// one, edited, posted and applied at once (a data set without a provider
// keeps the change in memory). While it runs the data set's calculated
// fields and after-apply handler are parked; they come back when the writer
// ends, also after a failure. A failure stops the run; rows already written
// stay written.
class BulkWriter {
public:
    explicit BulkWriter(DataSet &Data);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Told the number of rows done after each row.
    std::function<void(int Done)> Progress;

    // Write runs on each row in edit state; a row no longer there is skipped.
    void ForEach(const QList<int> &IDs, const std::function<void(DataSet &Row)> &Write);
    // Visit runs on each row as it is, for writers that change other tables.
    void Visit(const QList<int> &IDs, const std::function<void(DataSet &Row)> &Visit);

private:
    DataSet &FData;
    std::function<void(DataSet &)> FCalcFields;
    std::function<void(DataSet &)> FAfterApply;
};

// SetGoodValue: Field := the value template filled from the row (see
// FillValueTemplate; nothing is written when Field is empty), then PerRow.
void SetGoodValue(BulkWriter &Writer, const QList<int> &IDs, const QString &Field, const QString &Template,
                  const std::function<void(DataSet &Row)> &PerRow = {});
// The "ask and append" answer on each row (see AppendedValue).
void AddGoodValue(BulkWriter &Writer, const QList<int> &IDs, const QString &Field, const QString &Answer);
// The per-row method "transfer multiple = profile length": UOP_Qty_Stock :=
// OptL / Mat_Type when both are above 0, else nothing.
void SetUPOPQtyStock(DataSet &Row);
