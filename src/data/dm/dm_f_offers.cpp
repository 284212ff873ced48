// Orders and positions: the rules around their posts and deletes, the summary
// of an order, the nonstandard notes and the copies of a position's rows.

#include "data/dm/dm_f.h"

#include "data/all_or_nothing.h"
#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/dm/offers_change_log.h"
#include "data/dm/session_cache.h"
#include "data/settings/settings_values.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <functional>
#include <utility>

namespace {

bool Editing(const DataSet &DS)
{
    return DS.State() == DataSetState::Edit || DS.State() == DataSetState::Insert;
}

// A value's text to compare by, with every digit it has.
QString ExactText(const QVariant &Value)
{
    // Invalid and null both turn into the empty string, so LogOfferFieldChanges sees no change
    // when a field goes from null to an empty text.
    return Value.isValid() && !Value.isNull() ? Value.toString() : QString();
}

// A value as the change log shows it: dates in the user's date format, with
// the time of day to the second where they carry one.
QString ValueText(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    if (Value.typeId() == QMetaType::QDate)
        return Value.toDate().toString(ShortDateFormat());
    if (Value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = Value.toDateTime();
        return moment.time() == QTime(0, 0) ? moment.date().toString(ShortDateFormat())
                                            : moment.toString(ShortDateFormat() + QStringLiteral(" hh:mm:ss"));
    }
    return Value.toString();
}

// A date that carries a time of day keeps only its day.
void CutToDay(Field &DateField)
{
    // Null and read-only fields are left alone, and a value already at midnight is not written
    // again. A value of 14:30 on some day becomes 00:00 of the same day.
    if (DateField.ReadOnly() || DateField.IsNull())
        return;
    const QDateTime value = DateField.AsDateTime();
    if (value.time() != QTime(0, 0))
        DateField.SetAsDateTime(QDateTime(value.date(), QTime(0, 0)));
}

// The summary columns of the orders list copied into the order after its
// positions changed; the first five may be missing from an older list.
constexpr const char *SummaryChoices[] = {"ProfName", "FurnName", "ColorName", "CTName", "NONSTANDART"};
// These are copied without a guard for each column, unlike SummaryChoices: an exception here ends
// the refresh. A name that either dataset lacks is simply passed over by the copy.
constexpr const char *SummaryTotals[] = {
    "SPDATE", "ZSUM",    "ZSUMI", "ZSUMB", "ZQTY", "ZSQR", "OE",    "Weight",     "ZQTYS",   "PayCode",
    "QIMP",   "QPANES",  "QSPANES", "R1",  "R2",   "R3",   "R4",    "R5",         "R6",      "R7",
    "R8",     "R9",      "PaneTypeID", "UTypeID", "PartName", "PartDate", "Part1Name", "Part1Date",
    "Part2Name", "Part2Date", "Part3Name", "Part3Date", "ClientName", "F1", "F2", "F3", "F4", "F5"};

// The warnings of an order whose positions differ in one choice: the setting
// that switches each on, the column and the text.
struct SummaryWarning {
    int Setting;
    const char *Column;
    // An SQL fragment set behind "pid = :pid and" in the query of ShowSummaryWarnings. It leaves
    // out positions without a choice, so a blank beside a filled value does not count as a
    // difference.
    const char *Condition;
    const char *Text;
};
constexpr SummaryWarning SummaryWarnings[] = {
    {56, "ProfName", "ProfName<>'' and Not ProfName is Null", "{Внимание}! {В заказе разные профильные системы}!"},
    {57, "FurnName", "FurnName<>'' and Not FurnName is Null", "{Внимание}! {В заказе разные фурнитуры}!"},
    {58, "ColorName", "ColorName<>'' and Not ColorName is Null", "{Внимание}! {В заказе разные цвета ламинации}!"},
    {59, "UTypeID", "UTypeID <> 0 and Not UTypeID is Null", "{Внимание}! {В заказе разные уплотнители}!"},
};

// A changed value in one of these during an edit raises OfferRefreshPending in offersPostRules,
// and offersAfterPost then rebuilds the summary of the order.
constexpr const char *BatchColumns[] = {"PartID", "ClientID", "Part1ID", "Part2ID", "Part3ID", "Part4ID"};

} // namespace

void TDM::InstallOffersHandlers()
{
    // Both lists share these handlers. Where they must act differently, the handlers compare the
    // address of the dataset they receive with offers.
    for (DataSet *list : {offers, offers_copy}) {
        list->Events().BeforeInsert = [this](DataSet &DS) { offersBeforeInsert(DS); };
        list->Events().BeforeDelete = [this](DataSet &DS) { offersBeforeDelete(DS); };
        list->Events().AfterDelete = [this](DataSet &DS) { offersAfterDelete(DS); };
        list->Events().AfterOpen = [this](DataSet &DS) { offersAfterOpen(DS); };
    }
    // The orders list joins batches, clients and totals; its changes go to offers.
    for (DataSet *list : {offers, offers_copy}) {
        // The handler set before is captured and still runs first; assigning a plain lambda here
        // would drop it. The table name is set at each opening, once a provider is there.
        list->Events().BeforeOpen = [open = list->Events().BeforeOpen](DataSet &DS) {
            if (open)
                open(DS);
            if (DS.Provider())
                DS.Provider()->SetUpdateTableName(QStringLiteral("OFFERS"));
        };
    }
    offers->Events().AfterPost = [this](DataSet &DS) { offersAfterPost(DS); };
    // Refused changes of positions stay pending while their order is shown;
    // leaving the order sends them again, so a refusal shows once more
    // instead of the change going unseen with the positions. Refused again,
    // they are kept with their order and the user still moves on.
    offers->Events().BeforeScroll = [this](DataSet &DS) {
        // The changes are sent only if the loaded positions belong to the order being left, that
        // is, if the ID of its row equals ConstructionsFilterPID. Without a provider there is
        // nothing to send them through.
        if (!constructions->Active() || constructions->ChangeCount() == 0 || !constructions->Provider() ||
            DS.IsEmpty() || DS.FieldByName(QStringLiteral("ID"))->AsInteger() != FModule.ConstructionsFilterPID)
            return;
        try {
            constructions->ApplyUpdates(-1);
        } catch (const EUpdateRefused &) {
        }
    };
    offers->SetOnFilterRecord([this](DataSet &DS) { return offersFilterRecord(DS); });
    for (DataSet *dataSet : {constructions, ostprofiles, OstProfilesHistory, OstProfilesProfiles})
        dataSet->Events().BeforePost = [this](DataSet &DS) { offersBeforePost(DS); };
    constructions->Events().BeforeInsert = [this](DataSet &DS) {
        // Rights come first, so a refused insert does not cost a reload. AttachCachedPositions
        // must then run before the row is touched, because positions read from a cache file have
        // no provider to store them.
        CheckUserRights(DS, QStringLiteral("ins"), -1);
        AttachCachedPositions();
    };
    constructions->Events().BeforeEdit = [this](DataSet &) { AttachCachedPositions(); };
    constructions->Events().BeforeDelete = [this](DataSet &DS) {
        CheckUserRights(DS, QStringLiteral("del"), -1);
        AttachCachedPositions();
    };
    constructions->Events().BeforeApplyUpdates = [this](DataSet &DS) { constructionsBeforeApplyUpdates(DS); };
    constructions->Events().AfterApplyUpdates = [this](DataSet &DS) { constructionsAfterApplyUpdates(DS); };
    constructions->Events().OnCalcFields = [this](DataSet &DS) { constructionsCalcFields(DS); };
    documents->Events().AfterPost = [this](DataSet &DS) { documentsAfterPost(DS); };
    connect(offers, &DataSet::DataSetScrolled, this, &TDM::ds_offersDataChange);
    // A delete, an append or a reload moves the current order without a
    // scroll; a new order is followed once it is posted.
    connect(offers, &DataSet::DataSetChanged, this, [this] {
        if (offers->State() != DataSetState::Insert)
            ds_offersDataChange();
    });
}

void TDM::offersBeforeInsert(DataSet &DataSet)
{
    // The orders window's marker that lets the next check of offers pass
    // lets an insert through too.
    if (!AllowOfferInsert && !RightsCheckSkipPending(DataSet))
        throw EAbort(QString());
    CheckUserRights(DataSet, QStringLiteral("new"), -1);
}

void TDM::offersBeforeDelete(DataSet &DataSet)
{
    // Without AllowOfferDelete the deletion is aborted before the rights check and before anything
    // is recorded.
    if (!AllowOfferDelete)
        throw EAbort(QString());
    CheckUserRights(DataSet, QStringLiteral("del"), -1);
    const int id = DataSet.FieldByName(QStringLiteral("ID"))->AsInteger();
    // The positions are counted while the order is still stored, as the change record needs their
    // number. The record only waits in FDeletionRecords here; offersAfterDelete writes it once the
    // deletion has been applied.
    const int positions =
        SelectValue(*iwqo, QStringLiteral("select count(*) from constructions where pid = :pid"),
                    {{QStringLiteral("PID"), id}})
            .toInt();
    // Emptied first, so that field changes noted by an earlier post do not remain in the document
    // when the deletion record is taken.
    OffersChangeDoc().Clear();
    MakeOfferDeletionCH(id, positions);
}

void TDM::offersAfterDelete(DataSet &DataSet)
{
    // A refused deletion raises here; its record waits with the pending delete.
    DataSet.ApplyUpdates(-1);
    WriteDeletionRecords();
    ReApplyUpdates();
    if (Hooks().RecalcOffersTotals)
        Hooks().RecalcOffersTotals();
    if (&DataSet == parts)
        ReopenDS(*Parts_all);
}

// The rest of offersBeforePost, after the uniqueness checks of the numbering.
void TDM::offersPostRules(DataSet &DataSet)
{
    // Several datasets pass through these rules, and the order of steps matters: the ID must be
    // there before the change record is taken, and the defaults are filled in before the fields
    // are compared, so the record includes them.
    const bool isOffers = &DataSet == offers;
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    if (&DataSet == constructions) {
        // A new position is numbered behind the existing ones, an edited one by its row: with
        // three rows an insert gets K4, and an edit of the second row gets K2.
        const int number = DataSet.State() == DataSetState::Insert ? DataSet.RecordCount() + 1 : DataSet.RecNo();
        DataSet.FieldByName(QStringLiteral("POS"))->SetAsString(QStringLiteral("K") + QString::number(number));
        // The flag of this position is lowered in the session cache, under the order's ID and then
        // the position's ID. LoadConstructionsFromDatabase clears the same record when the
        // positions are read again.
        SessionCacheDoc()
            .Root()
            ->NamedItem(QStringLiteral("Constr"))
            ->GetSortedRecord(QStringLiteral("ID"), QString::number(FModule.ConstructionsFilterPID))
            ->NamedItem(id->AsString())
            ->SetAsBoolean(false);
    }
    if (isOffers || &DataSet == constructions)
        CheckUserRights(DataSet, QStringLiteral("edit"), -1);
    if (isOffers) {
        // A dictionary entry added elsewhere becomes visible.
        for (const auto &field : DataSet.Fields()) {
            if (field->Kind() != FieldKind::Lookup || !field->LookupDataSet())
                continue;
            // Key 0 is passed over, and the lookup list is reloaded only if it does not know the
            // key, so an ordinary post does not reload every dictionary.
            const Field *key = DataSet.FindField(field->KeyFields());
            if (key && key->AsInteger() != 0 &&
                !field->LookupDataSet()->Lookup(field->LookupKeyFields(), key->AsInteger(), field->LookupResultField()).isValid())
                field->RefreshLookupList();
        }
    }
    if (id->AsInteger() == 0) {
        // The ID field may be read-only, so the lock is lifted for this one assignment and then
        // put back as it was.
        const bool readOnly = id->ReadOnly();
        id->SetReadOnly(false);
        id->SetAsInteger(FModule.ReserveOId(DataSet.Name(), 1));
        id->SetReadOnly(readOnly);
        // A row that gets its ID here is new, so it is neither checked for changed batches nor
        // compared field by field below. An inserted order that already has an ID when it is
        // posted is still logged.
        LogOfferChanges = false;
    }
    // Posts made with LogOfferChanges off do not come in here. OffersrefreshCurrentRecord relies
    // on that: the batch fields it writes itself must not ask for another refresh.
    if (isOffers && LogOfferChanges && DataSet.State() == DataSetState::Edit) {
        for (const char *name : BatchColumns) {
            const Field *field = DataSet.FieldByName(QLatin1String(name));
            if (field->Value() != DataSet.OldValue(field->Index()))
                OfferRefreshPending = true;
        }
    }
    if (isOffers) {
        Field *actDate = DataSet.FieldByName(QStringLiteral("ACTDATE"));
        if (actDate->IsNull())
            actDate->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        // A name the list lacks, or a field that is not of a date type, is passed over.
        for (const char *name : {"ZREADYD", "ACTDATE", "MANDATA", "ZMAKEDATE"})
            if (Field *date = DataSet.FindField(QLatin1String(name)); date && IsDateTimeType(date->DataType()))
                CutToDay(*date);
        // Both stamps use the server's time, so stations with different clocks stay comparable.
        // SCDATE is filled once and then kept, while SUDATE moves with each post that passes here.
        const QDateTime now = FModule.GetServerTime();
        if (Field *created = DataSet.FieldByName(QStringLiteral("SCDATE")); created->IsNull())
            created->SetAsDateTime(now);
        DataSet.FieldByName(QStringLiteral("SUDATE"))->SetAsDateTime(now);
        // offersFilterRecord compares ZType with CurrentOfferKind, so an order without a kind gets
        // one from the tab it is posted on: 1 on tab 1, otherwise 0.
        if (Field *kind = DataSet.FieldByName(QStringLiteral("ZType")); kind->IsNull())
            kind->SetAsInteger(OffersTabNo() == 1 ? 1 : 0);
        if (Field *creator = DataSet.FieldByName(QStringLiteral("CreatorID")); creator->AsInteger() == 0)
            creator->SetAsInteger(FModule._UserId);
        if (Field *guid = DataSet.FieldByName(QStringLiteral("GUID")); guid->AsString().isEmpty())
            guid->SetAsString(GetGUID());
    }
    if (&DataSet == ostprofiles) {
        // A PID of 0 means the row has no parent yet; it takes ID4 of the current IDTData row. A
        // PID already set is kept.
        if (Field *pid = DataSet.FieldByName(QStringLiteral("PID")); pid->AsInteger() == 0)
            pid->SetAsInteger(IDTData->FieldByName(QStringLiteral("ID4"))->AsInteger());
    }
    if (isOffers && LogOfferChanges)
        LogOfferFieldChanges(DataSet);
    // Switching the log off holds for one post only; code that wants it off must clear the flag
    // right before each post.
    LogOfferChanges = true;
}

void TDM::LogOfferFieldChanges(DataSet &DataSet)
{
    // The document is rebuilt for each logged post. The OFChanges node is created with the first
    // change worth keeping, so a post that changes nothing queues no record. The record goes to
    // FChangeRecords and is written later by WriteChangeRecords.
    OffersChangeDoc().Clear();
    TXMLItem *changes = nullptr;
    const bool inserting = DataSet.State() == DataSetState::Insert;
    for (const auto &field : DataSet.Fields()) {
        // Calculated and lookup fields are not stored with the order, so only data fields are
        // compared.
        if (field->Kind() != FieldKind::Data || field->ReadOnly())
            continue;
        const QVariant now = field->Value();
        // An inserted order has no earlier values: each filled field counts as a change from
        // empty.
        const QVariant before = inserting ? QVariant() : DataSet.OldValue(field->Index());
        // a change the record does not keep, left alone, would record an
        // order change that names nothing
        if (ExactText(now) == ExactText(before) || !ChangeLogKeeps(ValueText(before), ValueText(now)))
            continue;
        if (!changes)
            changes = OffersChangeDoc().Root()->NamedItem(QStringLiteral("OFChanges"));
        TXMLItem *item = changes->NamedItem(field->DisplayLabel());
        item->NamedItem(QStringLiteral("V1"))->SetText(ValueText(before));
        item->NamedItem(QStringLiteral("V2"))->SetText(ValueText(now));
    }
    if (changes)
        FChangeRecords.push_back(
            TakeOfferCH(FModule, DataSet.FieldByName(QStringLiteral("ID"))->AsInteger(), -1, 6, constructions));
}

void TDM::offersAfterPost(DataSet &DataSet)
{
    // The guard resets the flag when the handler ends, also by an exception, so SkipOfferApplyOnce
    // holds back the storing of one post and no more.
    const auto applyNextTime = qScopeGuard([this] { SkipOfferApplyOnce = false; });
    if (&DataSet == offers && !SkipOfferApplyOnce) {
        StoreOffers(-1);
    } else if (&DataSet != offers) {
        BROAfterPost(DataSet);
    }
    if (&DataSet == parts) {
        ReopenDS(*Parts_all);
        // The orders list shows values of other datasets through lookup fields, whose lists are
        // loaded copies; without the reload they would go on showing the batch as it was before
        // this post.
        for (const auto &field : offers->Fields())
            if (field->Kind() == FieldKind::Lookup)
                field->RefreshLookupList();
    }
    if (&DataSet == offers && OfferRefreshPending) {
        // The stored values are updated and committed first, since the refresh reads them back
        // from the database. The refresh posts the order again and so comes back into this
        // handler, but by then it has lowered OfferRefreshPending, which ends the round.
        UpdateOffersNonStandart(0);
        OffersrefreshCurrentRecord(false, true);
    }
}

void TDM::offersAfterOpen(DataSet &DataSet)
{
    // Setting -1 first makes the filter differ from the order about to be shown. Otherwise
    // ds_offersDataChange could find the filter unchanged after a reopening and return without
    // loading the positions.
    FModule.SetConstructionsFLT(-1);
    DataSet.Last();
    if (&DataSet == offers)
        ds_offersDataChange();
    else
        FModule.SetConstructionsFLT(DataSet.FieldByName(QStringLiteral("ID"))->AsInteger());
}

bool TDM::offersFilterRecord(DataSet &DataSet)
{
    return DataSet.FieldByName(QStringLiteral("ZType"))->AsInteger() == CurrentOfferKind;
}

void TDM::offersViewCalcFields(DataSet &DataSet)
{
    // Both helpers put up with fields the dataset lacks: a missing target is skipped and a missing
    // source counts as 0. With ZSUM 1000, Pay_1C 300 and Pays_Sum 200, Debt becomes 500.
    const auto set = [&DataSet](const char *name, const QVariant &value) {
        if (Field *field = DataSet.FindField(QLatin1String(name)))
            field->SetValue(value);
    };
    const auto value = [&DataSet](const char *name) {
        const Field *field = DataSet.FindField(QLatin1String(name));
        return field ? field->AsFloat() : 0.0;
    };
    if (const Field *client = DataSet.FindField(QStringLiteral("ClientName")))
        set("_ClientName", client->Value());
    set("ZSUMV", value("ZSUM") * OfferViewRate);
    set("Debt", value("ZSUM") - value("Pay_1C") - value("Pays_Sum"));
    // Other codes leave the captions as they are.
    const int delivery = int(value("DELIVERY_TYPE_1C"));
    // Delivery codes count from 1 and the name list from 0, so code 1 takes the first name. The
    // order kind below counts from 0 and is used as the index directly.
    if (delivery >= 1 && delivery <= DeliveryKindNames.size())
        set("DELIVERY_TYPE_1C_NAME", DeliveryKindNames.at(delivery - 1));
    const int kind = int(value("ZType"));
    if (kind >= 0 && kind < OfferKindNames.size())
        set("ZTypeName", OfferKindNames.at(kind));
}

void TDM::constructionsCalcFields(DataSet &DataSet)
{
    // ZNO is the row's place in the dataset at the moment and is not stored; it shifts when rows
    // before it come or go.
    if (Field *number = DataSet.FindField(QStringLiteral("ZNO")))
        number->SetAsInteger(DataSet.RecNo());
    if (Field *label = DataSet.FindField(QStringLiteral("POSDSC")))
        label->SetAsString(AddStrValue(DataSet.FieldByName(QStringLiteral("POS"))->AsString(),
                                       DataSet.FieldByName(QStringLiteral("RPOS"))->AsString(), QStringLiteral(" // ")));
}

void TDM::constructionsBeforeApplyUpdates(DataSet &)
{
    // SET GENERATOR stores the last value given out, so after a start of 0 the next GEN_ID with
    // step 1 yields 1. The start is read as an integer, so nothing but a number gets into the
    // statement.
    const int start = GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ConstrPosName"))->AsInteger();
    try {
        FModule.ZExecQueryO(QStringLiteral("SET GENERATOR constructions_no TO ") + QString::number(start));
    } catch (const Exception &) {
        // The renumbering works without its start value.
    }
}

void TDM::constructionsAfterApplyUpdates(DataSet &)
{
    // The cache file of this order holds the rows from before the apply. It has to go before
    // anything can load the positions from it again.
    ForgetCachedPositions(FModule.ConstructionsFilterPID);
    // The positions are stored whatever becomes of the order's summary:
    // another office refreshing the same order holds its row for a moment,
    // which is waited for, and what still fails is no refusal of the positions.
    const QString positionRefusals = ReconcileMessages;
    // Only the update is repeated on a lock conflict. The refresh gets NA as true, so if the order
    // is being edited just now, it is put off until offersAfterPost instead of being lost.
    try {
        FModule.RetryLockConflicts(dbOrders, [this] { UpdateOffersNonStandart(0); });
        OffersrefreshCurrentRecord(true, true);
    } catch (const EFbLockConflict &conflict) {
        MessageDlg(conflict.Message(), TMsgDlgType::mtWarning, mbOK);
    }
    // The refresh posts the order, and storing it can change ReconcileMessages. The messages put
    // back here are those about the positions, which is what this apply has to report.
    ReconcileMessages = positionRefusals;
    RefreshPositionLabels();
}

void TDM::RefreshPositionLabels()
{
    DataSet &rows = *constructions;
    // A reload would run over changes not yet sent, so with pending changes, without a provider or
    // without a real order the labels stay as they are.
    if (!rows.Active() || !rows.Provider() || rows.ChangeCount() > 0 || FModule.ConstructionsFilterPID <= 0)
        return;
    QHash<int, QString> stored;
    FbStatement labels(FModule.IBTransactionO(), QStringLiteral("select id, pos from constructions where pid = ?"));
    labels.SetParam(0, FModule.ConstructionsFilterPID);
    labels.Execute();
    while (labels.Fetch())
        stored.insert(labels.Value(0).toInt(), labels.Value(1).toString());
    // A different count already proves that rows were added or removed. With equal counts each row
    // is looked up by ID; an ID not stored yields an empty text, which differs from a filled
    // label.
    bool differ = stored.size() != rows.RecordCount();
    const Field &id = *rows.FieldByName(QStringLiteral("ID"));
    const Field &pos = *rows.FieldByName(QStringLiteral("POS"));
    for (int i = 0; i < rows.RecordCount() && !differ; ++i)
        differ = stored.value(rows.ValueAt(i, id.Index()).toInt()) != rows.ValueAt(i, pos.Index()).toString();
    if (!differ)
        return;
    // The ID is taken before Refresh, because the current row may change with the reload, and
    // Locate then returns to the same position.
    const QVariant current = rows.IsEmpty() ? QVariant() : id.Value();
    rows.Refresh();
    if (current.isValid())
        rows.Locate(QStringLiteral("ID"), current);
}

void TDM::documentsAfterPost(DataSet &DataSet)
{
    // A posted document is sent to the database at once and does not wait for a separate save.
    DataSet.ApplyUpdates(-1);
}

void TDM::OffersrefreshCurrentRecord(bool NA, bool PayCodeToo)
{
    if (SuspendOfferRefresh)
        return;
    // NA decides what becomes of a refresh that meets an order still in edit: true leaves it
    // pending for offersAfterPost, false drops it. Outside an edit the flag is cleared and the
    // refresh runs now. While SuspendOfferRefresh is set, the flag is not touched at all.
    OfferRefreshPending = NA;
    if (Editing(*offers))
        return;
    OfferRefreshPending = false;
    if (!offers->Active() || offers->IsEmpty())
        return;
    const int id = offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    if (GetClientID() == 136 && PayCodeToo) {
        FbStatement update(FModule.IBTransactionO(), QStringLiteral("update offers set paycode=:paycode where id=:id"));
        // The upper bound is exclusive, so the code runs from 1000000 to 9999999 and has seven
        // digits. It is committed before the list query runs, and PayCode comes into the order
        // with the other totals.
        update.SetParam(QStringLiteral("paycode"), QRandomGenerator::system()->bounded(1000000, 10000000));
        update.SetParam(QStringLiteral("id"), id);
        update.Execute();
        TBRSRV::CommitTransaction(FModule.IBTransactionO());
    }
    // The list's own conditions may no longer hold for the edited order.
    QStringList lines;
    // Whole lines are dropped, so the conditions in OffersSQL must stand on the same line as their
    // WHERE. A condition continued on the next line would stay behind and break the query, to
    // which a new where clause is added.
    for (const QString &line : FModule.OffersSQL.split(QLatin1Char('\n')))
        if (!line.toUpper().contains(QLatin1String("WHERE")))
            lines << line;
    // iwqo is a shared query, also used by offersBeforeDelete and ShowSummaryWarnings. Its text
    // and parameters are set anew for each use, and its rows are gone after the next one.
    iwqo->Close();
    iwqo->SetCommandText(lines.join(QLatin1Char('\n')) + QStringLiteral(" where ID = :id"));
    iwqo->ClearParams();
    iwqo->SetParam(QStringLiteral("ID"), id);
    iwqo->Open();
    if (!iwqo->IsEmpty()) {
        // The summary goes over the order as it is stored now: another
        // station may have saved it since it was read.
        if (offers->RecordUpdateStatus() == UpdateStatus::Unmodified)
            offers->RefreshRecord();
        // The values are written through a normal edit and post, so the grid and the stored order
        // both receive them. If the query finds no row, the order is not touched.
        offers->Edit();
        auto copy = [this](const QString &name, const QString &from) {
            Field *target = offers->FindField(name);
            const Field *source = iwqo->FindField(from);
            if (target && source)
                target->SetValue(source->Value());
        };
        for (const char *name : SummaryChoices) {
            // Each column has its own guard, so one that cannot be copied does not keep the others
            // from being copied.
            try {
                copy(QLatin1String(name), QLatin1String(name));
            } catch (const Exception &) {
                // An older list may lack the column's type.
            }
        }
        for (const char *name : SummaryTotals)
            copy(QLatin1String(name), QLatin1String(name));
        copy(QStringLiteral("Pays_Sum"), QStringLiteral("Pays_SUM"));
        // a batch date of day 0 (30.12.1899) is no date
        for (int level = 1; level <= BatchLevelCount; ++level) {
            Field *date = offers->FindField(BatchLevelField(level, QStringLiteral("Date")));
            if (date && !date->IsNull() && date->AsDateTime() == QDateTime(DayZero(), QTime(0, 0)))
                date->Clear();
        }
        // This post brings in computed values and no change by the user. With the flag down it
        // adds no change record and does not raise OfferRefreshPending, which would start the
        // refresh over again.
        LogOfferChanges = false;
        offers->Post();
    }
    iwqo->Close();
    ShowSummaryWarnings(id);
    if (Hooks().RecalcOffersTotals)
        Hooks().RecalcOffersTotals();
}

void TDM::ShowSummaryWarnings(int OrderID)
{
    // Service mode shows no dialogs, so the queries are spared as well.
    if (Flags().ServiceMode)
        return;
    for (const SummaryWarning &warning : SummaryWarnings) {
        if (!Values().Flag(warning.Setting))
            continue;
        iwqo->Close();
        iwqo->SetCommandText(QStringLiteral("select distinct ") + QLatin1String(warning.Column) +
                             QStringLiteral(" from constructions where pid = :pid and ") +
                             QLatin1String(warning.Condition));
        iwqo->ClearParams();
        iwqo->SetParam(QStringLiteral("PID"), OrderID);
        iwqo->Open();
        // The query returns distinct values: positions with A, A and a blank give one row and no
        // warning, while A and B give two rows and the warning.
        const bool differ = iwqo->RecordCount() > 1;
        iwqo->Close();
        if (differ)
            MessageDlg(TranslateText(QString::fromUtf8(warning.Text)), TMsgDlgType::mtWarning, mbOK);
    }
}

void TDM::UpdateOffersNonStandart(int OrderID)
{
    // Zero or a negative ID stands for the current order, which is how the callers in this unit
    // use it.
    const int id = OrderID > 0 ? OrderID : offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    FbStatement update(
        FModule.IBTransactionO(),
        TBRSRV::FormatSQLUTF(QStringLiteral("update offers o set o.spdate = current_timestamp, o.nonstandart = "
                                            "(select nonstandart from offers_nonstandart_v2_win1251(o.id)) "
                                            "where o.id = :oid"),
                             FModule.IBDatabaseO()));
    update.SetParam(QStringLiteral("oid"), id);
    update.Execute();
    // Committed at once, so the row is not held longer than needed and the refresh that follows
    // reads the new SPDATE and NONSTANDART.
    TBRSRV::CommitTransaction(FModule.IBTransactionO());
}

void TDM::SaveCurrNonStandartToBase()
{
    TXMLItem *root = SaveRecordDoc().Root();
    const int construction = root->NamedItem(QStringLiteral("Constructions_ID"))->AsInteger();
    FbTransaction &transaction = FModule.IBTransactionO();
    // The notes are replaced as a whole: the old ones are deleted and the present ones inserted in
    // one unit, so a failed insert does not cost the old notes. An empty list just deletes.
    CommitAllOrNothing(transaction, [&] {
        FbStatement remove(transaction,
                           QStringLiteral("delete from constructions_nonstandart where constructions_id=:id"));
        remove.SetParam(QStringLiteral("id"), construction);
        remove.Execute();
        TXMLItem *notes = root->NamedItem(QStringLiteral("NonStandart"));
        FbStatement insert(transaction, QStringLiteral("insert into constructions_nonstandart (CONSTRUCTIONS_ID,NAME) "
                                                       "values (:CONSTRUCTIONS_ID,:NAME)"));
        for (int i = 0; i < notes->Count(); ++i) {
            insert.SetParam(QStringLiteral("CONSTRUCTIONS_ID"), construction);
            // The text of a note is the name of its item, not the item's value.
            insert.SetParam(QStringLiteral("NAME"), notes->SubItems(i)->Name());
            insert.Execute();
        }
    });
}

void TDM::CopyConstructionsTable(const QString &TableName, const QString &ReplaceField, int NewID, int OldID,
                                 const QString &PIDField)
{
    // Table and column names cannot be passed as parameters and become part of the SQL text, so
    // each goes through CheckSqlName first, as do the column names read from the table below.
    const QString table = CheckSqlName(TableName);
    const QString parent = CheckSqlName(PIDField);
    const QString replaced = ReplaceField.isEmpty() ? QString() : CheckSqlName(ReplaceField);
    FbTransaction &transaction = FModule.IBTransactionO();
    CommitAllOrNothing(transaction, [&] {
        // Rows the target already has are removed, so copying twice does not double them. NewID
        // must differ from OldID, or this delete would take the very rows to be copied.
        FbStatement remove(transaction, QStringLiteral("delete from ") + table + QStringLiteral(" where ") + parent +
                                            QStringLiteral(" = :pid"));
        remove.SetParam(QStringLiteral("pid"), NewID);
        remove.Execute();

        FbStatement source(transaction, QStringLiteral("select * from ") + table + QStringLiteral(" where ") + parent +
                                            QStringLiteral(" = :pid"));
        source.SetParam(QStringLiteral("pid"), OldID);
        source.Execute();
        QStringList names;
        for (int i = 0; i < source.ColumnCount(); ++i)
            names << CheckSqlName(source.Column(i).Name);
        // All rows are read and the query closed before the first insert, because both work on the
        // same table and an open select could meet the new rows.
        std::vector<std::vector<QVariant>> rows;
        while (source.Fetch()) {
            std::vector<QVariant> row(size_t(names.size()));
            for (int i = 0; i < names.size(); ++i)
                row[size_t(i)] = source.Value(i);
            rows.push_back(std::move(row));
        }
        source.Close();
        // This leaves only the lambda. The delete above stands, so copying from a position without
        // rows empties the target.
        if (rows.empty())
            return;

        // Keys in the replaced column carry the owner's ID in base 36 and an underscore. With
        // OldID 1000 and NewID 1001 the prefixes are RS_ and RT_, so RS_7 becomes RT_7. The
        // replacement affects each occurrence in the text, not just one at its start.
        const QString oldPrefix = QString::number(OldID, 36).toUpper() + QLatin1Char('_');
        const QString newPrefix = QString::number(NewID, 36).toUpper() + QLatin1Char('_');
        FbStatement insert(transaction, QStringLiteral("insert into ") + table + QLatin1Char('(') +
                                            names.join(QStringLiteral(", ")) + QStringLiteral(") values (:") +
                                            names.join(QStringLiteral(", :")) + QLatin1Char(')'));
        for (std::vector<QVariant> &row : rows) {
            for (int i = 0; i < names.size(); ++i) {
                QVariant value = row[size_t(i)];
                // An empty blob goes in as NULL.
                if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty())
                    value = QVariant();
                // The parent column is checked first, so it gets the new ID even if it is named as
                // ReplaceField too. A null in the replaced column stays null and does not turn
                // into an empty text.
                if (names.at(i) == parent)
                    value = NewID;
                else if (!replaced.isEmpty() && names.at(i) == replaced && value.isValid())
                    value = value.toString().replace(oldPrefix, newPrefix);
                insert.SetParam(names.at(i), value);
            }
            insert.Execute();
        }
    });
}

void TDM::ConstructionsFirst()
{
    constructions->Close();
    constructions->Open();
    constructions->First();
}

void TDM::OffersEdit()
{
    // An edit or insert already under way goes on, with the values entered so far.
    if (!Editing(*offers))
        offers->Edit();
}

void TDM::offersApplyUpdates(int MaxErrors)
{
    StoreOffers(MaxErrors);
}

void TDM::MakeOfferCH(int OID, int CID, int Action)
{
    ::MakeOfferCH(FModule, OID, CID, Action, constructions);
}

void TDM::MakeOfferDeletionCH(int OID, int CID)
{
    // The record is taken now, while the order and its positions can still be read, but only
    // queued: the deletion may yet be refused or undone.
    FDeletionRecords.push_back(TakeOfferCH(FModule, OID, CID, 4, constructions));
}

// After an apply that the database took whole: the records of the orders
// whose deletion is now applied; an order still stored had its deletion
// undone, and its record goes.
void TDM::WriteDeletionRecords()
{
    for (const OfferChangeRecord &record : std::exchange(FDeletionRecords, {}))
        if (!OfferRefersTo(QStringLiteral("ID"), record.OID))
            WriteOfferCH(FModule, record);
}

void TDM::WriteChangeRecords()
{
    // The list is emptied before the first write, so a record is not written twice if a later one
    // fails and this is called again.
    for (const OfferChangeRecord &record : std::exchange(FChangeRecords, {}))
        WriteOfferCH(FModule, record);
}

void TDM::KeepPendingChangeRecords()
{
    // Only the current order can keep its records, and only while its changes are still unsent.
    // With records for orders 10 and 12 and order 12 current and modified, just those of 12
    // remain; otherwise the ID is 0 and the records of all real orders go.
    const bool pending = offers->Active() && !offers->IsEmpty() &&
                         offers->RecordUpdateStatus() == UpdateStatus::Modified;
    const int id = pending ? offers->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    std::erase_if(FChangeRecords, [id](const OfferChangeRecord &record) { return record.OID != id; });
}
