// The replay of refused updates: when another workstation changed a list row
// under the user, the user's new values are played again over the fresh row.
// A position's change still refused when the positions are read for another
// order is kept, and played again when that order's positions come back.

#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// The answers after which the record still holds the user's values.
bool KeepsUserValues(ReconcileAction Action)
{
    return Action == ReconcileAction::Skip || Action == ReconcileAction::Merge ||
           Action == ReconcileAction::Correct;
}

// Wide texts, memos and blobs do not go back through a text conversion
// unchanged, so only these kinds are played again.
bool Replayable(FieldType Type)
{
    switch (Type) {
    case FieldType::String:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return true;
    default: return false;
    }
}

// Switches one of a data set's handlers off while it lives: the replay
// applies once at its end, and changes played again passed the rules of a
// post when the user made them.
class HandlerOff {
public:
    HandlerOff(DataSet &DS, DataSetNotifyEvent DataSetEvents::*Handler)
        : FDataSet(DS)
        , FHandler(Handler)
        , FWas(std::exchange(DS.Events().*Handler, nullptr))
    {
    }
    ~HandlerOff() { FDataSet.Events().*FHandler = FWas; }
    HandlerOff(const HandlerOff &) = delete;
    HandlerOff &operator=(const HandlerOff &) = delete;

private:
    DataSet &FDataSet;
    DataSetNotifyEvent DataSetEvents::*FHandler;
    DataSetNotifyEvent FWas;
};

// Sets the recorded values on each record, by its ID, and posts it; a
// record deleted meanwhile is left out.
void PlayModifications(DataSet &Target, const QList<TDM::RefusedModification> &Entries)
{
    for (const TDM::RefusedModification &entry : Entries) {
        if (entry.Values.isEmpty() || !Target.Locate(QStringLiteral("ID"), entry.ID))
            continue;
        Target.Edit();
        try {
            for (const auto &[name, value] : entry.Values) {
                Field *field = Target.FieldByName(name);
                const bool readOnly = field->ReadOnly();
                field->SetReadOnly(false);
                const auto restore = qScopeGuard([field, readOnly] { field->SetReadOnly(readOnly); });
                field->SetValue(value);
            }
            Target.Post();
        } catch (...) {
            Target.Cancel();
            throw;
        }
    }
}

// The modified rows of the change log, each with the replayable fields the
// user changed.
QList<TDM::RefusedModification> LoggedModifications(DataSet &Target)
{
    QList<TDM::RefusedModification> entries;
    for (Target.First(); !Target.Eof(); Target.Next()) {
        if (Target.RecordUpdateStatus() != UpdateStatus::Modified)
            continue;
        TDM::RefusedModification entry;
        entry.ID = Target.FieldByName(QStringLiteral("ID"))->AsInteger();
        for (const auto &field : Target.Fields())
            if (field->Kind() == FieldKind::Data && Replayable(field->DataType()) &&
                field->Value() != Target.OldValue(field->Index()))
                entry.Values.append({field->FieldName(), field->Value()});
        entries.append(entry);
    }
    return entries;
}

} // namespace

void TDM::InstallReconcileHandlers()
{
    DataSet *const replayed[] = {mans, makers, managers, drivers, automobils, shift, measures, PCurrency,
                                 Directions, Holidays, Clients, parts, Pays, ostprofiles, OstConstructions,
                                 Ostpanes, Stock1Dim, UList1, UList2, UList3, UList4, UList5, UList6,
                                 UList7, UList8, UList9};
    auto recordRefusals = [this](DataSet &DS, const EReconcileError &E, UpdateKind Kind, ReconcileRecord &Record) {
        return BROReconcileError(DS, E, Kind, Record);
    };
    for (DataSet *dataSet : replayed) {
        dataSet->Events().BeforeApplyUpdates = [this](DataSet &DS) { BROBeforeApplyUpdates(DS); };
        dataSet->Events().OnReconcileError = recordRefusals;
    }
    for (DataSet *dataSet : {documents, organs, tablesc})
        dataSet->Events().OnReconcileError = recordRefusals;
    for (DataSet *dataSet : {offers, offers_copy, constructions, userparams, userconfig, UserConfigU, userconfigo})
        dataSet->Events().OnReconcileError = [this](DataSet &DS, const EReconcileError &E, UpdateKind Kind,
                                                    ReconcileRecord &Record) {
            return constructionsReconcileError(DS, E, Kind, Record);
        };
    constructions->Events().BeforeClose = [this](DataSet &DS) { KeepPendingPositions(DS); };
    constructions->Events().AfterOpen = [this](DataSet &DS) { RestorePendingPositions(DS); };
    for (DataSet *dataSet : {ostprofiles, OstProfilesHistory, OstConstructions, Ostpanes, Stock1Dim, Pays, UList1,
                             UList2, UList3, UList4, UList5, UList6, UList7, UList8, UList9}) {
        dataSet->Events().AfterPost = [this](DataSet &DS) { BROAfterPost(DS); };
        dataSet->Events().AfterDelete = [this](DataSet &DS) { BROAfterPost(DS); };
    }
}

void TDM::BROBeforeApplyUpdates(DataSet &DataSet)
{
    ReApplyUpdates();
    Refused.DataSetName = DataSet.Name();
    Refused.Entries.clear();
}

ReconcileAction TDM::BROReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind Kind,
                                       ReconcileRecord &Record)
{
    if (SettleRenumberingRefusal(E, Record))
        return ReconcileAction::Skip;
    const ReconcileAction action = HandleReconcileError(DataSet, E, Kind, Record);
    // After Cancel, Abort or Refresh the user gave the change up.
    if (Kind != UpdateKind::Modify || Refused.DataSetName != DataSet.Name() || !KeepsUserValues(action))
        return action;
    RefusedModification entry;
    entry.ID = Record.OldValue(QStringLiteral("ID")).toInt();
    for (int i = 0; i < Record.FieldCount(); ++i) {
        const QString &name = Record.FieldName(i);
        const Field *field = DataSet.FindField(name);
        if (field && field->Kind() == FieldKind::Data && Replayable(field->DataType()) &&
            Record.NewValueAssigned(name))
            entry.Values.append({name, Record.NewValue(name)});
    }
    Refused.Entries.append(entry);
    return action;
}

ReconcileAction TDM::constructionsReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind Kind,
                                                 ReconcileRecord &Record)
{
    if (SettleRenumberingRefusal(E, Record))
        return ReconcileAction::Skip;
    ReconcileMessages = AddStrValue(ReconcileMessages, E.Message(), QStringLiteral("\r"));
    return HandleReconcileError(DataSet, E, Kind, Record);
}

void TDM::ReApplyUpdates()
{
    // The apply at the end of a round records its own refusals; the loop
    // below plays them, so a nested call has nothing to do.
    if (FReplaying)
        return;
    FReplaying = true;
    const auto done = qScopeGuard([this] { FReplaying = false; });
    for (int round = 0; round < MaxReplayRounds; ++round) {
        DataSet *target = findChild<DataSet *>(Refused.DataSetName, Qt::FindDirectChildrenOnly);
        if (!target || Refused.Entries.isEmpty())
            return;
        try {
            ReplayRefused(*target, std::exchange(Refused.Entries, {}));
        } catch (const EUpdateRefused &) {
            // Refused again: the next round plays what was recorded anew.
        }
    }
    if (Refused.Entries.isEmpty())
        return;
    QStringList ids;
    for (const RefusedModification &entry : std::as_const(Refused.Entries))
        ids << QString::number(entry.ID);
    const QString name = Refused.DataSetName;
    Refused.Entries.clear();
    // Given up: the list shows what the database holds.
    if (DataSet *target = findChild<DataSet *>(name, Qt::FindDirectChildrenOnly))
        target->CancelUpdates();
    throw EUpdateRefused(FillPlaceholders(TranslateText(QStringLiteral("{Изменения записей %s набора данных %s не "
                                                                       "сохранены: их изменил другой пользователь}.")),
                                          {ids.join(QStringLiteral(", ")), name}),
                         int(ids.size()), false);
}

void TDM::ReplayRefused(DataSet &Target, const QList<RefusedModification> &Entries)
{
    Target.DisableControls();
    const auto enable = qScopeGuard([&Target] { Target.EnableControls(); });
    Target.CancelUpdates();
    const bool filtered = Target.Filtered();
    const QVariant currentID =
        Target.IsEmpty() ? QVariant() : Target.FieldByName(QStringLiteral("ID"))->Value();
    Target.SetFiltered(false);
    try {
        Target.Refresh();
        const HandlerOff applyOnceAtTheEnd(Target, &DataSetEvents::AfterPost);
        PlayModifications(Target, Entries);
    } catch (...) {
        // The list keeps its filter also when the replay fails.
        Target.SetFiltered(filtered);
        throw;
    }
    Target.SetFiltered(filtered);
    // The list stays on its row also when the replay is refused again.
    const auto back = qScopeGuard([&Target, &currentID] {
        try {
            if (currentID.isValid())
                Target.Locate(QStringLiteral("ID"), currentID);
        } catch (const Exception &) {
            // Only the row shown is lost; what the apply raised goes on.
        }
    });
    Target.ApplyUpdates(-1);
}

void TDM::BROAfterPost(DataSet &DataSet)
{
    try {
        DataSet.ApplyUpdates(-1);
    } catch (const EUpdateRefused &refusal) {
        // The post holds when every refused change is a modification that
        // the replay stores over the other user's row.
        const bool replayed =
            Refused.DataSetName == DataSet.Name() && Refused.Entries.size() == refusal.Count() &&
            std::none_of(Refused.Entries.begin(), Refused.Entries.end(),
                         [](const RefusedModification &entry) { return entry.Values.isEmpty(); });
        ReApplyUpdates();
        if (!replayed)
            throw;
        return;
    }
    ReApplyUpdates();
}

void TDM::KeepPendingPositions(DataSet &Positions)
{
    // Positions read from the cache file hold no changes of the user's.
    if (!Positions.Provider() || Positions.ChangeCount() == 0)
        return;
    Positions.DisableControls();
    const auto enable = qScopeGuard([&Positions] { Positions.EnableControls(); });
    // Closing drops a record being edited in any case.
    if (Positions.State() != DataSetState::Browse)
        Positions.Cancel();
    for (const RefusedModification &entry : LoggedModifications(Positions))
        FPendingPositions.insert(entry.ID, entry);
}

void TDM::RestorePendingPositions(DataSet &Positions)
{
    if (FPendingPositions.isEmpty() || !Positions.Provider())
        return;
    QList<RefusedModification> entries;
    for (auto at = FPendingPositions.begin(); at != FPendingPositions.end();) {
        if (Positions.Lookup(QStringLiteral("ID"), at.key(), QStringLiteral("ID")).isNull()) {
            ++at;
            continue;
        }
        entries.append(at.value());
        at = FPendingPositions.erase(at);
    }
    if (entries.isEmpty())
        return;
    Positions.DisableControls();
    const auto enable = qScopeGuard([&Positions] { Positions.EnableControls(); });
    {
        const HandlerOff rulesPassedBefore(Positions, &DataSetEvents::BeforePost);
        PlayModifications(Positions, entries);
    }
    Positions.First();
}
