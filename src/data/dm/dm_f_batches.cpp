// Production batches of the orders window's stages.

#include "data/dm/dm_f.h"

#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_names.h"

#include <QDateTime>

// Wires the batch list to its checks and to the windows that follow it. FModule.BatchKind selects
// the level, and with it the table that is written, searched for duplicate names and checked for
// references. Posting numbers and dates a batch before testing its name and the user's rights,
// while deleting needs the right and an empty batch. Moving to another batch reloads its orders,
// with FLastPartID filtering out repeated signals.
void TDM::InstallBatchHandlers()
{
    // The batch list joins the orders for its totals; its changes go to the
    // table of the level shown.
    parts->Events().BeforeOpen = [this, open = parts->Events().BeforeOpen](DataSet &DS) {
        // The earlier BeforeOpen handler was captured before being replaced and still runs first.
        if (open)
            open(DS);
        // Set on each open, because the level may have changed since the last one.
        if (DS.Provider())
            DS.Provider()->SetUpdateTableName(BatchLevelTable(FModule.BatchKind).toUpper());
    };
    parts->Events().BeforePost = [this](DataSet &DS) { partsBeforePost(DS); };
    parts->Events().BeforeDelete = [this](DataSet &DS) { partsBeforeDelete(DS); };
    parts->Events().AfterPost = [this](DataSet &DS) { offersAfterPost(DS); };
    parts->Events().AfterDelete = [this](DataSet &DS) { offersAfterDelete(DS); };
    parts->Events().AfterRefresh = [this](DataSet &DS) { partsAfterRefresh(DS); };
    parts->Events().AfterApplyUpdates = [this](DataSet &DS) { partsAfterApplyUpdates(DS); };
    connect(parts, &DataSet::DataSetScrolled, this, &TDM::ds_partsDataChange);
    // a new or deleted batch moves the current one without a scroll
    connect(parts, &DataSet::DataSetChanged, this, &TDM::ds_partsDataChange);
}

void TDM::partsBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    // The number must be there before the name test, which uses the ID to leave the batch itself
    // out of the search.
    if (id->AsInteger() == 0)
        id->SetAsInteger(FModule.ReserveOId(QStringLiteral("parts"), 1));
    if (Field *date = DataSet.FieldByName(QStringLiteral("ZDATE")); date->IsNull())
        date->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // A batch's name names its cut jobs' folder: no road may give it twice.
    TestPartnameUnique();
    // Automation skips the rights and renaming checks, but not the unique name test above.
    if (Flags().AutomationMode)
        return;
    CheckUserRights(DataSet, QStringLiteral("edit"), -1);
    const Field *name = DataSet.FieldByName(QStringLiteral("NAME"));
    // The old value is empty for a new batch, so only a real renaming of a batch marked "*" is
    // refused.
    const QString oldName = DataSet.OldValue(name->Index()).toString();
    if (DataSet.FieldByName(QStringLiteral("ZSTATUS"))->AsString().contains(QLatin1Char('*')) &&
        !oldName.isEmpty() && oldName != name->AsString())
        throw EDatabaseError(QStringLiteral("{Изменение названия обработанной партии не допускается}!"));
}

void TDM::TestPartnameUnique()
{
    const QString name = parts->FieldByName(QStringLiteral("NAME"))->AsString();
    if (name.isEmpty())
        return;
    // A table name cannot be a query parameter and is joined into the text, hence the name check;
    // the values go in as parameters.
    const QString table = CheckSqlName(BatchLevelTable(FModule.BatchKind));
    const QVariant other = SelectValue(
        *iwqo, QStringLiteral("select first 1 id from ") + table + QStringLiteral(" where NAME = :name and id <> :id"),
        {{QStringLiteral("NAME"), name}, {QStringLiteral("ID"), parts->FieldByName(QStringLiteral("ID"))->AsInteger()}});
    if (other.isValid())
        throw EDatabaseError(QStringLiteral("{Дублирование наименований партий не допускается}!"));
}

void TDM::partsBeforeDelete(DataSet &DataSet)
{
    CheckUserRights(DataSet, QStringLiteral("delete"), -1);
    // The level's own ID field is searched in the orders, so one remaining reference blocks the
    // deletion.
    if (OfferRefersTo(BatchLevelField(FModule.BatchKind, QStringLiteral("ID")),
                      DataSet.FieldByName(QStringLiteral("ID"))->AsInteger()))
        throw EDatabaseError(QStringLiteral("{Удаление не пустых партий не допускается}!"));
}

void TDM::partsAfterRefresh(DataSet &)
{
    ReopenDS(*Parts_all);
    if (Hooks().RefreshBatchGrid)
        Hooks().RefreshBatchGrid();
}

void TDM::partsAfterApplyUpdates(DataSet &)
{
    ReopenDS(*Parts_all);
}

void TDM::ds_partsDataChange()
{
    if (!parts->Active() || parts->IsEmpty())
        return;
    const int id = parts->FieldByName(QStringLiteral("ID"))->AsInteger();
    // A new batch has no ID until it is posted, and the same batch may be signalled by both
    // connected signals; neither case needs a reload.
    if (id <= 0 || id == FLastPartID)
        return;
    if (Hooks().ReloadOffers)
        Hooks().ReloadOffers();
    // Remembered only after the reload, so if that throws, the next signal for this batch tries
    // again.
    FLastPartID = id;
}
