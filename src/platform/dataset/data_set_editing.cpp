// Appending, inserting, editing, posting, cancelling and deleting records.

#include "platform/dataset/data_set.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"

void DataSet::BeginInsert(bool append)
{
    CheckActive();
    CheckNotBusy();
    // Posts or drops the record in hand first, so its buffer is not overwritten below. This can
    // move the cursor, so the insert position is read only afterwards.
    CheckBrowseMode();
    Fire(FEvents.BeforeInsert);
    FInsertAt = append ? -1 : FCursor.Current();
    FEditRow = nullptr;
    FEditBuffer.assign(size_t(FFields.Count()), QVariant());
    // The state must be Insert before OnNewRecord runs, or the handler could not set any field.
    SetState(DataSetState::Insert);
    try {
        Fire(FEvents.OnNewRecord);
    } catch (...) {
        FEditBuffer.clear();
        SetState(DataSetState::Browse);
        throw;
    }
    // Defaults from OnNewRecord do not count as a modification: a new record the user never
    // touched is cancelled by CheckBrowseMode, not posted.
    FModified = false;
    CalculateRow(FEditBuffer);
    NotifyDataSetChanged();
    Fire(FEvents.AfterInsert);
}

void DataSet::Append()
{
    BeginInsert(true);
}

void DataSet::Insert()
{
    BeginInsert(false);
}

void DataSet::Edit()
{
    CheckActive();
    if (FState == DataSetState::Edit || FState == DataSetState::Insert)
        return;
    CheckNotBusy();
    if (IsEmpty()) {
        Insert();
        return;
    }
    Fire(FEvents.BeforeEdit);
    FEditRow = FCursor.CurrentRow();
    // The edit works on a copy; the stored row stays unchanged until Post, so Cancel only has to
    // drop the buffer.
    FEditBuffer = FEditRow->Values.Unpacked();
    FModified = false;
    SetState(DataSetState::Edit);
    Fire(FEvents.AfterEdit);
}

void DataSet::CheckRequired() const
{
    for (const auto &field : FFields) {
        const QVariant &value = FEditBuffer[size_t(field->Index())];
        if (field->Kind() == FieldKind::Data && field->Required() && IsNullValue(value))
            throw EDatabaseError(QStringLiteral("{Поле %s должно иметь значение}"), {field->DisplayLabel()});
    }
}

void DataSet::Post()
{
    if (FState != DataSetState::Edit && FState != DataSetState::Insert)
        return;
    // Settled before BeforePost so that its handler reads up-to-date calculated fields.
    CalculateDue();
    Fire(FEvents.BeforePost);
    // Runs after BeforePost, which may still fill required fields. A missing value raises with the
    // record still being edited.
    CheckRequired();
    int at = FCursor.Current();
    if (FState == DataSetState::Insert) {
        const bool before = FInsertAt >= 0 && FInsertAt < FCursor.Count();
        DataRow *row = FRows.Add(PackedRow(std::move(FEditBuffer)), RowStatus::Inserted, before ? FCursor.At(FInsertAt) : nullptr);
        FChanges.Inserted(row);
        if (AcceptRow(*row))
            at = FCursor.Place(row, FOrder, before ? FInsertAt : -1);
    } else {
        DataRow *row = FEditRow;
        // Logged while the row still holds its former values, before the next line replaces them.
        FChanges.Modifying(row);
        row->Values = PackedRow(std::move(FEditBuffer));
        if (FCursor.CurrentRow() != row)
            at = FCursor.IndexOf(row);
        if (!AcceptRow(*row)) {
            // A row that no longer passes the filter leaves the view but stays in the store and
            // the change log.
            FCursor.RemoveAt(at);
        } else if (!FOrder.Empty()) {
            // The edit may have changed a sort key, so the row is taken out and placed anew.
            FCursor.RemoveAt(at);
            at = FCursor.Place(row, FOrder, -1);
        }
    }
    // The buffer was moved from, which leaves its content unspecified; clearing makes it empty
    // again.
    FEditBuffer.clear();
    FEditRow = nullptr;
    FModified = false;
    FCursor.MoveTo(at);
    SetState(DataSetState::Browse);
    NotifyDataSetChanged();
    Fire(FEvents.AfterPost);
}

void DataSet::Cancel()
{
    if (FState != DataSetState::Edit && FState != DataSetState::Insert)
        return;
    Fire(FEvents.BeforeCancel);
    // A calculation put off for this record must not carry over to the next one edited.
    FCalculationDue = false;
    FEditBuffer.clear();
    FEditRow = nullptr;
    FModified = false;
    SetState(DataSetState::Browse);
    NotifyDataSetChanged();
    Fire(FEvents.AfterCancel);
}

void DataSet::CheckBrowseMode()
{
    if (FState != DataSetState::Edit && FState != DataSetState::Insert)
        return;
    if (FModified)
        Post();
    else
        Cancel();
}

void DataSet::Delete()
{
    CheckActive();
    CheckNotBusy();
    if (FState == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (FState == DataSetState::Edit) {
        // The record goes away, and its unsaved edit with it.
        FEditBuffer.clear();
        FEditRow = nullptr;
        FModified = false;
        SetState(DataSetState::Browse);
    }
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("{Нельзя удалить запись: набор данных %s пуст}"), {Name()});
    Fire(FEvents.BeforeDelete);
    const int at = FCursor.Current();
    DataRow *row = FCursor.CurrentRow();
    FCursor.RemoveAt(at);
    // The row has already left the cursor, so it can be freed when the log has no need of it.
    // Otherwise it remains in the store as deleted until the changes are settled.
    if (FChanges.Deleted(row))
        FRows.Remove(row);
    // The following record has moved up to this position. Deleting the last of 3 gives at 2 and
    // count 2, so Eof is set.
    ScrollTo(at, false, at >= FCursor.Count());
    NotifyDataSetChanged();
    Fire(FEvents.AfterDelete);
}

void DataSet::EmptyDataSet()
{
    CheckActive();
    CheckNotBusy();
    Cancel();
    // Rows are only marked here and removed afterwards, so the indexes stay valid during the loop.
    for (int i = 0; i < FRows.Count(); ++i)
        FChanges.Deleted(FRows.At(i));
    // Rows inserted since loading leave no trace; the others stay as deleted.
    FRows.RemoveIf([](const DataRow &row) { return row.Status == RowStatus::Inserted; });
    FCursor.Clear();
    NotifyDataSetChanged();
}
