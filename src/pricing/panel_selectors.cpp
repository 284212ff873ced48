/*
 * Refills the panel's selector lists from the calculation's data sets and answers the events of
 * the selectors and of the form. The Refresh methods share RebuildList, which swaps a list while
 * holding on to the shown text, and two of them then copy IDs from the table cache into FCalc. A
 * change in a selector either runs the FilterP filtering or just invalidates the results.
 * FormCreate fills captions and images, FormShow pulls the state and shows the pages that suit the
 * kind of model, and FormClose brings the designer's model up to date. The last methods let the
 * model loader reach the selectors by PanelSelector value.
 */
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/product/product_constrs.h"
#include "calc/product/system_config.h"
#include "calc/stages/special_profiles.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/panel_prompt.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

// The child of that name, without adding one; nullptr when there is none.
const TXMLItem *ChildNamed(const TXMLItem *Item, const QString &Name)
{
    // Taking null lets calls be nested: a child missing at one level makes the whole chain end in
    // nullptr.
    if (!Item)
        return nullptr;
    const int index = Item->IndexOfName(Name);
    return index >= 0 ? Item->SubItems(index) : nullptr;
}

// Entry Entry of the table cache's record Name under Section; 0 when absent.
int CacheEntry(CalcState &Calc, const char *Section, const QString &Name, const char *Entry)
{
    // Section, record and entry are looked up in one chain, so a gap at any of the three levels
    // gives 0, the same as a stored 0.
    const TXMLItem *root = Calc.Environment().TableCacheDoc().Root();
    const TXMLItem *entry = ChildNamed(ChildNamed(ChildNamed(root, QLatin1String(Section)), Name), QLatin1String(Entry));
    return entry ? entry->AsInteger() : 0;
}

// The designer's model's Config section is built afresh for the selections.
void RebuildDesignerConfig(CalcState &Calc, bool WithConstrTypes)
{
    // Without a model in the designer there is nothing to rebuild and the call does nothing.
    if (TZkImage *model = Calc.Designer().DesignerModel())
        BuildSystemConfigXML(model->Root()->NamedItem(QStringLiteral("Config")), WithConstrTypes, 0);
}

// The sign is ignored, so 7 and -7 both count as graphic.
bool IsGraphicModel(int ModelTip)
{
    return std::abs(ModelTip) == 7;
}

} // namespace

// --- the selectors ----------------------------------------------------------

void PricingPanel::RebuildList(PanelComboBox &C, DataSet &ds, const QString &Name, const QString &FValue)
{
    C.SetBold(false);
    // Read before the items are replaced, because the old selection is found again by its text,
    // not by its index.
    const QString shown = C.Text();
    ds.DisableControls();
    const EnableControlsOnExit enable(ds);
    // The text is read when the lambda runs, so the data set goes to the record of the selection
    // as it stands after the rebuild, not before it. The loop below would otherwise leave the data
    // set at its end.
    const auto locateShown = [&] {
        ds.Locate(Name, C.Text(), LocateOption::CaseInsensitive);
    };
    try {
        ds.First();
        QStringList items;
        // A non-empty FValue becomes an extra first entry that stands for no record of the data
        // set.
        if (!FValue.isEmpty())
            items << FValue;
        for (; !ds.Eof(); ds.Next())
            items << ds.FieldByName(Name)->AsString();
        C.SetItems(items);
        // A text that is gone gives -1, which becomes 0, the first entry: with A, B, C and "B"
        // shown the index is 1, with "X" shown it is 0. This search minds the case of letters, the
        // Locate above does not.
        C.SetItemIndex(std::max(int(items.indexOf(shown)), 0));
        // Setting the index is not a user's choice, so the close-up handler is called by hand to
        // bring the selector's mark in line with the new text.
        Fire(C.OnCloseUp, &C);
    } catch (...) {
        // Even a failed rebuild puts the data set back by the text then shown, before the
        // exception goes on to the caller.
        locateShown();
        throw;
    }
    locateShown();
}

void PricingPanel::RefreshProfSys()
{
    RebuildList(ComboBoxPS, FCalc.Environment().profsys(), QStringLiteral("PROFNAME"), QString());
}

void PricingPanel::RefreshFurnSys()
{
    // The refilter has to come before RebuildList, which lists whatever records the data set holds
    // at that moment.
    DataSet &furn = FCalc.Environment().furn();
    RefilterKeepID(furn, true);
    RebuildList(ComboBoxFS, furn, QStringLiteral("FURN"), QString());
}

void PricingPanel::RefreshPaneTypes()
{
    DataSet &panes = FCalc.Environment().panetypes();
    RefilterKeepID(panes, true);
    RebuildList(ComboBoxPaneTypes, panes, QStringLiteral("NAME"), QString());
}

void PricingPanel::RefreshFDecors()
{
    DataSet &decors = FCalc.Environment().FDecors();
    RefilterKeepID(decors, true);
    RebuildList(ComboBoxFDecors, decors, QStringLiteral("NAME"), QString());
}

bool PricingPanel::RefreshConstrTypes(bool ReloadList)
{
    // The result tells whether the type shown before is still on offer after a reload; without a
    // reload it is false.
    bool kept = false;
    if (ReloadList) {
        // Taken before the rebuild, which may fall back to the first entry and so change the text.
        const QString shown = ComboBoxCTypes.Text();
        DataSet &types = FCalc.Environment().constrtypes();
        RefilterKeepID(types, true);
        RebuildList(ComboBoxCTypes, types, QStringLiteral("name"), QString());
        kept = ComboBoxCTypes.IndexOf(shown) >= 0;
    }
    // Read again, since the reload may have selected another type. The cache is keyed by this
    // name, and a type it lacks sets the fields to 0.
    const QString type = ComboBoxCTypes.Text();
    FCalc.ConstrTypeF = CacheEntry(FCalc, "ConstrTypes", type, "F");
    FCalc.SelConstrTypeF = FCalc.ConstrTypeF;
    FCalc.ConstrTypeID = CacheEntry(FCalc, "ConstrTypes", type, "ID");
    return kept;
}

void PricingPanel::RefreshUTypes(bool ReloadList)
{
    DataSet &gaskets = FCalc.Environment().Utypes();
    if (ReloadList) {
        RefilterKeepID(gaskets, true);
        RebuildList(ComboBoxUTypes, gaskets, QStringLiteral("NAME"), QString());
    }
    // Needed without a reload as well: the ID below is read from the current record, so the data
    // set must stand on the gasket the selector shows.
    gaskets.Locate(QStringLiteral("NAME"), ComboBoxUTypes.Text());
    // The table cache keys the gasket colours by their ID.
    const QString id = gaskets.IsEmpty() ? QString() : gaskets.FieldByName(QStringLiteral("ID"))->AsString();
    FCalc.UTypeUT = CacheEntry(FCalc, "UTypes", id, "UT");
    FCalc.UTypeID = CacheEntry(FCalc, "UTypes", id, "ID");
    FCalc.UTypeU = CacheEntry(FCalc, "UTypes", id, "U");
}

void PricingPanel::RefreshSProfs()
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &special = environment.t_pricl();
    DataSet &extenders = environment.t_rassh();
    RefilterKeepID(special, true);
    RefilterKeepID(extenders, true);
    // One record in either data set is enough to show the page. For other models the page is left
    // alone here, as FormShow hides it.
    if (IsGraphicModel(FCalc.Designer().ModelTip()))
        TabSheetModel.SetVisible(special.RecordCount() + extenders.RecordCount() > 0);
}

void PricingPanel::SafeSetCbxValue(PanelCheckBox &CBX, bool Value)
{
    // The handler is taken off while the value is set, so the box changes without acting as a
    // click. The guard puts it back even when SetChecked throws.
    PanelHandler handler = std::exchange(CBX.OnClick, nullptr);
    const auto restore = qScopeGuard([&] { CBX.OnClick = std::move(handler); });
    CBX.SetChecked(Value);
}

// --- the selector handlers --------------------------------------------------

void PricingPanel::ComboBoxPSChange(PanelControl *)
{
    Action(QStringLiteral("FilterP")).Execute();
    // Of the change handlers here only this one goes on after the filtering, rebuilding the Config
    // section and checking the special profiles.
    RebuildDesignerConfig(FCalc, CheckBoxDistConstrTypes.Checked());
    CheckSpecProfiles(false);
}

void PricingPanel::ComboBoxFSChange(PanelControl *)
{
    Action(QStringLiteral("FilterP")).Execute();
}

void PricingPanel::ComboBoxCTypesChange(PanelControl *Sender)
{
    // The flag is up exactly while the filtering runs, and the guard lowers it when the filtering
    // throws too.
    ConstrTypeChanging = true;
    const auto done = qScopeGuard([this] { ConstrTypeChanging = false; });
    FilterPExecute(Sender);
}

void PricingPanel::ComboBoxDistLamTypesChange(PanelControl *)
{
    // Nothing is filtered for this selector: the choice only makes the calculated results out of
    // date.
    FCalc.InvalidateResults();
}

void PricingPanel::CheckBox2Click(PanelControl *)
{
    // Shared by five check boxes, see WireControls; the sender is not needed because the results
    // are dropped whichever box was clicked.
    FCalc.InvalidateResults();
}

void PricingPanel::SpinEditQtyChange(PanelControl *)
{
    FCalc.InvalidateResults();
}

void PricingPanel::CheckBoxDistConstrTypesClick(PanelControl *Sender)
{
    // With several types in one product no single type applies, so the type selector is disabled
    // and the article controls are hidden.
    const bool several = CheckBoxDistConstrTypes.Checked();
    ComboBoxCTypes.SetEnabled(!several);
    for (PanelControl *articles : {&DBGrid2, &ll1, &PanelArticulsDSC})
        articles->SetVisible(!several);
    // A null sender means that only the look of the controls is to follow the box, without running
    // the filter.
    if (Sender)
        Action(QStringLiteral("FilterP")).Execute();
}

void PricingPanel::CheckBoxDistConstrTypesClick()
{
    // PullState sets the box with its click handler taken off, so the handler is called afterwards
    // with a null sender to adjust the dependent controls.
    PullState();
    CheckBoxDistConstrTypesClick(nullptr);
}

void PricingPanel::ComboCloseUp(PanelControl *Sender)
{
    // A disabled selector, or one with tag -1, keeps the mark it has.
    auto *combo = dynamic_cast<PanelComboBox *>(Sender);
    if (!combo || !combo->Enabled() || combo->Tag() == -1)
        return;
    bool sameTemplate = true;
    if (combo == &ComboBoxPaneTypes) {
        // For pane types an equal name is not enough: the template of the current record must also
        // match the one in the change document. A missing Template entry is compared as an empty
        // text.
        if (const TXMLItem *change = ChildNamed(FParamChangeDoc.Root(), QStringLiteral("PaneType"))) {
            const int id = FCalc.Environment().panetypes().FieldByName(QStringLiteral("ID"))->AsInteger();
            const TXMLItem *wanted = ChildNamed(change, QStringLiteral("Template"));
            sameTemplate = UpdatelabelPaneTypes(id, 0, true) == (wanted ? wanted->Text() : QString());
        }
    }
    // The mark goes off only when the text equals the hint and the template matches; either
    // difference sets it.
    combo->SetMarked(!(combo->Text() == combo->Hint() && sameTemplate));
}

void PricingPanel::ComboBoxPSDropDown(PanelComboBox &C, const QList<int> &ItemWidths, int BoxWidth, int ScrollBarWidth)
{
    // The widest item plus 8, with the scroll bar counted in the test in any case. Items of 90 and
    // 120 give 128; with a bar of 17 that is 145, too wide for a box of 140, so the list is
    // widened to 145 if it scrolls and to 128 if not.
    int width = ItemWidths.isEmpty() ? 0 : *std::max_element(ItemWidths.begin(), ItemWidths.end()) + 8;
    if (width + ScrollBarWidth <= BoxWidth)
        return;
    if (C.Count() > C.DropDownCount())
        width += ScrollBarWidth;
    C.SetDropDownWidth(width);
}

void PricingPanel::StoreGPP()
{
    const DataSet &articles = FCalc.Environment().articuls();
    // Fields PP1 to PP5 go to elements 0 to 4.
    for (int n = 1; n <= 5; ++n) {
        const int value = articles.FieldByName(QStringLiteral("PP%1").arg(n))->AsInteger();
        if (value <= 0)
            continue;
        int &parameter = FState.GlobalProfileParams[std::size_t(n - 1)];
        // The first positive value is stored and any later one turns the parameter into -1, even
        // an equal one: 0 becomes 3, then 4 makes it -1, and it stays -1 from there on.
        parameter = parameter == 0 ? value : -1;
    }
}

// --- the form's handlers ----------------------------------------------------

void PricingPanel::SpinEditQtyKeyPress(int Key)
{
    // Only a request is noted; the window is not closed here.
    if (Key == Qt::Key_Escape)
        FCloseRequested = true;
}

void PricingPanel::FormKeyUp(int Key)
{
    if (Key != Qt::Key_F1)
        return;
    // The page's tag holds its help topic, set from PageDefs.
    if (const PanelPage *page = PageControl.ActivePage())
        FPrompt.ShowHelp(page->Tag());
}

void PricingPanel::BitBtnNextClick(PanelControl *Sender)
{
    if (!Sender)
        return;
    // The buttons carry their direction in the tag, 2 for forward and 1 for back. At the last and
    // the first page the press does nothing, so the pages do not wrap round.
    const int index = PageControl.ActivePageIndex();
    if (Sender->Tag() == 2 && index != int(PageControl.Pages().size()) - 1)
        PageControl.SelectNextPage(true);
    else if (Sender->Tag() == 1 && index != 0)
        PageControl.SelectNextPage(false);
}

void PricingPanel::GotoQAExecute(PanelControl *)
{
    if (PageControl.ActivePage() == &TabSheet7)
        FPrompt.FocusControl(SpinEditQty);
}

void PricingPanel::ResulExecute(PanelControl *)
{
    // The password is asked for only with Shift held, and a refusal throws before PrizeCC can run.
    if (IsShiftDown() && !CheckAccessPassword(0, QString(), QString()))
        throw Exception(QStringLiteral("{Доступ закрыт}!"));
    Action(QStringLiteral("PrizeCC")).Execute();
}

bool PricingPanel::ShowMaximised(const QSize &Screen)
{
    // One short dimension is enough: a form of 1000 by 700 on a screen of 1280 by 600 gives true.
    // An exact fit gives false.
    return Screen.width() < FormSize.width() || Screen.height() < FormSize.height();
}

void PricingPanel::FormCreate()
{
    const CalcEnvironment &environment = FCalc.Environment();
    // The name of label N is setting 400 + N, so label 2 takes setting 402. An empty setting
    // leaves the caption as it was.
    for (int index = 0; index < int(LabelRes.size()); ++index) {
        // Reserve 3 has no name of its own.
        const QString name = index == 3 ? QString() : environment.Settings().Text(400 + index);
        if (!name.isEmpty())
            LabelRes[std::size_t(index)]->SetCaption(name);
    }
    const TXMLItem *reserveDates = ChildNamed(environment.GlobalConfigDoc().Root(), QStringLiteral("RezNames"));
    // Starts at 1 because the constructor makes no LabelResD for index 0, and the pointer there is
    // null.
    for (int index = 1; index < int(LabelResD.size()); ++index) {
        const TXMLItem *name = ChildNamed(reserveDates, QStringLiteral("RED%1").arg(index));
        if (name && !name->Text().isEmpty())
            LabelResD[std::size_t(index)]->SetCaption(name->Text());
    }
    const bool discountsOpen = DiscountsOpen();
    for (PanelControl *row : std::initializer_list<PanelControl *>{&PanelR1, &PanelR2, &PanelR3, &ButtonFillRedicts})
        row->SetEnabled(discountsOpen);
    for (std::size_t index = 1; index < Images.size(); ++index) {
        // A new QImage holds uninitialised pixels, so the white fill is needed before anything is
        // drawn or shown.
        Images[index] = QImage(170, 170, QImage::Format_ARGB32);
        Images[index].fill(Qt::white);
    }
}

void PricingPanel::FormShow()
{
    FCalc.InvalidateResults();
    PullState();
    if (CurrentArticlesChanged)
        CurrentArticlesChanged();
    ModelDesigner &designer = FCalc.Designer();
    // ProductImage is set to the designer's model before CalcProductConstrs runs; with no model
    // both steps are left out.
    if (TZkImage *model = designer.DesignerModel()) {
        FCalc.ProductImage = model;
        CalcProductConstrs();
    }
    CheckSpecProfiles(false);
    ShowVNF();
    const bool graphic = IsGraphicModel(designer.ModelTip());
    for (PanelControl *classic : std::initializer_list<PanelControl *>{
             &TabSheet4, &TabSheet5, &TabSheet8, &Action(QStringLiteral("ChOpenTypes")), &NDIV})
        classic->SetVisible(!graphic);
    if (graphic) {
        CheckBoxDistConstrTypes.SetVisible(true);
    } else {
        TabSheetModel.SetVisible(false);
        // Unchecked as well as hidden, or the several-types choice would stay in force with no box
        // to take it back.
        CheckBoxDistConstrTypes.SetChecked(false);
        CheckBoxDistConstrTypes.SetVisible(false);
    }
}

void PricingPanel::FormClose()
{
    ModelDesigner &designer = FCalc.Designer();
    // The sign matters here, unlike in IsGraphicModel: for -7 the model is left as it is.
    if (designer.ModelTip() != 7)
        return;
    RebuildDesignerConfig(FCalc, CheckBoxDistConstrTypes.Checked());
    if (TZkImage *model = designer.DesignerModel())
        model->UpdateDrawing(true);
}

// --- the selectors as the model loader sees them ------------------------------

PanelComboBox &PricingPanel::Selector(PanelSelector Selector)
{
    // Count and values outside the enum drop out of the switch to the exception, so a caller gets
    // a real selector or none.
    switch (Selector) {
    case PanelSelector::ProfSys: return ComboBoxPS;
    case PanelSelector::Furn: return ComboBoxFS;
    case PanelSelector::PaneType: return ComboBoxPaneTypes;
    case PanelSelector::LamColor: return LamTypesCBX;
    case PanelSelector::LamSide: return LamTypesType;
    case PanelSelector::DistLamTypes: return ComboBoxDistLamTypes;
    case PanelSelector::ConstrType: return ComboBoxCTypes;
    case PanelSelector::Seal: return ComboBoxUTypes;
    case PanelSelector::Decor: return ComboBoxFDecors;
    case PanelSelector::Count: break;
    }
    throw ERangeError(QStringLiteral("{Нет селектора %s}"), {QString::number(int(Selector))});
}

QStringList PricingPanel::Items(PanelSelector Selector)
{
    // The parameter hides the method of the same name, hence the explicit this.
    return this->Selector(Selector).Items();
}

void PricingPanel::SetItems(PanelSelector Selector, const QStringList &Items)
{
    this->Selector(Selector).SetItems(Items);
}

int PricingPanel::ItemIndex(PanelSelector Selector)
{
    return this->Selector(Selector).ItemIndex();
}

void PricingPanel::SelectItem(PanelSelector Selector, int Index)
{
    PanelComboBox &combo = this->Selector(Selector);
    combo.SetItemIndex(Index);
    // Only the pane type passes its change on, with a null sender; SetPaneTypeChangeAttached
    // decides whether a handler is there to take it.
    if (Selector == PanelSelector::PaneType)
        Fire(combo.OnChange, nullptr);
}

void PricingPanel::SetPaneTypeChangeAttached(bool Attached)
{
    // While detached, a pane type can be selected without running the filter. Attaching puts back
    // the handler the panel starts with.
    if (Attached)
        ComboBoxPaneTypes.OnChange = [this](PanelControl *Sender) { FilterPExecute(Sender); };
    else
        ComboBoxPaneTypes.OnChange = nullptr;
}
