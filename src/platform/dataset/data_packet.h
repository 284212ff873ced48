#pragma once

// What a data set and its provider hand each other: the rows of a statement,
// and the logged changes to write.

#include "platform/dataset/field_defs.h"
#include "platform/dataset/packed_row.h"

#include <QString>
#include <QVariant>

#include <vector>

struct DataPacket {
    // One definition a column; Origin and Flags say how the column is written.
    FieldDefList Defs;
    // The table that changes are written to; empty when the statement has none.
    QString UpdateTable;
    // Values in definition order.
    std::vector<PackedRow> Rows;
};

enum class UpdateKind { Modify, Insert, Delete };

// A data field as the provider writes it.
struct UpdateField {
    QString Name;
    QString Origin;
    FieldType DataType = FieldType::Unknown;
    ProviderFlags Flags;
};

// One logged change; values in the order of UpdateRequest::Fields. An insert
// has no old values, a delete no new ones.
struct RowUpdate {
    UpdateKind Kind = UpdateKind::Modify;
    std::vector<QVariant> OldValues;
    std::vector<QVariant> NewValues;
};

struct UpdateRequest {
    // The table the data set's rows came from, as the data set knows it; the
    // provider writes only when this is the table of its own statement.
    QString TableName;
    // The data set's command text (empty: the provider's own statement).
    QString CommandText;
    std::vector<UpdateField> Fields;
    std::vector<RowUpdate> Updates;
};

// Why the database refused one change.
struct UpdateError {
    int Index = -1; // position in UpdateRequest::Updates
    QString Message;
    QString Context;
    int ErrorCode = 0; // SQLCODE, 0 when the refusal did not come from Firebird
    bool LockConflict = false; // another transaction held a row the change needed
};

struct UpdateResult {
    // Per update: written and kept. All false when the apply was rolled back.
    std::vector<bool> Applied;
    std::vector<UpdateError> Errors;
    bool RolledBack = false;
};

// Whether a field's value was changed by an update (a new value assigned).
bool ValueChanged(const QVariant &oldValue, const QVariant &newValue);
