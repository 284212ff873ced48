// The provider side of a data set: applying the change log, reconciling
// refused changes, cancelling and merging the log, refreshing.

#include "platform/dataset/data_set.h"

#include "platform/dataset/data_set_provider.h"
#include "platform/errors.h"

#include <QSet>

// Carries the change log to the provider and settles each change by the answer: accepted ones are
// merged into the rows, refused ones go through the reconcile handler one at a time. Field
// descriptions, slots and picked values run in parallel, so one position means the same column in
// all of them. Rows that must leave during an apply are first gathered and removed at its end,
// because the request's row pointers are in use until then. Refreshing the whole set demands an
// empty log, refreshing one record an unmodified row.
DataSetProvider &DataSet::CheckProvider() const
{
    if (!FProvider)
        throw EDatabaseError(QStringLiteral("{У набора данных %s нет поставщика данных}"), {Name()});
    return *FProvider;
}

// Describes the data fields and fills slots with their places in a row. If the field at index 1 is
// calculated, slots becomes {0, 2}, and the second picked value is the row's value 2.
std::vector<UpdateField> DataSet::UpdateFields(std::vector<int> &slots) const
{
    std::vector<UpdateField> fields;
    slots.clear();
    for (const auto &field : FFields) {
        if (field->Kind() != FieldKind::Data)
            continue;
        fields.push_back({field->FieldName(), field->Origin(), field->DataType(), field->Flags()});
        slots.push_back(field->Index());
    }
    return fields;
}

namespace {

std::vector<QVariant> Pick(const PackedRow &values, const std::vector<int> &slots)
{
    std::vector<QVariant> picked;
    picked.reserve(slots.size());
    for (const int slot : slots)
        picked.push_back(values[size_t(slot)]);
    return picked;
}

void Put(PackedRow &values, const std::vector<int> &slots, const std::vector<QVariant> &from)
{
    for (size_t i = 0; i < slots.size() && i < from.size(); ++i)
        values.Set(slots[i], from[i]);
}

UpdateKind KindOf(const DataRow &row)
{
    switch (row.Status) {
    case RowStatus::Inserted: return UpdateKind::Insert;
    case RowStatus::Deleted: return UpdateKind::Delete;
    default: return UpdateKind::Modify;
    }
}

} // namespace

UpdateStatus DataSet::RecordUpdateStatus() const
{
    // The state is asked before the cursor: during an insert the answer is Inserted, whatever row
    // the cursor holds.
    if (FState == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const DataRow *row = FCursor.CurrentRow();
    if (!row)
        return UpdateStatus::Unmodified;
    switch (row->Status) {
    case RowStatus::Inserted: return UpdateStatus::Inserted;
    case RowStatus::Modified: return UpdateStatus::Modified;
    case RowStatus::Deleted: return UpdateStatus::Deleted;
    case RowStatus::Unmodified: break;
    }
    return UpdateStatus::Unmodified;
}

void DataSet::ApplyUpdates(int MaxErrors)
{
    CheckActive();
    CheckNotBusy();
    CheckBrowseMode();
    if (FChanges.Count() == 0)
        return;
    DataSetProvider &provider = CheckProvider();
    Fire(FEvents.BeforeApplyUpdates);
    // The handler may have emptied the log, so the count is taken again.
    if (FChanges.Count() == 0)
        return;

    UpdateRequest request;
    request.TableName = FUpdateTable;
    request.CommandText = FCommandText;
    std::vector<int> slots;
    request.Fields = UpdateFields(slots);
    // A copy, since settling changes works on the log itself. Its order ties everything together:
    // rows[i], request.Updates[i], result.Applied[i] and an error's Index all mean the same
    // change.
    const std::vector<DataRow *> rows = FChanges.Rows();
    request.Updates.reserve(rows.size());
    for (const DataRow *row : rows) {
        RowUpdate update;
        update.Kind = KindOf(*row);
        // An insert travels without old values and a delete without new ones; those vectors stay
        // empty.
        if (update.Kind != UpdateKind::Insert)
            update.OldValues = Pick(row->OldValues(), slots);
        if (update.Kind != UpdateKind::Delete)
            update.NewValues = Pick(row->Values, slots);
        request.Updates.push_back(std::move(update));
    }

    // Stays set through the provider call and the reconcile handlers, so finish has to run on the
    // normal and the throwing path alike.
    FBusy = true;
    std::vector<DataRow *> dropped;
    bool reshaped = false;
    const quint64 current = GetBookmark();
    // Whatever happens, rows that left the data set go and the view shows
    // what is left.
    auto finish = [&] {
        FBusy = false;
        if (!dropped.empty()) {
            // One pass over the rows with a set lookup, instead of a search for every dropped row.
            const QSet<const DataRow *> gone(dropped.begin(), dropped.end());
            FRows.RemoveIf([&gone](const DataRow &row) { return gone.contains(&row); });
        }
        if (reshaped) {
            CalculateAll();
            RebuildView(current);
            NotifyDataSetChanged();
        }
    };
    QStringList refusals;
    bool told = true;
    try {
        const UpdateResult result = provider.ApplyUpdates(request, MaxErrors);
        // A change without an entry in Applied counts as not applied and stays logged. Merged
        // returns true when the row itself has to go.
        for (size_t i = 0; i < rows.size(); ++i)
            if (i < result.Applied.size() && result.Applied[i] && FChanges.Merged(rows[i]))
                dropped.push_back(rows[i]);
        // Only reconciling alters row values here, so an apply without refusals skips
        // recalculating and rebuilding.
        reshaped = !result.Errors.empty();
        bool aborted = false;
        for (const UpdateError &error : result.Errors) {
            // After Abort the remaining refusals stay logged, unseen.
            if (aborted) {
                refusals << Exception(error.Message).Message();
                told = false;
                continue;
            }
            DataRow &row = *rows[size_t(error.Index)];
            const UpdateKind kind = request.Updates[size_t(error.Index)].Kind;
            const Reconciled reconciled = Reconcile(row, error, kind, request.Fields, slots, dropped);
            if (!reconciled.Settled)
                refusals << reconciled.Message;
            // A single refusal the user was not told about makes the whole result untold.
            told = told && reconciled.Told;
            aborted = reconciled.Action == ReconcileAction::Abort;
        }
    } catch (...) {
        // If the provider itself raised, nothing has been dropped or reshaped yet, and this only
        // clears the busy flag. If a reconcile handler raised, the changes settled before it keep
        // their outcome.
        finish();
        throw;
    }
    finish();
    // Fires with refusals too, before they are raised and after the busy flag is cleared.
    Fire(FEvents.AfterApplyUpdates);
    // Whatever the handler chose for a refused change, the command that
    // applied goes no further as if it were stored.
    if (!refusals.isEmpty())
        throw EUpdateRefused(refusals.join(u'\r'), int(refusals.size()), told);
}

// Asks the handler about one refused change and carries out its choice. Without a handler the
// action is Skip, which leaves the change in the log. Rows are only added to dropped, never
// removed here, so row stays valid throughout.
DataSet::Reconciled DataSet::Reconcile(DataRow &row, const UpdateError &error, UpdateKind kind,
                                       const std::vector<UpdateField> &fields, const std::vector<int> &slots,
                                       std::vector<DataRow *> &dropped)
{
    // The missing side of an insert or delete is filled with null values, one for each slot, so
    // that indexing by slot position holds for every kind.
    const std::vector<QVariant> oldValues =
        kind == UpdateKind::Insert ? std::vector<QVariant>(slots.size()) : Pick(row.OldValues(), slots);
    const std::vector<QVariant> newValues =
        kind == UpdateKind::Delete ? std::vector<QVariant>(slots.size()) : Pick(row.Values, slots);
    DataSetProvider *provider = FProvider;
    const QString table = FUpdateTable;
    const QString commandText = FCommandText;
    // The query is passed as a function and runs only if the record calls it. It captures copies,
    // so it does not depend on this method's references.
    ReconcileRecord record(*this, kind, fields, oldValues, newValues,
                           [provider, table, commandText, fields, oldValues, kind]() -> std::optional<std::vector<QVariant>> {
                               if (kind == UpdateKind::Insert || !provider)
                                   return std::nullopt;
                               return provider->FetchRow(table, commandText, fields, oldValues);
                           });
    const EReconcileError exception(error.Message, error.Context, error.ErrorCode, error.LockConflict);
    const ReconcileAction action =
        FEvents.OnReconcileError ? FEvents.OnReconcileError(*this, exception, kind, record) : ReconcileAction::Skip;
    // A modification the user keeps over a row that was changed underneath
    // goes over the row as it is now: the next apply stores it unless the
    // row changes again, and the same refusal is not asked about again.
    auto keepOverCurrentRow = [&] {
        if (!FEvents.OnReconcileError || kind != UpdateKind::Modify || !record.CurrentRow())
            return;
        const std::vector<QVariant> &current = *record.CurrentRow();
        // With Values (1, 5), Original (1, 2), a current row of (9, 3) and only the second field
        // assigned, Values becomes (9, 5) and Original (9, 3). The next update then looks for the
        // row by 9 and 3.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!record.Assigned()[i])
                row.Values.Set(slots[i], current[i]);
            row.Original.Set(slots[i], current[i]);
        }
    };

    switch (action) {
    case ReconcileAction::Skip: keepOverCurrentRow(); break;
    case ReconcileAction::Abort: break;
    case ReconcileAction::Merge:
        // Merge writes nothing to the database: unassigned fields take the current values, and the
        // change leaves the log as if it had been applied.
        if (kind == UpdateKind::Modify && record.CurrentRow()) {
            const std::vector<QVariant> &current = *record.CurrentRow();
            for (size_t i = 0; i < slots.size(); ++i)
                if (!record.Assigned()[i])
                    row.Values.Set(slots[i], current[i]);
        }
        if (FChanges.Merged(&row))
            dropped.push_back(&row);
        break;
    case ReconcileAction::Correct:
        // The corrected values go in first; the step after it then replaces the unassigned ones
        // with current values. In the opposite order, outdated values would come back.
        if (kind != UpdateKind::Delete)
            Put(row.Values, slots, record.NewValues());
        keepOverCurrentRow();
        break;
    case ReconcileAction::Cancel:
        if (FChanges.Reverted(&row))
            dropped.push_back(&row);
        break;
    case ReconcileAction::Refresh:
        // A refused delete is covered too: the row takes the database's values. An insert has no
        // database row, and a vanished row has no values to take, so both leave the data set.
        if (kind != UpdateKind::Insert && record.CurrentRow()) {
            FChanges.Refreshed(&row);
            Put(row.Values, slots, *record.CurrentRow());
        } else {
            FChanges.Forget(&row);
            dropped.push_back(&row);
        }
        break;
    }
    return {action, exception.Message(), record.Told(), record.Settled()};
}

void DataSet::CancelUpdates()
{
    CheckActive();
    CheckNotBusy();
    // Runs before the log is counted, so it takes effect even when no change is logged.
    Cancel();
    if (FChanges.Count() == 0)
        return;
    const quint64 current = GetBookmark();
    const std::vector<DataRow *> rows = FChanges.Rows();
    for (DataRow *row : rows)
        if (FChanges.Reverted(row))
            FRows.Remove(row);
    CalculateAll();
    RebuildView(current);
    NotifyDataSetChanged();
}

// Accepts the logged changes locally; the provider is not called and nothing is written to the
// database.
void DataSet::MergeChangeLog()
{
    CheckActive();
    CheckNotBusy();
    CheckBrowseMode();
    const std::vector<DataRow *> rows = FChanges.Rows();
    QSet<const DataRow *> gone;
    for (DataRow *row : rows)
        if (FChanges.Merged(row))
            gone.insert(row);
    if (!gone.isEmpty())
        FRows.RemoveIf([&gone](const DataRow &row) { return gone.contains(&row); });
}

void DataSet::RecalculateRows()
{
    CheckActive();
    CheckBrowseMode();
    CalculateAll();
    NotifyDataSetChanged();
}

void DataSet::Refresh()
{
    CheckActive();
    CheckNotBusy();
    CheckBrowseMode();
    // All rows are replaced below, which would lose the logged changes.
    if (FChanges.Count() > 0)
        throw EDatabaseError(QStringLiteral("{Перед обновлением набора данных %s нужно сохранить изменения}"), {Name()});
    DataSetProvider &provider = CheckProvider();
    Fire(FEvents.BeforeRefresh);
    // Fetched before anything is cleared, so a failing query leaves the present rows in place.
    DataPacket packet = provider.GetRecords(FCommandText, FParams);
    // The row objects are replaced, so the place is kept as a number. RecNo counts from 1 and
    // ScrollTo from 0: record 5 becomes position 4.
    const int recNo = RecNo();
    FFieldDefs = packet.Defs;
    FUpdateTable = packet.UpdateTable;
    BindFields(FFieldDefs);
    // The cursor hands out pointers to rows, so it is cleared before the rows are destroyed.
    FCursor.Clear();
    FRows.Clear();
    CompileOrClear();
    InstallRows(std::move(packet.Rows), FFieldDefs);
    RebuildView(0);
    ScrollTo(recNo - 1, false, false);
    NotifyDataSetChanged();
    Fire(FEvents.AfterRefresh);
}

void DataSet::RefreshRecord()
{
    CheckActive();
    CheckNotBusy();
    CheckBrowseMode();
    DataRow *row = FCursor.CurrentRow();
    if (!row)
        return;
    if (row->Status != RowStatus::Unmodified)
        throw EDatabaseError(QStringLiteral("{Перед обновлением записи набора данных %s нужно сохранить изменения}"),
                             {Name()});
    std::vector<int> slots;
    const std::vector<UpdateField> fields = UpdateFields(slots);
    // The row is unmodified, so its present values are also the loaded ones that FetchRow searches
    // by.
    const auto current = CheckProvider().FetchRow(FUpdateTable, FCommandText, fields, Pick(row->Values, slots));
    if (!current)
        throw EDatabaseError(QStringLiteral("{Запись не найдена или изменена другим пользователем}"));
    // Put touches data fields only; the calculation follows so that it works from the fetched
    // values.
    Put(row->Values, slots, *current);
    CalculateStored(row->Values);
    NotifyRecordChanged(nullptr);
}

// Needs a provider but not an open data set. BeforeExecute fires before the provider is checked
// and before the command text and parameters are read, so its handler can still set them.
void DataSet::Execute()
{
    Fire(FEvents.BeforeExecute);
    CheckProvider().Execute(FCommandText, FParams);
    Fire(FEvents.AfterExecute);
}
