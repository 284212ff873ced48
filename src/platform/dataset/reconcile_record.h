#pragma once

#include "platform/dataset/data_packet.h"
#include "platform/errors.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class DataSet;

// What a reconcile handler decides for a change the database refused:
// Skip     leave the change in the change log (the next apply tries again);
//          with a reconcile handler, a modification whose row still exists
//          is kept over the row as the database now holds it;
// Abort    stop reconciling: this and the remaining refused changes stay logged;
// Merge    take the change as settled: the record keeps its values, fields the
//          change did not touch take the database's current values, and the
//          change leaves the log unwritten;
// Correct  the new values set on the reconcile record replace the record's
//          values; the change stays logged for the next apply, kept over
//          the current row as with Skip;
// Cancel   undo the change: the record gets back the values it was loaded with;
// Refresh  undo the change and give the record the database's current values
//          (a record the database no longer has leaves the data set).
enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

// The refusal itself: the database's message and, as context, the statement.
// LockConflict: another transaction held a row the change needed.
class EReconcileError : public EDatabaseError {
public:
    EReconcileError(const QString &message, const QString &context, int errorCode, bool lockConflict = false);
    const QString &Context() const { return FContext; }
    int ErrorCode() const { return FErrorCode; }
    bool LockConflict() const { return FLockConflict; }

private:
    QString FContext;
    int FErrorCode;
    bool FLockConflict;
};

// One refused change as a reconcile handler reads it: its kind and, for each
// data field, the value before the change, the value the change wrote (not
// assigned when the change left the field alone) and the database's current
// value. Field names compare without regard to case; an unknown name raises.
class ReconcileRecord {
public:
    using CurrentValues = std::function<std::optional<std::vector<QVariant>>()>;

    ReconcileRecord(const DataSet &dataSet, UpdateKind kind, std::vector<UpdateField> fields,
                    std::vector<QVariant> oldValues, std::vector<QVariant> newValues, CurrentValues current);

    UpdateKind Kind() const { return FKind; }
    int FieldCount() const { return int(FFields.size()); }
    const QString &FieldName(int index) const { return FFields.at(size_t(index)).Name; }

    QVariant OldValue(const QString &fieldName) const;
    bool NewValueAssigned(const QString &fieldName) const;
    QVariant NewValue(const QString &fieldName) const;
    // Sets the value the Correct action gives the record.
    void SetNewValue(const QString &fieldName, const QVariant &value);
    // The database's row as it is now; NULL values when it no longer exists.
    QVariant CurValue(const QString &fieldName) const;
    bool RecordExists() const { return CurrentRow().has_value(); }
    // The refusal was shown to the user (or needs no telling): the apply's
    // failure then shows no second box.
    void SetTold() { FTold = true; }
    bool Told() const { return FTold; }
    // An expected refusal that nothing relies on: the change stays as the
    // answer leaves it and the apply goes on without raising it.
    void SetSettled()
    {
        FTold = true;
        FSettled = true;
    }
    bool Settled() const { return FSettled; }

    // For the data set: the values the actions use.
    const std::vector<QVariant> &NewValues() const { return FNewValues; }
    const std::vector<bool> &Assigned() const { return FAssigned; }
    const std::optional<std::vector<QVariant>> &CurrentRow() const;

private:
    int IndexOf(const QString &fieldName) const;

    const DataSet &FDataSet;
    UpdateKind FKind;
    std::vector<UpdateField> FFields;
    std::vector<QVariant> FOldValues;
    std::vector<QVariant> FNewValues;
    std::vector<bool> FAssigned;
    CurrentValues FCurrent;
    mutable bool FFetched = false;
    mutable std::optional<std::vector<QVariant>> FCurrentRow;
    bool FTold = false;
    bool FSettled = false;
};

using ReconcileErrorEvent =
    std::function<ReconcileAction(DataSet &dataSet, const EReconcileError &error, UpdateKind kind, ReconcileRecord &record)>;

// The platform's reconcile dialog: shows the refusal and lets the user choose
// what becomes of the refused change; the apply raises afterwards whatever
// the choice. The user interface installs the dialog (which marks the record
// told); without it the message helper asks with the buttons Ignore (skip),
// Cancel (undo the change) and Abort. Where nobody answers, a dialog that
// answers alone is installed and leaves the record untold, so the apply's
// failure carries the refusal to the caller.
ReconcileAction HandleReconcileError(DataSet &dataSet, const EReconcileError &error, UpdateKind kind,
                                     ReconcileRecord &record);
ReconcileErrorEvent SetReconcileDialog(ReconcileErrorEvent dialog);
