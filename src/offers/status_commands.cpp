/*
 * Carries out the status, type, reserve and batch commands of the orders window on the selected
 * rows. Most commands follow one course: ask the user, lock the controls, collect the selected
 * IDs, then locate, edit and apply row by row. Status changes of orders and batches also pass
 * MayEnter once for the target status and MayLeave for each row, with accepted passwords
 * remembered in the shared grants. The commands work through the cursors of the data module's
 * sets, so a row has to be located before its fields are read or written.
 */
#include "offers/status_commands.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/rights/rights_checks.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/batch_filters.h"
#include "offers/message_list.h"
#include "offers/offer_marks.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

namespace {

constexpr int StatusPasswordOperation = 10;

// Yes and OK both count as consent because the button sets differ: DeletePart offers OK, the other
// questions Yes.
bool Confirmed(const QString &Question, TMsgDlgButtons Buttons = mbYes | mbCancel)
{
    const int answer = MessageDlg(Question, TMsgDlgType::mtConfirmation, Buttons);
    return answer == mrYes || answer == mrOk;
}


// The status rules of the data layer stay out while the program writes a status.
class StatusWrite {
public:
    // The former flag is kept and put back by the destructor, so a nested write does not switch
    // the checks on too early and an exception while posting still restores them.
    explicit StatusWrite(TDM &DM)
        : FDM(DM)
        , FWas(DM.RightsCheckSuspended())
    {
        FDM.SetRightsCheckSuspended(true);
    }
    ~StatusWrite() { FDM.SetRightsCheckSuspended(FWas); }
    StatusWrite(const StatusWrite &) = delete;
    StatusWrite &operator=(const StatusWrite &) = delete;

private:
    TDM &FDM;
    bool FWas;
};

} // namespace

void StatusAccessGrants::Clear()
{
    FTo.clear();
    FFrom.clear();
}

StatusAccessGrants &StatusGrants()
{
    // One object for the whole program run, so grants outlive the StatusCommands object that
    // obtained them.
    static StatusAccessGrants grants;
    return grants;
}

StatusCommands::StatusCommands(TDM &DM, BatchCommandHost &Host, StatusAccessGrants &Grants)
    : FDM(DM)
    , FHost(Host)
    , FGrants(Grants)
{
}

// Moves the cursor of Statuses. Row is filled only when the answer is true.
bool StatusCommands::FindStatus(DataSet &Statuses, int ID, StatusRow &Row)
{
    if (!Statuses.Active() || !Statuses.Locate(QStringLiteral("ID"), ID))
        return false;
    Row.Name = Statuses.FieldByName(QStringLiteral("Name"))->AsString();
    Row.ToPSW = Statuses.FieldByName(QStringLiteral("ToPSW"))->AsString();
    Row.PSW = Statuses.FieldByName(QStringLiteral("PSW"))->AsString();
    return true;
}

// Grant refers to the entry in the grants table, so an accepted password is remembered there and
// not asked again. A refusal leaves the entry false, and the next call asks once more. An empty
// stored password passes without setting the grant.
bool StatusCommands::PasswordGranted(bool &Grant, const QString &Stored, const QString &Caption)
{
    if (Stored.isEmpty() || Grant)
        return true;
    // each status password is asked for itself, not covered by another's grant
    SetAccessGranted(StatusPasswordOperation, false);
    Grant = CheckAccessPassword(StatusPasswordOperation, Caption, UnscrambleStoredPassword(Stored));
    return Grant;
}

// A status that has no row in the table, or whose table is closed, has no password to ask for and
// passes. A status not asked for yet starts as not granted, since QHash adds a missing bool entry
// as false.
bool StatusCommands::MayEnter(DataSet &Statuses, int StatusID)
{
    StatusRow row;
    if (!FindStatus(Statuses, StatusID, row))
        return true;
    return PasswordGranted(FGrants.To(StatusID), row.ToPSW,
                           TranslateText(QStringLiteral("{Установка статуса} ")) + row.Name);
}

bool StatusCommands::MayLeave(DataSet &Statuses, DataSet &Set, int StatusID)
{
    const Field *current = Set.FieldByName(QStringLiteral("StatusID"));
    // A row already in the target status leaves nothing and needs no password. The null test comes
    // first so that an empty status is not mistaken for the target by the integer it reads as.
    if (!current->IsNull() && current->AsInteger() == StatusID)
        return true;
    StatusRow row;
    const int currentID = current->AsInteger();
    if (!FindStatus(Statuses, currentID, row))
        return true;
    return PasswordGranted(FGrants.From(currentID), row.PSW,
                           TranslateText(QStringLiteral("{Смена статуса} ")) + row.Name);
}

// The apply has to stay inside the scope of the StatusWrite object: the rights check is suspended
// for both the edit and the sending of it.
void StatusCommands::PostStatus(DataSet &Set, const QString &FieldName, int Value)
{
    StatusWrite write(FDM);
    EditRecord(Set, [&] { Set.FieldByName(FieldName)->SetAsInteger(Value); });
    ApplyOrRaise(FDM, Set);
}

void StatusCommands::LogDone()
{
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void StatusCommands::ChangeOfferStatus(int StatusID)
{
    DataSet &offers = *FDM.offers;
    const QString no = offers.Active() ? offers.FieldByName(QStringLiteral("No"))->AsString() : QString();
    if (!Confirmed(FillPlaceholders(TranslateText(QStringLiteral("{Изменить статус заказа \"%s\" ?}")), {no})))
        return;
    ControlsLock lock(FHost);
    if (!MayEnter(*FDM.status_offers, StatusID))
        return;
    // Edits already pending are sent first and whatever is still pending is then dropped, so the
    // applies in the loop carry the new status and not older changes.
    FDM.offersApplyUpdates(-1);
    offers.CancelUpdates();
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        // With three selected orders in status 4, an accepted leaving password is asked once and
        // covers all three; a refused one is asked again at each order, and each is skipped.
        if (MayLeave(*FDM.status_offers, offers, StatusID))
            PostStatus(offers, QStringLiteral("StatusID"), StatusID);
    }
    LogDone();
}

void StatusCommands::ChangePartStatus(int StatusID)
{
    if (!Confirmed(TranslateText(QStringLiteral("{Изменить статус партий?}"))))
        return;
    ControlsLock lock(FHost);
    if (!MayEnter(*FDM.status_parts, StatusID))
        return;
    DataSet &parts = *FDM.parts;
    FDM.CollectSelectedPartIds();
    for (int i = 0; i < FDM.SelectedParts.size(); ++i) {
        FDM.LocateSelectedPart(i);
        if (MayLeave(*FDM.status_parts, parts, StatusID))
            PostStatus(parts, QStringLiteral("StatusID"), StatusID);
    }
    LogDone();
}

// No status password is involved, and the edit is not wrapped in StatusWrite, so the rights check
// stays in the state it had.
void StatusCommands::ChangeOfferType(int TypeID)
{
    if (!Confirmed(TranslateText(QStringLiteral("{Изменить тип заказа?}"))))
        return;
    ControlsLock lock(FHost);
    DataSet &offers = *FDM.offers;
    FDM.offersApplyUpdates(-1);
    offers.CancelUpdates();
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        EditRecord(offers, [&] { offers.FieldByName(QStringLiteral("OfferTypeId"))->SetAsInteger(TypeID); });
        ApplyOrRaise(FDM, offers);
    }
    LogDone();
}

void StatusCommands::ChangeProductionStatus(int StatusNPID)
{
    if (!Confirmed(TranslateText(QStringLiteral("{Изменить производственный статус?}"))))
        return;
    ControlsLock lock(FHost);
    DataSet &offers = *FDM.offers;
    for (DataSet *set : {FDM.offers, FDM.parts}) {
        try {
            // Posts an edit still open in either set before the cursors start moving over the
            // selection.
            if (set->Active())
                set->CheckBrowseMode();
        } catch (const Exception &) {
            // an edit that cannot be posted stays out of this change
        }
    }
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        // The order has to be applied before its batch is examined, because the batch query reads
        // the offers table and not the data set. If a batch holds three selected orders going from
        // 2 to 5, the query finds two values after the first and second order and only 5 after the
        // third, which is when the batch is updated.
        PostStatus(offers, QStringLiteral("StatusNPID"), StatusNPID);
        const int partID = offers.FieldByName(BatchLevelField(FDM.Module().BatchKind, QStringLiteral("ID")))->AsInteger();
        // A batch ID of 0 or less means the order is in no batch of the level shown.
        if (partID > 0)
            UpdateBatchProductionStatus(partID, StatusNPID);
    }
    // The batch rows were changed by SQL, past this data set, so it has to be refreshed to show
    // them.
    if (FDM.parts->Active())
        FDM.parts->Refresh();
    LogDone();
}

// The batch is the order's batch of the level the window shows.
void StatusCommands::UpdateBatchProductionStatus(int PartID, int StatusNPID)
{
    const int level = FDM.Module().BatchKind;
    FbTransaction &transaction = FDM.Module().IBTransactionO();
    FbStatement distinct(transaction);
    // A field name cannot be a statement parameter, so it goes into the text through CheckSqlName,
    // while the ID is bound.
    distinct.Prepare(QStringLiteral("select distinct statusnpid from offers where ") +
                     CheckSqlName(BatchLevelField(level, QStringLiteral("ID"))) + QStringLiteral(" = ?"));
    distinct.SetParam(0, PartID);
    distinct.Execute();
    int values = 0;
    // Two rows already prove that the orders differ, so fetching stops there. An order with a null
    // status yields a row of its own and holds the batch back as well.
    while (values < 2 && distinct.Fetch())
        ++values;
    distinct.Close();
    if (values != 1)
        return;
    // a refusal leaves the batch as it was; the order's change is applied already
    FbExecute(transaction,
              QStringLiteral("update ") + CheckSqlName(BatchLevelTable(level)) +
                  QStringLiteral(" set statusnpid = ? where id = ?"),
              {StatusNPID, PartID});
    TBRSRV::CommitTransaction(transaction);
}

// Cancelling the question changes nothing. A confirmed empty text is written like any other and so
// empties the field in every selected batch.
void StatusCommands::FillPartReserve(int Reserve, const QString &Caption)
{
    QString text;
    if (!InputQuery(Caption, TranslateText(QStringLiteral("{Введите текст для заполнения}")), text))
        return;
    ControlsLock lock(FHost);
    DataSet &parts = *FDM.parts;
    const QString fieldName = OfferMarks::ReserveFieldName(Reserve);
    FDM.CollectSelectedPartIds();
    for (int i = 0; i < FDM.SelectedParts.size(); ++i) {
        FDM.LocateSelectedPart(i);
        EditRecord(parts, [&] { parts.FieldByName(fieldName)->SetAsString(text); });
        ApplyOrRaise(FDM, parts);
    }
}

void StatusCommands::AppendToOfferReserve(int Reserve, const QString &Text)
{
    ControlsLock lock(FHost);
    DataSet &offers = *FDM.offers;
    const QString fieldName = OfferMarks::ReserveFieldName(Reserve);
    FDM.offersApplyUpdates(-1);
    offers.CancelUpdates();
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        EditRecord(offers, [&] {
            Field *field = offers.FieldByName(fieldName);
            // Nothing is put between the old and the new text: "abc" with "def" gives "abcdef", so
            // a separator has to come with Text.
            field->SetAsString(field->AsString() + Text);
        });
        ApplyOrRaise(FDM, offers);
    }
}

// Only checks and edits nothing, so it has to run over the whole selection before the first order
// is changed. The result of the rights call is not read here; a refusal can stop the move only by
// an exception. Orders already in batch PartID are passed over. The cursor is left on the last
// selected order.
void StatusCommands::CheckSelectedLeaveBatch(int Level, int PartID)
{
    const QString field = BatchLevelField(Level, QStringLiteral("ID"));
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        const int batch = FDM.offers->FieldByName(field)->AsInteger();
        if (batch != PartID)
            FDM.CheckRecordStatusRights(BatchLevelTable(Level), batch);
    }
}

void StatusCommands::UpdatePartsInSelected(int PartID)
{
    // The guard clears the selection on every way out, including a refused right.
    const auto clearSelection = qScopeGuard([this] { FHost.ClearOfferSelection(); });
    // Taking orders out and putting them in are separate rights, told apart by the sign of PartID.
    FDM.CheckUserRights(*FDM.parts, PartID <= 0 ? QStringLiteral("exclude") : QStringLiteral("include"), -1);
    DataSet &offers = *FDM.offers;
    const QString batchField = BatchLevelField(FDM.Module().BatchKind, QStringLiteral("ID"));
    const bool allowParts = FDM.Rights.UserRightsDoc()
                                .Root()
                                ->NamedItem(QStringLiteral("Tabs"))
                                ->NamedItem(QStringLiteral("T0"))
                                ->NamedItem(QStringLiteral("AllowParts"))
                                ->AsBoolean();
    FDM.CollectSelectedOfferIds();
    CheckSelectedLeaveBatch(FDM.Module().BatchKind, PartID);
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        // The skip is requested inside the loop, directly before each order's edit, and only when
        // the user's rights document has AllowParts set.
        if (allowParts)
            SkipNextRightsCheck(offers);
        EditRecord(offers, [&] {
            offers.FieldByName(batchField)->SetAsInteger(PartID);
            offers.FieldByName(QStringLiteral("ZType"))->SetAsInteger(0);
        });
    }
}

// Collects the edits of all selected orders and applies them together at the end, unlike the
// status commands, which apply after each order.
void StatusCommands::AddToPartsFromOffers()
{
    ControlsLock lock(FHost);
    DataSet &parts = *FDM.parts;
    DataSet &offers = *FDM.offers;
    const int partID = FHost.PickBatch();
    // the positions follow the current order again
    const auto followOrder = [this] {
        FDM.Module().ConstructionsFilterPID = -1;
        FDM.ds_offersDataChange();
    };
    // Reached when the picker was cancelled and also when the chosen batch is no longer in the
    // list. Pending batch edits are still applied, but no order is touched.
    if (partID == -1 || !parts.Locate(QStringLiteral("ID"), partID)) {
        parts.ApplyUpdates(-1);
        followOrder();
        return;
    }
    // the list holds the batches of the level shown: the orders join the batch there
    FDM.CheckUserRights(parts, QStringLiteral("include"), -1);
    // Level, name and date are read once, while the batch list stands on the chosen row, and
    // copied into each order below.
    const int level = FDM.Module().BatchKind;
    const QString name = parts.FieldByName(QStringLiteral("NAME"))->AsString();
    const QVariant date = parts.FieldByName(QStringLiteral("ZDATE"))->Value();
    FDM.constructions->Close();
    FDM.CollectSelectedOfferIds();
    CheckSelectedLeaveBatch(level, partID);
    const int count = int(FDM.SelectedOffers.size());
    {
        // Both flags are dropped at the end of this block, also after an exception. The final
        // ApplyOrRaise has to stay behind the block so that it runs with the flags off.
        const auto quiet = qScopeGuard([this] {
            FDM.SkipOfferApplyOnce = false;
            FDM.SuspendOfferRefresh = false;
        });
        for (int i = 0; i < count; ++i) {
            FDM.LocateSelectedOffer(i);
            // The flags are set on each pass, after the cursor has moved to the order and before
            // its edit.
            FDM.SuspendOfferRefresh = true;
            FDM.SkipOfferApplyOnce = true;
            EditRecord(offers, [&] {
                offers.FieldByName(BatchLevelField(level, QStringLiteral("ID")))->SetAsInteger(partID);
                offers.FieldByName(BatchLevelField(level, QStringLiteral("Name")))->SetAsString(name);
                offers.FieldByName(BatchLevelField(level, QStringLiteral("Date")))->SetValue(date);
            });
            FHost.ShowProgress(i + 1, count);
        }
    }
    ApplyOrRaise(FDM, offers);
    followOrder();
}

// Works on the batch row the cursor stands on, not on the selected batches. A closed or empty list
// ends it after the question.
void StatusCommands::DeletePart()
{
    if (!Confirmed(TranslateText(QStringLiteral("{Подтвердите удаление партии}.")), mbOK | mbCancel))
        return;
    DataSet &parts = *FDM.parts;
    if (!parts.Active() || parts.IsEmpty())
        return;
    parts.Delete();
}
