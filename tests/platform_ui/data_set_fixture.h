#pragma once

#include "platform/dataset/data_set.h"

#include <QString>
#include <QVariant>

#include <memory>

// A small in-memory data set: ID (integer), NAME (text), QTY (float), PID
// (integer), filled with the rows given as {ID, NAME, QTY, PID}.
struct FixtureRow {
    int Id;
    QString Name;
    QVariant Qty;
    int Pid = 0;
};
std::unique_ptr<DataSet> MakeItems(const QList<FixtureRow> &rows, const QString &name = QStringLiteral("ITEMS"));
void AppendItem(DataSet &ds, const FixtureRow &row);
// The IDs in the data set's order, leaving the current record where it is.
QList<int> ItemIds(DataSet &ds);
int CurrentId(const DataSet &ds);
