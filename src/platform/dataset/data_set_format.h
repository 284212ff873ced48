#pragma once

// The binary form of a saved data set (our own, versioned):
//   "BRDS", version (16 bits), reserved (16 bits), payload length (32 bits),
//   CRC-32 of the payload (32 bits), payload; numbers big-endian.
// The payload holds the update table, the field definitions, and every row
// with its change-log state, its values and, for a changed row, the values
// it was loaded with. Reading checks all of it before anything is used.

#include "platform/dataset/field_defs.h"
#include "platform/dataset/row_store.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <memory>
#include <vector>

struct StoredRow {
    RowStatus Status = RowStatus::Unmodified;
    int LogPosition = -1; // order in the change log, -1 when not logged
    std::vector<QVariant> Values;
    std::vector<QVariant> Original;
};

struct StoredDataSet {
    FieldDefList Defs;
    QString UpdateTable;
    std::vector<StoredRow> Rows;
};

class StoredDataSetWriter {
public:
    StoredDataSetWriter(const FieldDefList &defs, const QString &updateTable, int rowCount);
    // Values are taken from the given positions of the row's vectors, one per definition.
    void AddRow(const DataRow &row, const std::vector<int> &slots);
    QByteArray Finish();

private:
    void WriteValues(const std::vector<QVariant> &values, const std::vector<int> &slots);

    const FieldDefList &FDefs;
    QByteArray FPayload;
    QDataStream FStream;
};

// Raises EDatabaseError when the bytes are not a whole, intact saved data set.
StoredDataSet ReadStoredDataSet(const QByteArray &bytes);
