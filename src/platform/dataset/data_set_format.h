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

#include <functional>
#include <vector>

struct StoredRow {
    RowStatus Status = RowStatus::Unmodified;
    int LogPosition = -1; // order in the change log, -1 when not logged
    PackedRow Values;
    PackedRow Original;
};

class StoredDataSetWriter {
public:
    StoredDataSetWriter(const FieldDefList &defs, const QString &updateTable, int rowCount);
    // Values are taken from the given positions of the row's vectors, one per definition.
    void AddRow(const DataRow &row, const std::vector<int> &slots);
    QByteArray Finish();

private:
    void WriteValues(const PackedRow &values, const std::vector<int> &slots);

    const FieldDefList &FDefs;
    QByteArray FPayload;
    QDataStream FStream;
};

// Reads a saved data set in two passes over its bytes: the constructor checks
// all of it (header, checksum, definitions and every row) without keeping a
// value, so that a data set can drop its old rows before ReadRows builds the
// new ones in their places, each row at its full width at once.
class StoredDataSetReader {
public:
    // Raises EDatabaseError when the bytes are not a whole, intact saved data set.
    // Definitions equal to `known` (a data set reading its own saved form
    // again) are not built anew: Defs() is then `known` itself.
    explicit StoredDataSetReader(const QByteArray &bytes, const FieldDefList &known = {});
    StoredDataSetReader(const StoredDataSetReader &) = delete;
    StoredDataSetReader &operator=(const StoredDataSetReader &) = delete;

    const FieldDefList &Defs() const { return FKnownDefs ? *FKnownDefs : FDefs; }
    const QString &UpdateTable() const { return FUpdateTable; }
    int RowCount() const { return int(FRowCount); }

    // Hands every row to `take`, rows `width` values wide: the value of
    // definition i at slots[i]; a definition with slot -1 is passed over.
    void ReadRows(const std::vector<int> &slots, int width, const std::function<void(StoredRow &&)> &take);

private:
    template <typename T>
    T Number();
    const char *Take(quint64 size);
    QByteArrayView Chunk(bool text);
    void ReadDefs(const FieldDefList &known);
    // Reads one row, or only checks it when row is nullptr.
    void ReadRow(StoredRow *row, const std::vector<int> &slots, int width);
    void ReadValues(PackedRow *values, const std::vector<int> &slots, int width);
    // Reads one value, or only checks it when value is nullptr.
    void ReadValue(FieldType type, QVariant *value);

    QByteArray FBytes;
    const char *FNext = nullptr;
    const char *FEnd = nullptr;
    const char *FRowsStart = nullptr;
    FieldDefList FDefs;
    const FieldDefList *FKnownDefs = nullptr;
    std::vector<FieldType> FTypes;
    QString FUpdateTable;
    quint32 FRowCount = 0;
};
