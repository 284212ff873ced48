/*
 * Presents a refused change to whoever decides about it and brings the decision back. The record's
 * constructor works out which fields the change touched; its accessors turn a field name into a
 * position and read parallel vectors there. The database's current row comes from a callback,
 * asked on first need and then remembered. HandleReconcileError passes the record to the installed
 * dialog, or asks with a message box when there is none.
 */
#include "platform/dataset/reconcile_record.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/message_dialog.h"

#include <QMutex>

#include <utility>

namespace {

QMutex dialogLock;
ReconcileErrorEvent &DialogSlot()
{
    // Created on first use; both users of the slot hold dialogLock while they touch it.
    static ReconcileErrorEvent dialog;
    return dialog;
}

} // namespace

EReconcileError::EReconcileError(const QString &message, const QString &context, int errorCode, bool lockConflict)
    : EDatabaseError(message)
    , FContext(context)
    , FErrorCode(errorCode)
    , FLockConflict(lockConflict)
{
}

ReconcileRecord::ReconcileRecord(const DataSet &dataSet, UpdateKind kind, std::vector<UpdateField> fields,
                                 std::vector<QVariant> oldValues, std::vector<QVariant> newValues,
                                 CurrentValues current)
    : FDataSet(dataSet)
    , FKind(kind)
    , FFields(std::move(fields))
    , FOldValues(std::move(oldValues))
    , FNewValues(std::move(newValues))
    , FCurrent(std::move(current))
{
    // The old and new values are read by field position without a check, so both vectors must be
    // as long as the fields and in the same order.
    FAssigned.resize(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i) {
        const bool hasValue = !IsNullValue(FNewValues[i]);
        // An inserted NULL counts as not assigned, a modification counts where ValueChanged
        // reports a difference, and a deletion assigns nothing.
        FAssigned[i] = kind == UpdateKind::Insert   ? hasValue
                       : kind == UpdateKind::Modify ? ValueChanged(FOldValues[i], FNewValues[i])
                                                    : false;
    }
}

int ReconcileRecord::IndexOf(const QString &fieldName) const
{
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    throw EDatabaseError(QStringLiteral("{Поле %s не найдено в наборе данных %s}"), {fieldName, FDataSet.Name()});
}

QVariant ReconcileRecord::OldValue(const QString &fieldName) const
{
    return FOldValues[size_t(IndexOf(fieldName))];
}

bool ReconcileRecord::NewValueAssigned(const QString &fieldName) const
{
    return FAssigned[size_t(IndexOf(fieldName))];
}

QVariant ReconcileRecord::NewValue(const QString &fieldName) const
{
    const size_t at = size_t(IndexOf(fieldName));
    // An unassigned field gives an invalid value, so NewValueAssigned is what tells it from an
    // assigned NULL.
    return FAssigned[at] ? FNewValues[at] : QVariant();
}

void ReconcileRecord::SetNewValue(const QString &fieldName, const QVariant &value)
{
    const size_t at = size_t(IndexOf(fieldName));
    // The value is converted to the field's type first, and the field counts as assigned even if
    // the value equals the old one.
    FNewValues[at] = ToFieldValue(FFields[at].DataType, value);
    FAssigned[at] = true;
}

const std::optional<std::vector<QVariant>> &ReconcileRecord::CurrentRow() const
{
    if (!FFetched) {
        // A flag is needed beside the optional: an empty result means the row is gone, and without
        // the flag each call would ask the database again.
        FFetched = true;
        if (FCurrent)
            FCurrentRow = FCurrent();
    }
    return FCurrentRow;
}

QVariant ReconcileRecord::CurValue(const QString &fieldName) const
{
    const size_t at = size_t(IndexOf(fieldName));
    const auto &row = CurrentRow();
    return row ? (*row)[at] : QVariant();
}

ReconcileAction HandleReconcileError(DataSet &dataSet, const EReconcileError &error, UpdateKind kind,
                                     ReconcileRecord &record)
{
    ReconcileErrorEvent dialog;
    {
        // The dialog is copied under the lock and called after its release. A dialog may stay open
        // for long, and one that called SetReconcileDialog would otherwise wait for itself.
        QMutexLocker locker(&dialogLock);
        dialog = DialogSlot();
    }
    if (dialog)
        return dialog(dataSet, error, kind, record);
    const QString text = QStringLiteral("{Изменения не сохранены}: ") + error.Message();
    record.SetTold();
    switch (MessageDlg(text, TMsgDlgType::mtError, mbIgnore | mbCancel | mbAbort)) {
    case mrCancel: return ReconcileAction::Cancel;
    case mrAbort: return ReconcileAction::Abort;
    // Any answer other than Cancel or Abort leaves the change logged.
    default: return ReconcileAction::Skip;
    }
}

ReconcileErrorEvent SetReconcileDialog(ReconcileErrorEvent dialog)
{
    QMutexLocker locker(&dialogLock);
    // The previous dialog is returned so that the caller can put it back; installing an empty
    // function brings the message box back.
    return std::exchange(DialogSlot(), std::move(dialog));
}
