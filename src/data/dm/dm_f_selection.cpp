// The orders and batches selected in the orders window's grids and the group
// edits over them.

#include "data/dm/dm_f.h"

#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

namespace {

// The progress window of a group edit; closed also after a failure.
class GroupEditProgress {
public:
    // Each hook is tested before its call, so a group edit also works where no progress window has
    // been set up.
    GroupEditProgress()
    {
        if (TDM::Hooks().ShowProgress)
            TDM::Hooks().ShowProgress(TranslateText(QStringLiteral("{Расчет}")));
    }
    ~GroupEditProgress()
    {
        if (TDM::Hooks().CloseProgress)
            TDM::Hooks().CloseProgress();
    }
    // A copy would close the window a second time from its own destructor.
    GroupEditProgress(const GroupEditProgress &) = delete;
    GroupEditProgress &operator=(const GroupEditProgress &) = delete;
    void Step(int Done, int Count)
    {
        // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: 1 of
        // 3 gives 33, 3 of 3 gives 100. The test of Count keeps out a division by zero.
        if (TDM::Hooks().SetProgress && Count > 0)
            TDM::Hooks().SetProgress(Done * 100 / Count);
    }
};

// Called after the block that holds the progress window, so that window is closed before the
// message appears.
void OperationDone()
{
    MessageDlg(TranslateText(QStringLiteral("{Операция выполнена}.")), TMsgDlgType::mtInformation, mbOK);
}

} // namespace

void TDM::CollectSelectedIds(DataSet &List, const QList<quint64> &Rows, QStringList &Selected, bool PositiveOnly,
                             const QString &Warning, const char *NameField)
{
    // Cleared before the checks, so a closed or empty list leaves no selection from an earlier
    // call.
    Selected.clear();
    if (!List.Active() || List.IsEmpty())
        return;
    // The current record comes back; the views and the positions stay still.
    List.DisableControls();
    const quint64 current = List.GetBookmark();
    // Runs on an exception too. The record is put back before the controls are enabled, so they do
    // not show the rows visited in between.
    const auto restore = qScopeGuard([&List, current] {
        if (List.BookmarkValid(current))
            List.GotoBookmark(current);
        List.EnableControls();
    });
    for (const quint64 row : Rows) {
        if (!List.BookmarkValid(row))
            continue;
        List.GotoBookmark(row);
        const int id = List.FieldByName(QStringLiteral("ID"))->AsInteger();
        // Orders are collected with this switch on and batches with it off, so an ID of 0 or below
        // can be selected only among the batches.
        if (PositiveOnly && id <= 0)
            continue;
        // The IDs keep the order of Rows, and a repeated one is reported but not added: 7, 9, 7
        // gives "7", "9" and one warning. A group edit thus touches each record once.
        const QString text = QString::number(id);
        if (Selected.contains(text))
            MessageDlg(FillPlaceholders(TranslateText(Warning), {List.FieldByName(QLatin1String(NameField))->AsString()}),
                       TMsgDlgType::mtWarning, mbOK);
        else
            Selected << text;
    }
}

void TDM::CollectSelectedOfferIds()
{
    // In this mode the selection is emptied rather than kept, so a later group edit cannot work on
    // stale IDs. A hook that is not set counts as the mode being off.
    if (Hooks().OffersGridMode && Hooks().OffersGridMode()) {
        SelectedOffers.clear();
        return;
    }
    CollectSelectedIds(*offers, Hooks().SelectedOfferRows ? Hooks().SelectedOfferRows() : QList<quint64>(),
                       SelectedOffers, true, QStringLiteral("{Внимание}! {Дубль заказа \"%s\" при выделении}!"), "No");
}

void TDM::CollectSelectedPartIds()
{
    CollectSelectedIds(*parts, Hooks().SelectedPartRows ? Hooks().SelectedPartRows() : QList<quint64>(),
                       SelectedParts, false, QStringLiteral("Внимание! Дубль партии \"%s\" при выделении!"), "NAME");
}

void TDM::LocateSelected(DataSet &List, const QStringList &Selected, int Index,
                         const std::function<bool(int ID)> &LocateInGrid, const QString &NotInTable)
{
    // An Index outside the list gives an empty text and so the ID 0, not a crash.
    const int id = Selected.value(Index).toInt();
    // The grid's own search goes first when there is one; otherwise the data set is searched
    // directly.
    const bool found = LocateInGrid ? LocateInGrid(id) : List.Locate(QStringLiteral("ID"), id);
    if (!found)
        throw EDatabaseError(
            QStringLiteral("{Не обнаружена выделенная запись в наборе данных}! {Повторите выделение данных}!"));
    // A hit in the grid does not prove that the data set stands on that record. The ID is compared
    // here because the caller edits the current record next.
    if (List.IsEmpty() || List.FieldByName(QStringLiteral("ID"))->AsInteger() != id)
        throw EDatabaseError(QStringLiteral("{Не обнаружена выделенная запись в наборе данных}! ") + NotInTable +
                             QStringLiteral(" {Повторите выделение данных}!"));
}

void TDM::LocateSelectedOffer(int Index)
{
    LocateSelected(*offers, SelectedOffers, Index, Hooks().LocateOfferInGrid,
                   QStringLiteral("{В просмотрщике заказ есть, в таблице нет}."));
}

void TDM::LocateSelectedPart(int Index)
{
    LocateSelected(*parts, SelectedParts, Index, Hooks().LocatePartInGrid,
                   QStringLiteral("{В просмотрщике партия есть, в таблице нет}."));
}

void TDM::SetOfferValue(const QString &FieldName, const QString &Value)
{
    // The selection is read afresh, so the edit follows what is marked in the grid now.
    CollectSelectedOfferIds();
    {
        GroupEditProgress progress;
        for (int i = 0; i < SelectedOffers.size(); ++i) {
            // Each order is located again by ID, so the loop does not depend on where the last
            // post left the current record.
            LocateSelectedOffer(i);
            offers->Edit();
            try {
                offers->FieldByName(FieldName)->SetAsString(Value);
                offers->Post();
            } catch (...) {
                // Takes the record out of editing before the error goes on. Orders posted earlier
                // in the loop keep the new value, and the closing message is not shown.
                offers->Cancel();
                throw;
            }
            progress.Step(i + 1, int(SelectedOffers.size()));
        }
    }
    OperationDone();
}

void TDM::SetOfferDictValue(DataSet &Dictionary, const QString &FieldName)
{
    // -1 stands for no choice, also when no hook is set; then nothing is changed and no message
    // appears.
    const int id = Hooks().PickDictionaryEntry ? Hooks().PickDictionaryEntry(Dictionary) : -1;
    if (id != -1)
        SetOfferValue(FieldName, QString::number(id));
}

void TDM::SetDataSetValue(DataSet &DataSet, QList<quint64> &SelectedRows, bool Ask, const QString &Value,
                          const QString &FieldName)
{
    // Any answer but OK leaves both the data and SelectedRows untouched.
    if (Ask && MessageDlg(TranslateText(QStringLiteral("{Выполнить операцию группового заполнения значений справочника?}")),
                          TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    {
        GroupEditProgress progress;
        DataSet.DisableControls();
        const auto enable = qScopeGuard([&DataSet] { DataSet.EnableControls(); });
        // The bookmarks are turned into IDs before the first edit, because applying an update may
        // refresh the list, as the replay of refused updates does.
        QList<int> ids;
        for (const quint64 row : std::as_const(SelectedRows)) {
            if (!DataSet.BookmarkValid(row))
                continue;
            DataSet.GotoBookmark(row);
            ids << DataSet.FieldByName(QStringLiteral("ID"))->AsInteger();
        }
        // Refilled below with a new bookmark for each finished row, so after a failure it holds
        // only the rows done before it.
        SelectedRows.clear();
        for (int i = 0; i < ids.size(); ++i) {
            // A record that can no longer be found is passed over and also drops out of the
            // selection.
            if (!DataSet.Locate(QStringLiteral("ID"), ids.at(i)))
                continue;
            DataSet.Edit();
            try {
                DataSet.FieldByName(FieldName)->SetAsString(Value);
                DataSet.Post();
            } catch (...) {
                DataSet.Cancel();
                throw;
            }
            // Applied row by row, so an error stops the loop with the earlier rows already sent.
            DataSet.ApplyUpdates(-1);
            SelectedRows << DataSet.GetBookmark();
            progress.Step(i + 1, int(ids.size()));
        }
        DataSet.Cancel();
    }
    OperationDone();
}

void TDM::ResortOffers(const QString &FieldNames)
{
    // The former sort is dropped first, so the fields below do not add to it.
    if (Hooks().CancelOffersSort)
        Hooks().CancelOffersSort();
    QString names = FieldNames;
    if (names.isEmpty())
        names = Values().Flag(52) ? QStringLiteral("NoText") : QStringLiteral("NoNakl");
    // Fields are sorted one after another in the given order: "NoText; ID" calls the hook with
    // "NoText", then with "ID". A trailing semicolon adds no call.
    if (Hooks().SortOffersByField)
        for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Hooks().SortOffersByField(name.trimmed());
    // Collected again after the sort, since LocateSelectedOffer reaches the orders by their place
    // in this list.
    CollectSelectedOfferIds();
}
