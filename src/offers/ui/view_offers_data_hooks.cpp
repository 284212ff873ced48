/*
 * Lets the data module reach the orders window through callbacks, without knowing the window
 * itself. InstallDataHooks fills the shared object returned by TDM::Hooks() with functions, most
 * of which capture this window. RemoveDataHooks must therefore run before the window and its grids
 * are gone, and a hook added to the first method has to be cleared in the second.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "foundation/ui/dict_u.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/db_grid.h"

#include <QTableView>

// The slots of the main data module that the orders window serves while it
// exists.

void TViewOffersF::InstallDataHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RebuildStatusMenus = [this] { RefreshOVData(); };
    hooks.UpdateObnLabels = [this] {
        UpdateObnLabels();
        UpdateUsermenus();
    };
    hooks.RecalcOffersTotals = [this] { CalcOFParams(); };
    hooks.OffersGridMode = [] { return false; };
    hooks.SelectedOfferRows = [this] { return cxGridOffers->SelectedRows(); };
    hooks.SelectedPartRows = [this] { return cxGridParts->SelectedRows(); };
    // False means no dataset, a closed one or an unknown ID. Success moves the current record but
    // leaves the selected rows alone.
    hooks.LocateOfferInGrid = [this](int ID) {
        DataSet *set = cxGridOffers->GetDataSet();
        return set && set->Active() && set->Locate(QStringLiteral("ID"), ID);
    };
    hooks.SelectOfferInGrid = [this](int ID) {
        DataSet *set = cxGridOffers->GetDataSet();
        if (!set || !set->Active() || !set->Locate(QStringLiteral("ID"), ID))
            return;
        // Cleared only after the order was found, so an unknown ID keeps the old selection. The
        // bookmark is that of the record Locate has just made current.
        cxGridOffers->ClearSelectedRows();
        cxGridOffers->SelectBookmark(set->GetBookmark(), true);
    };
    hooks.LocatePartInGrid = [this](int ID) {
        DataSet *set = cxGridParts->GetDataSet();
        return set && set->Active() && set->Locate(QStringLiteral("ID"), ID);
    };
    hooks.PickDictionaryEntry = [](DataSet &Dictionary) {
        return ShowDictFrm(nullptr, &Dictionary, false, nullptr, Dictionary.Name(), false);
    };
    hooks.CancelOffersSort = [this] { CancelSortExecute(); };
    hooks.SortOffersByField = [this](const QString &FieldName) { cxGridOffers->SortByField(FieldName, true); };
    hooks.ReloadOffers = [this] { MonthCalendar1Click(); };
    // Only schedules a repaint of the visible rows; no data is read again.
    hooks.RefreshBatchGrid = [this] { cxGridParts->View()->viewport()->update(); };
}

void TViewOffersF::RemoveDataHooks()
{
    DMHooks &hooks = TDM::Hooks();
    // One loop can clear these because they share one function type; the hooks below have other
    // signatures and are cleared singly.
    for (auto *slot : {&hooks.RebuildStatusMenus, &hooks.UpdateObnLabels, &hooks.RecalcOffersTotals,
                       &hooks.CancelOffersSort, &hooks.ReloadOffers, &hooks.RefreshBatchGrid})
        *slot = nullptr;
    hooks.OffersGridMode = nullptr;
    hooks.SelectedOfferRows = nullptr;
    hooks.SelectedPartRows = nullptr;
    hooks.LocateOfferInGrid = nullptr;
    hooks.SelectOfferInGrid = nullptr;
    hooks.LocatePartInGrid = nullptr;
    hooks.PickDictionaryEntry = nullptr;
    hooks.SortOffersByField = nullptr;
}
