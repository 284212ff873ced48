/*
 * Gives the accessory code its field access and safe posting, and connects the panel's accessory
 * actions, buttons and popup menus to their handlers. Handlers start one another through named
 * actions, so an edit passes from the line's type to the installation dialog or to the template
 * action. A handler puts a curkompl line into edit or append, places the catalogue cursor and
 * calls RunInstallDialog, which cancels what the dialog leaves pending. Menu items carry a
 * catalogue ID or a list index in their Tag, and the click handlers act on that number alone.
 */
#include "pricing/accessories/accessory_lines.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

// Callers dereference the result at once, so the name must be a field of the set. Latin-1 is
// enough for the field names used here.
Field *FieldOf(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name));
}

int AccessoryType(const DataSet &Lines)
{
    return FieldOf(Lines, "TIP")->AsInteger();
}

bool IsDialogType(int Type)
{
    // Types 8 and 10 stay out because AddCurrentKompl treats them separately; the negative types
    // of fixings and templates fail the range test too.
    return (Type >= 1 && Type <= 7) || Type == 9;
}

void CancelPending(DataSet &DS)
{
    // Does nothing in other states, so scope guards can call it whether or not the dialog has
    // posted the row.
    if (DS.State() == DataSetState::Edit || DS.State() == DataSetState::Insert)
        DS.Cancel();
}

// The caller must have called Edit or Append before this.
void PostLine(DataSet &Lines, const std::function<void()> &Fill)
{
    try {
        Fill();
        // Post is inside the try as well, so a row the data set refuses is cancelled like one
        // whose filling failed.
        Lines.Post();
    } catch (...) {
        CancelPending(Lines);
        throw;
    }
}

// A set given to the panel goes before the one of the data module. The result is a reference, so
// having neither raises instead of returning null.
DataSet &PricingPanel::KomplFolders() const
{
    if (KomplFoldersSet)
        return *KomplFoldersSet;
    if (DM && DM->komplcat)
        return *DM->komplcat;
    throw EDatabaseError(QStringLiteral("{Набор данных %s не открыт}"), {QStringLiteral("komplcat")});
}

// The names are the keys by which other handlers run these actions, for example
// Action("SetupKomplA").Execute(), so a name changed here must change there too.
void PricingPanel::ConnectAccessoryActions()
{
    const auto connect = [this](const char *Name, void (PricingPanel::*Handler)(PanelControl *)) {
        // Handler is captured by value because the stored function outlives this call; the panel
        // itself must outlive the action.
        Action(QString::fromLatin1(Name)).OnExecute = [this, Handler](PanelControl *Sender) {
            (this->*Handler)(Sender);
        };
    };
    connect("EditCurKomplA", &PricingPanel::EditCurKomplAExecute);
    connect("SetupKomplA", &PricingPanel::SetupKomplAExecute);
    connect("KomplBufferCopyA", &PricingPanel::KomplBufferCopyAExecute);
    connect("KomplBufferPatveA", &PricingPanel::KomplBufferPatveAExecute);
    connect("KomplBufferClearA", &PricingPanel::KomplBufferClearAExecute);
    connect("PanesTemplateA", &PricingPanel::PanesTemplateAExecute);
    connect("FixPaneA", &PricingPanel::FixPaneAExecute);
    connect("ConstrToComplA", &PricingPanel::ConstrToComplAExecute);
    connect("SProfilesA", &PricingPanel::SProfilesAExecute);
    connect("SProfilesSimpleA", &PricingPanel::SProfilesSimpleAExecute);
    connect("ClearSProfilesA", &PricingPanel::ClearSProfilesAExecute);

    BitBtnAddKompl.SetCaption(QStringLiteral("{Добавить}"));
    BitBtnAddKompl.SetHint(QStringLiteral("Нажатие: левой кнопкой мыши - справочник, правой кнопкой - выпадающее меню"));
    // Sender has to be passed on: with null the click would add the current catalogue record
    // without opening the picker.
    BitBtnAddKompl.OnClick = [this](PanelControl *Sender) { BitBtnAddKomplClick(Sender); };
    BitBtn14.SetCaption(QStringLiteral("{Удалить}"));
    BitBtn14.OnClick = [this](PanelControl *Sender) { BitBtn14Click(Sender); };
}

// Expects a line in edit or append and the catalogue on the matching record. The guard cancels a
// line still pending, whether the dialog was closed or threw.
void PricingPanel::RunInstallDialog()
{
    DataSet &lines = FCalc.Environment().curkompl();
    const auto cancel = qScopeGuard([&lines] { CancelPending(lines); });
    Action(QStringLiteral("SetAllKomplA")).Execute();
}

// Types without a branch, such as fixings with -1, are left alone without a message.
void PricingPanel::EditCurKomplAExecute(PanelControl *)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &lines = environment.curkompl();
    const int type = AccessoryType(lines);
    if (IsDialogType(type)) {
        DataSet &catalogue = Kompl();
        SaveFilterState(catalogue, false);
        const auto restore = qScopeGuard([&catalogue] { RestoreFilterState(catalogue); });
        // The dialog needs the line's catalogue record, so a line whose KID is not found is not
        // opened for editing.
        if (catalogue.Locate(QStringLiteral("ID"), FieldOf(lines, "KID")->Value())) {
            lines.Edit();
            RunInstallDialog();
        }
    } else if (type == GlassUnitTemplateType) {
        Action(QStringLiteral("PanesTemplateA")).Execute();
    } else if (type == SpecialProfileType) {
        EditSpecialProfileLine();
    }
}

void PricingPanel::SetupKomplAExecute(PanelControl *)
{
    if (OnSetupKompl)
        OnSetupKompl();
}

// The buffer is cleared only once something is selected, so a copy with no selection keeps the
// earlier content.
void PricingPanel::KomplBufferCopyAExecute(PanelControl *)
{
    if (DBGridCurKomplSelected.isEmpty())
        return;
    DataSet &lines = FCalc.Environment().curkompl();
    TECXMLParser &buffer = AccessoryBufferDoc();
    buffer.Clear();
    const Bookmark current = lines.GetBookmark();
    lines.DisableControls();
    const auto back = qScopeGuard([&lines, current] {
        // The bookmark is tested first, as the lines may have had no current record to return to.
        if (lines.BookmarkValid(current))
            lines.GotoBookmark(current);
        lines.EnableControls();
    });
    for (const Bookmark line : std::as_const(DBGridCurKomplSelected)) {
        // The selection may still hold bookmarks of rows deleted since; those are passed over.
        if (!lines.BookmarkValid(line))
            continue;
        lines.GotoBookmark(line);
        // The items are named by the count before the new one is added, so three lines become R1,
        // R2 and R3.
        LoadRecordFromDataSet(*buffer.Root()->New(QStringLiteral("R%1").arg(buffer.Root()->Count() + 1)), lines);
    }
}

void PricingPanel::KomplBufferPatveAExecute(PanelControl *)
{
    // The buffer is not cleared here, so the same lines can be pasted repeatedly.
    AppendToDataSet(*AccessoryBufferDoc().Root(), FCalc.Environment().curkompl(), false);
}

// Empties the accessory lines themselves; the copy buffer keeps its content.
void PricingPanel::KomplBufferClearAExecute(PanelControl *)
{
    EmptyClientDataSet(FCalc.Environment().curkompl());
}

// The menu is filled at its first opening and reused while it has items, so later catalogue
// changes do not show in it.
void PricingPanel::PopupMenuKomplPopup()
{
    if (PopupMenuKompl.Count() > 0)
        return;
    DataSet &folders = KomplFolders();
    DataSet &entries = Kompl();
    folders.DisableControls();
    entries.DisableControls();
    const auto restore = qScopeGuard([&folders, &entries] {
        entries.SetFiltered(false);
        for (DataSet *set : {&folders, &entries}) {
            set->EnableControls();
            set->First();
        }
    });
    // Only the entries of the current system.
    entries.SetFiltered(true);
    StoreDataSetToPopupMenu(folders, entries, QStringLiteral("PID"), QStringLiteral("NAME"), PopupMenuKompl, nullptr,
                            [this](const CatalogueMenuItem &Sender) { KomplMIClick(Sender); });
}

void PricingPanel::KomplMIClick(const CatalogueMenuItem &Sender)
{
    if (Kompl().Locate(QStringLiteral("ID"), Sender.Tag))
        BitBtnAddKomplClick(nullptr);
}

// Does nothing unless the chosen unit is found by name, ignoring case, and PTemplates holds a true
// flag under the unit's ID.
void PricingPanel::PanesTemplateAExecute(PanelControl *)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &units = environment.panetypes();
    if (!units.Locate(QStringLiteral("NAME"), ComboBoxPaneTypes.Text(), LocateOption::CaseInsensitive))
        return;
    const TXMLItem *templates = FindItem(environment.TableCacheDoc().Root(), QStringLiteral("PTemplates"));
    const TXMLItem *flag = templates ? FindItem(templates, FieldOf(units, "ID")->AsString()) : nullptr;
    if (!flag || !flag->AsBoolean())
        return;

    // A catalogue record of its own for the dialog, never posted; FilterP
    // shows the template's layers afterwards, also after a failure.
    DataSet &catalogue = Kompl();
    // Called by hand on both paths: an exception from the action can then reach the caller, while
    // one leaving a scope guard's destructor would end the program.
    const auto finish = [this, &catalogue] {
        CancelPending(catalogue);
        Action(QStringLiteral("FilterP")).Execute();
    };
    try {
        catalogue.Append();
        FieldOf(catalogue, "ID")->SetAsInteger(GlassUnitTemplateType);
        FieldOf(catalogue, "NAME")->SetAsString(FieldOf(units, "NAME")->AsString());
        FieldOf(catalogue, "MAT")->SetAsString(FieldOf(units, "W")->AsString());
        FieldOf(catalogue, "TIP")->SetAsInteger(GlassUnitTemplateType);
        FieldOf(catalogue, "KUParams")->SetValue(FieldOf(units, "KUParams")->Value());
        FieldOf(catalogue, "IMG")->SetValue(FieldOf(units, "dsc_img")->Value());
        FieldOf(catalogue, "TEXTDSC")->SetValue(FieldOf(units, "dsc_text")->Value());

        DataSet &lines = environment.curkompl();
        // There is one template line at most from this command: an existing one is edited, not
        // joined by a second.
        if (lines.Locate(QStringLiteral("TIP"), GlassUnitTemplateType))
            lines.Edit();
        else
            lines.Append();
        RunInstallDialog();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void PricingPanel::PopupMenuPopup(PanelComboBox &List)
{
    // Remembered for PopUpItemClick, which gets only the index in Tag; the list must still exist
    // when the item is clicked.
    FPopupList = &List;
    PopupMenu.Clear();
    for (int index = 0; index < List.Count(); ++index)
        PopupMenu.Add(List.Items().at(index), index, [this](const CatalogueMenuItem &Sender) { PopUpItemClick(Sender); });
}

void PricingPanel::PopUpItemClick(const CatalogueMenuItem &Sender)
{
    if (!FPopupList)
        return;
    FPopupList->SetItemIndex(Sender.Tag);
    // Fired after the index is set, so the list's handler sees the new choice.
    Fire(FPopupList->OnChange, FPopupList);
}

void PricingPanel::PopupMenuLamTypesPopup()
{
    LoadFolderedListInPopupMenu(FCalc.Environment().LamTypes(), LamTypesCBX, PopupMenuLamTypes,
                                [this](const CatalogueMenuItem &Sender) { MenuItenLamtypesClick(Sender); });
}

void PricingPanel::PopupMenuPanesPopup()
{
    LoadFolderedListInPopupMenu(FCalc.Environment().panetypes(), ComboBoxPaneTypes, PopupMenuPanes,
                                [this](const CatalogueMenuItem &Sender) { MenuItemPanesClick(Sender); });
}

// True reports the command as handled, even when no minimise handler is connected.
bool PricingPanel::WMSysCommand(int Command)
{
    if (Command != MinimiseCommand)
        return false;
    if (OnMinimiseApplication)
        OnMinimiseApplication();
    return true;
}
