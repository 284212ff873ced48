/*
 * Builds the pricing panel, wires its controls to their handlers and keeps the controls and FState
 * in step. The constructor makes the controls and actions, connects them and sets the sync last;
 * from then on SyncState carries a changed control into FState. PullState goes the other way and
 * also creates the pages and boxes of the offer options. Code outside the panel asks it through
 * hooks that go by the global Ctrl and have an answer for when there is no panel.
 */
#include "pricing/pricing_panel.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_hooks.h"
#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "pricing/offer/price_info_caption.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

// The panel the hooks ask. It may be null, so each hook tests it at the moment of the call.
PricingPanel *Ctrl = nullptr;

namespace {

// Name is the key that Action looks up by exact match, so renaming an entry means renaming it at
// every caller. An empty Shortcut gives an empty key sequence.
struct ActionDef {
    const char *Name;
    const char *Caption;
    const char *Shortcut;
};

// ActionList1, then ActionList2.
constexpr ActionDef ActionDefs[] = {
    {"Apply", "{Применить}", ""},
    {"Resul", "{Чертёж}", ""},
    {"FilterP", "FilterP", ""},
    {"Prize", "{Себестоимость}", ""},
    {"KomPred", "{Коммерческое предложение}", ""},
    {"Normalize", "{Уравнять}", ""},
    {"MakeBalRecA", "{Уровнять импост}", ""},
    {"Raspr", "{Расширители}", ""},
    {"PricPr", "{Спец.профиля}", ""},
    {"Rasb", "{Разбить}", ""},
    {"Vvedris", "Vvedris", ""},
    {"PrizeCC", "PrizeCC", ""},
    {"LoadProfiles", "LoadProfiles", ""},
    {"SaveRedict", "SaveRedict", ""},
    {"LoadRedict", "LoadRedict", ""},
    {"FixPaneA", "{Зафиксировать пакет}", ""},
    {"AddToOfferA", "{Добавить в заказ} (D)", "Ctrl+D"},
    {"GotoQA", "GotoQA", "Ctrl+Q"},
    {"CP", "{Расчет цены} (R)", "Ctrl+R"},
    {"SaveToFileA", "{Сохранить конструкцию}", ""},
    {"SaveToBmpA", "{Сохранить изображение}", ""},
    {"CalcelShA", "{Отменить все шпроссы}", ""},
    {"ChOpenTypes", "{Изменить открывания}", ""},
    {"SetupKomplA", "{Добавить дополнение}", ""},
    {"SProfilesA", "{Установить спец.профиля}", ""},
    {"SetAllKomplA", "{Добавить}", ""},
    {"EditCurKomplA", "{Редактировать}", ""},
    {"SProfilesSimpleA", "{Установить спец.профиля}", ""},
    {"ConstrToComplA", "{Преобразовать в фиктивную}", ""},
    {"PanesTemplateA", "{Шаблон стеклопакета}", ""},
    {"ClearSProfilesA", "{Очистить}", ""},
    {"KomplBufferCopyA", "{Копировать}", ""},
    {"KomplBufferPatveA", "{Вставить}", ""},
    {"KomplBufferClearA", "{Очистить}", ""},
};

// Pages are held as pointers to members, so one constant table serves whichever panel is being
// built. HelpTopic ends up in the page's tag, where FormKeyUp reads it.
struct PageDef {
    PanelPage PricingPanel::*Page;
    const char *Caption;
    int HelpTopic;
};

// TabSheetModel and TabSheet4 share a caption and a help topic: the first belongs to graphic
// models, the second to the others, and FormShow hides the one that does not apply.
constexpr PageDef PageDefs[] = {
    {&PricingPanel::TabSheet3, "{Дополнительные параметры}", 3040300},
    {&PricingPanel::TabSheetModel, "{Доп.профили}", 3040400},
    {&PricingPanel::TabSheet4, "{Доп.профили}", 3040400},
    {&PricingPanel::TabSheet5, "{Уравнять}", 3040500},
    {&PricingPanel::TabSheet8, "{Шпроссы}", 3040600},
    {&PricingPanel::TabSheetKompl, "{Дополнения}", 3040700},
    {&PricingPanel::TabSheet7, "{Итог}", 3040800},
};

// The check boxes whose state the calculation reads.
struct CheckBoxDef {
    // Pairs a box with the state field that mirrors it, for copying in both directions.
    PanelCheckBox PricingPanel::*Box;
    bool CalcPanelState::*Value;
};

// SyncState and PullState both walk this table, so one new entry is enough to have a box copied
// each way, and a box left out of it is copied by neither loop.
constexpr CheckBoxDef CheckBoxDefs[] = {
    {&PricingPanel::CheckBox1, &CalcPanelState::MountingBox},
    {&PricingPanel::CheckBox2, &CalcPanelState::MountingOnlyBox},
    {&PricingPanel::CheckBox3, &CalcPanelState::DemountingBox},
    {&PricingPanel::CheckBoxVirtual, &CalcPanelState::CheckBoxVirtual},
    {&PricingPanel::CheckBoxOptVeto, &CalcPanelState::CheckBoxOptVeto},
    {&PricingPanel::CheckBoxDistConstrTypes, &CalcPanelState::CheckBoxDistConstrTypes},
    {&PricingPanel::FBox1, &CalcPanelState::FBox1},
    {&PricingPanel::FBox2, &CalcPanelState::FBox2},
    {&PricingPanel::FBox3, &CalcPanelState::FBox3},
};

// Count is left out on purpose: Selector throws for it.
constexpr PanelSelector Selectors[] = {
    PanelSelector::ProfSys,    PanelSelector::Furn, PanelSelector::PaneType,
    PanelSelector::LamColor,   PanelSelector::LamSide, PanelSelector::DistLamTypes,
    PanelSelector::ConstrType, PanelSelector::Seal, PanelSelector::Decor,
};

// The offer option's ID of a box named "OC_" + ID; -1 for other controls.
int OfferOptionID(const PanelControl &Control)
{
    // "OC_12" gives 12; "OC_x" has the prefix but no number and gives -1, like a name without the
    // prefix.
    if (!Control.Name().startsWith(QLatin1String("OC_")))
        return -1;
    bool ok = false;
    const int id = Control.Name().mid(3).toInt(&ok);
    return ok ? id : -1;
}

} // namespace

PricingPanel::PricingPanel(CalcState &Calc, PanelPrompt &Prompt)
    : FCalc(Calc)
    , FPrompt(Prompt)
{
    for (int index = 0; index < int(LabelRes.size()); ++index)
        LabelRes[index] = std::make_unique<PanelControl>(FControls, QStringLiteral("LabelRes%1").arg(index));
    // Numbering starts at 1, so element 0 stays null, and loops over LabelResD must start at 1
    // too.
    for (int index = 1; index < int(LabelResD.size()); ++index)
        LabelResD[index] = std::make_unique<PanelControl>(FControls, QStringLiteral("LabelResD%1").arg(index));
    for (int index = 0; index < int(RR.size()); ++index)
        RR[index] = std::make_unique<PanelEdit>(FControls, QStringLiteral("RR%1").arg(index));
    // The order of adding is the order in which the Back and Next buttons go through the pages.
    for (PanelPage *page : {&TabSheet3, &TabSheetModel, &TabSheet4, &TabSheet5, &TabSheet8, &TabSheetKompl, &TabSheet7})
        PageControl.AddPage(*page);
    // The actions must exist before the wiring below, because Action throws for a name it does not
    // find.
    for (const ActionDef &action : ActionDefs) {
        FActions.push_back(std::make_unique<PanelAction>(FControls, QString::fromUtf8(action.Name),
                                                         QString::fromUtf8(action.Caption),
                                                         QKeySequence(QString::fromUtf8(action.Shortcut))));
    }
    WireControls();
    CreateDiscountControls();
    ConnectPricingActions();
    WirePages();
    ConnectApplyControls();
    ConnectAccessoryActions();

    ConnectClassicRegionActions();
    ConnectClassicProfileActions();
    ConnectClosingActions();
    // Set after all the wiring, so that the set-up is finished before changes of controls start to
    // reach FState.
    FControls.SetSync([this](const PanelControl &Control) { SyncState(Control); });
}

void PricingPanel::WireControls()
{
    for (const PageDef &page : PageDefs) {
        (this->*page.Page).SetCaption(QString::fromUtf8(page.Caption));
        (this->*page.Page).SetTag(page.HelpTopic);
    }
    // The panel starts on this page although TabSheet3 is the first one added.
    PageControl.SetActivePage(TabSheetKompl);

    GroupBoxParams.SetCaption(QStringLiteral(" {Параметры изделия} "));
    GroupBoxRed.SetCaption(QStringLiteral(" {Скидки} "));
    // All nine selectors share one close-up handler, which learns from the sender which of them it
    // is to mark.
    for (PanelSelector selector : Selectors) {
        PanelComboBox &combo = Selector(selector);
        combo.SetHint(QStringLiteral("{Нажатие: левой кнопкой мыши - выпадающий список, правой кнопкой - выпадающее меню}"));
        combo.OnCloseUp = [this](PanelControl *Sender) { ComboCloseUp(Sender); };
    }
    ComboBoxPS.OnChange = [this](PanelControl *Sender) { ComboBoxPSChange(Sender); };
    ComboBoxFS.OnChange = [this](PanelControl *Sender) { ComboBoxFSChange(Sender); };
    ComboBoxCTypes.OnChange = [this](PanelControl *Sender) { ComboBoxCTypesChange(Sender); };
    // Goes through the same method the loader uses, so the handler attached at the start and the
    // one put back later are the same.
    SetPaneTypeChangeAttached(true);
    ComboBoxUTypes.OnChange = [this](PanelControl *Sender) { FilterPExecute(Sender); };
    // Colour and side of the lamination are handled together, whichever of the two was changed.
    LamTypesCBX.OnChange = LamTypesType.OnChange = [this](PanelControl *Sender) { LamTypesCBXChange(Sender); };
    ComboBoxDistLamTypes.OnChange = ComboBoxFDecors.OnChange = [this](PanelControl *Sender) {
        ComboBoxDistLamTypesChange(Sender);
    };
    // The trims follow the index; the texts are the user's language.
    ComboBoxDistLamTypes.SetItems({TranslateText(QStringLiteral("{по умолчанию}")),
                                   TranslateText(QStringLiteral("{белый/белый}")),
                                   TranslateText(QStringLiteral("{ламинация/ламинация}")),
                                   TranslateText(QStringLiteral("{белый/ламинация}")),
                                   TranslateText(QStringLiteral("{ламинация/белый}"))});
    Label5.SetCaption(QStringLiteral("{Установка цвета накладок (внутрення/наружная сторона)}"));
    // The label and its selector start disabled; PullState enables them together by
    // DistLamTypesEnabled.
    Label5.SetEnabled(false);
    ComboBoxDistLamTypes.SetEnabled(false);

    LabelQty.SetCaption(QStringLiteral("{Количество конструкций} (Q)"));
    SpinEditQty.OnChange = [this](PanelControl *Sender) { SpinEditQtyChange(Sender); };
    CheckBoxVirtual.SetCaption(QStringLiteral("{Виртуальная конструкция}"));
    CheckBoxOptVeto.SetCaption(QStringLiteral("{Запрет оптимизации}"));
    // Hidden, yet still in CheckBoxDefs, so its value goes on being copied to and from the state.
    CheckBoxOptVeto.SetVisible(false);
    for (PanelCheckBox *box : {&CheckBoxVirtual, &CheckBoxOptVeto, &CheckBox1, &CheckBox2, &CheckBox3})
        box->OnClick = [this](PanelControl *Sender) { CheckBox2Click(Sender); };
    CheckBoxDistConstrTypes.SetCaption(QStringLiteral("{Несколько типов конструкций в изделии}"));
    CheckBoxDistConstrTypes.OnClick = [this](PanelControl *Sender) { CheckBoxDistConstrTypesClick(Sender); };

    BitBtnBack.SetCaption(QStringLiteral("{Назад}"));
    // BitBtnNextClick tells the two buttons apart by these tags alone: 1 goes back, 2 goes
    // forward.
    BitBtnBack.SetTag(1);
    BitBtnNext.SetCaption(QStringLiteral("{Далее}"));
    BitBtnNext.SetTag(2);
    for (PanelButton *button : {&BitBtnBack, &BitBtnNext})
        button->OnClick = [this](PanelControl *Sender) { BitBtnNextClick(Sender); };
    BitBtnExit.SetCaption(QStringLiteral("{Выход}"));
    ButtonPS.OnClick = [this](PanelControl *Sender) { LabelPSClick(Sender); };
    ButtonFS.OnClick = [this](PanelControl *Sender) { LabelFSClick(Sender); };
    ButtonPaneTypes.OnClick = [this](PanelControl *Sender) { LabelPaneTypesClick(Sender); };
    ButtonLamTypes.OnClick = [this](PanelControl *Sender) { ButtonLamTypesClick(Sender); };
    BitBtnDraft.SetHint(QStringLiteral("{Показать чертёж и расход материалов}"));
    BitBtnDraft.OnClick = [this](PanelControl *Sender) { BitBtnDraftClick(Sender); };

    // A name missing from ActionDefs throws here, so a mistyped one shows as soon as a panel is
    // built and not at the first use.
    Action(QStringLiteral("Apply")).OnExecute = [this](PanelControl *) { ApplyExecute(); };
    Action(QStringLiteral("Resul")).OnExecute = [this](PanelControl *Sender) { ResulExecute(Sender); };
    Action(QStringLiteral("FilterP")).OnExecute = [this](PanelControl *Sender) { FilterPExecute(Sender); };
    Action(QStringLiteral("Raspr")).OnExecute = [this](PanelControl *) { Raspr(); };
    Action(QStringLiteral("PricPr")).OnExecute = [this](PanelControl *) { PricPr(); };
    Action(QStringLiteral("GotoQA")).OnExecute = [this](PanelControl *Sender) { GotoQAExecute(Sender); };
    Action(QStringLiteral("SetAllKomplA")).OnExecute = [this](PanelControl *Sender) { SetAllKomplAExecute(Sender); };
    Action(QStringLiteral("PanesTemplateA")).SetEnabled(false);
}

void PricingPanel::SyncState(const PanelControl &Control)
{
    // The control is recognised by its address. The groups are tried in turn, selectors, boxes,
    // discount edits, then quantity and offer options; a control found in none of them changes
    // nothing.
    for (PanelSelector selector : Selectors) {
        const PanelComboBox &combo = Selector(selector);
        if (&combo != &Control)
            continue;
        const QString text = combo.Text();
        const int index = combo.ItemIndex();
        switch (selector) {
        case PanelSelector::ProfSys: FState.ProfSysName = text; break;
        case PanelSelector::Furn: FState.FurnName = text; break;
        case PanelSelector::PaneType:
            FState.PaneTypeName = text;
            FState.PaneTypeIndex = index;
            break;
        case PanelSelector::LamColor:
            // The name comes from LamColourName and not from the text read above, unlike in the
            // other cases.
            FState.LamColorName = LamColourName();
            FState.LamColorIndex = index;
            break;
        case PanelSelector::LamSide: FState.LamSideName = text; break;
        case PanelSelector::DistLamTypes: FState.DistLamTypesIndex = index; break;
        case PanelSelector::ConstrType:
            FState.ConstrTypeName = text;
            FState.ConstrTypeIndex = index;
            break;
        case PanelSelector::Seal:
            FState.SealName = text;
            FState.SealIndex = index;
            break;
        case PanelSelector::Decor:
            // One selector feeds two pairs of fields, so the decor and the overlay colour always
            // take the same name and index here.
            FState.DecorName = FState.OverlayColorName = text;
            FState.DecorIndex = FState.OverlayColorIndex = index;
            break;
        case PanelSelector::Count: break;
        }
        return;
    }
    for (const CheckBoxDef &def : CheckBoxDefs) {
        if (&(this->*def.Box) == &Control) {
            FState.*def.Value = (this->*def.Box).Checked();
            return;
        }
    }
    for (std::size_t index = 0; index < RR.size(); ++index) {
        if (RR[index].get() == &Control) {
            FState.RR[index] = RR[index]->Text();
            return;
        }
    }
    if (&Control == &SpinEditQty) {
        // The quantity is tested before the offer options, whose boxes are known only by the ID in
        // their names.
        FState.Qty = SpinEditQty.Value();
    } else if (const int id = OfferOptionID(Control); id >= 0) {
        // The cast relies on the "OC_" prefix belonging to check boxes alone, as AddOfferOption
        // names them. A control of another kind must not get such a name.
        const auto &box = static_cast<const PanelCheckBox &>(Control);
        FState.OfferOptions[id] = box.Checked();
        FState.OfferOptionGrayed[id] = box.Grayed();
    }
}

void PricingPanel::PullState()
{
    // Set quietly, as the spin edit's change handler would throw away the calculated results.
    SetQuietly(SpinEditQty, &PanelSpinEdit::SetValue, FState.Qty);
    PullDiscounts();
    // Copied first: each box written back into the state by its sync.
    const CalcPanelState pulled = FState;
    // SafeSetCbxValue keeps the click handlers out of it, so a pull neither invalidates results
    // nor starts the filter. The values come from the copy, since FState may be written to during
    // the loop.
    for (const CheckBoxDef &def : CheckBoxDefs)
        SafeSetCbxValue(this->*def.Box, pulled.*def.Value);
    // The new-calculation set-up names the catalogue's option groups and
    // offer options: each gets its page or box once, a page shown while one
    // of its options is.
    for (int g = 0; g < pulled.OfferOptionGroups.size(); ++g) {
        // The index rises by one from 0, so a missing page is always the next one to add: with two
        // pages and three groups, only index 2 makes a new page, "TS_2". Later pulls use the same
        // pages again.
        if (g == int(FOfferOptionPages.size()))
            FOfferOptionPages.push_back(std::make_unique<PanelPage>(FControls, QStringLiteral("TS_%1").arg(g)));
        // One visible option of the group is enough. An option without an entry in
        // OfferOptionVisible counts as visible, while a group without options keeps its page
        // hidden.
        bool shown = false;
        for (auto option = pulled.OfferOptionGroup.cbegin(); option != pulled.OfferOptionGroup.cend(); ++option)
            shown = shown || (option.value() == g && pulled.OfferOptionVisible.value(option.key(), true));
        // options of no group show under a caption all the same
        const QString &group = pulled.OfferOptionGroups.at(g);
        FOfferOptionPages[size_t(g)]->SetCaption(group.trimmed().isEmpty() ? QStringLiteral("{Опции заказа}") : group);
        FOfferOptionPages[size_t(g)]->SetVisible(shown);
    }
    // Pages left from a longer list of groups are hidden, not destroyed: with three pages and one
    // group, pages 1 and 2 go out of sight and can serve again.
    for (size_t g = size_t(pulled.OfferOptionGroups.size()); g < FOfferOptionPages.size(); ++g)
        FOfferOptionPages[g]->SetVisible(false);
    for (auto caption = pulled.OfferOptionCaptions.cbegin(); caption != pulled.OfferOptionCaptions.cend(); ++caption) {
        // AddOfferOption does not look for duplicates, so this test is what keeps one box to an ID
        // over repeated pulls.
        if (!OfferOption(caption.key()))
            AddOfferOption(caption.key(), caption.value());
    }
    // Boxes are not removed when the state no longer lists their ID; such a box becomes unchecked,
    // not grayed and visible.
    for (const auto &option : FOfferOptions) {
        const int id = OfferOptionID(*option);
        SafeSetCbxValue(*option, pulled.OfferOptions.value(id));
        // This is where the copy matters most: a sync writes both the check and the gray of a box,
        // so setting the check can store the box's old gray in FState before the new one is read.
        option->SetGrayed(pulled.OfferOptionGrayed.value(id));
        option->SetVisible(pulled.OfferOptionVisible.value(id, true));
        // An option that has lost its caption in the state keeps the one it was given before.
        if (pulled.OfferOptionCaptions.contains(id))
            option->SetCaption(pulled.OfferOptionCaptions.value(id));
    }
    CheckBoxDistConstrTypes.SetEnabled(pulled.DistConstrTypesEnabled);
    Label5.SetEnabled(pulled.DistLamTypesEnabled);
    ComboBoxDistLamTypes.SetEnabled(pulled.DistLamTypesEnabled);
    PanelInfo.SetCaption(pulled.InfoText);
    // A total names the price only while the pricing matches the construction.
    LabelPriceInfo.SetCaption(PriceInfoCaption(pulled.PriceInfo, FCalc.PriceValid));
    BitBtnDraft.SetVisible(pulled.DraftVisible);
    PageControlOpt.SetVisible(pulled.PageControlOptVisible);
}

PricingPanel::~PricingPanel()
{
    // Cleared only if it still points to this panel, so destroying an older panel does not cut the
    // hooks off from a newer one.
    if (Ctrl == this)
        Ctrl = nullptr;
}

PanelAction &PricingPanel::Action(const QString &Name) const
{
    // An unknown name throws instead of giving null, so callers can use the reference without a
    // test.
    for (const auto &action : FActions) {
        if (action->Name() == Name)
            return *action;
    }
    throw EListError(QStringLiteral("{Нет действия %s}"), {Name});
}

PanelCheckBox &PricingPanel::AddOfferOption(int ID, const QString &Caption)
{
    // FOfferOptions owns the box. The reference returned stays valid as more are added, because
    // the list moves pointers and not the boxes. The name must keep the form "OC_" plus ID, by
    // which OfferOption and SyncState find the box.
    FOfferOptions.push_back(std::make_unique<PanelCheckBox>(FControls, QStringLiteral("OC_%1").arg(ID)));
    FOfferOptions.back()->SetCaption(Caption);
    return *FOfferOptions.back();
}

const PanelPage *PricingPanel::OfferOptionPage(int ID) const
{
    // Null when no page has been made yet or the ID has no box, so callers must test the result.
    if (FOfferOptionPages.empty() || !OfferOption(ID))
        return nullptr;
    // An option without a group goes to page 0, and a group out of range goes to the nearest page:
    // with three pages, group 5 gives page 2 and group -1 gives page 0.
    const int group = FState.OfferOptionGroup.value(ID, 0);
    return FOfferOptionPages[size_t(std::clamp(group, 0, int(FOfferOptionPages.size()) - 1))].get();
}

PanelCheckBox *PricingPanel::OfferOption(int ID) const
{
    // The name is built the same way as in AddOfferOption. Null means the option has no box yet,
    // which PullState takes as the sign to add one.
    const QString name = QStringLiteral("OC_%1").arg(ID);
    for (const auto &option : FOfferOptions) {
        if (option->Name() == name)
            return option.get();
    }
    return nullptr;
}

void InstallPanelHooks(DMHooks &Hooks)
{
    // The lambdas capture nothing and read Ctrl when called, so they can be installed before a
    // panel exists and follow a change of panel. Without a panel the index hooks answer -1, as for
    // nothing selected.
    Hooks.ConstrTypesIndex = [] { return Ctrl ? Ctrl->ComboBoxCTypes.ItemIndex() : -1; };
    Hooks.LaminationIndex = [] { return Ctrl ? Ctrl->LamTypesCBX.ItemIndex() : -1; };
    Hooks.GlassUnitIndex = [] { return Ctrl ? Ctrl->ComboBoxPaneTypes.ItemIndex() : -1; };
    Hooks.GlassUnitText = [] { return Ctrl ? Ctrl->ComboBoxPaneTypes.Text() : QString(); };
    Hooks.GasketIndex = [] { return Ctrl ? Ctrl->ComboBoxUTypes.ItemIndex() : -1; };
    Hooks.SeveralConstrTypes = [] { return Ctrl && Ctrl->CheckBoxDistConstrTypes.Checked(); };
    // Without a panel no element type is admitted, the same answer as for a type absent from the
    // filter.
    Hooks.ElementTypeAdmitted = [](int Tip) { return Ctrl && Ctrl->Calc().ArticleKindFilter.contains(Tip); };
    Hooks.ShowArticleCaption = [](const QString &Caption) {
        if (Ctrl)
            Ctrl->PanelArticulsDSC.SetCaption(Caption);
    };
    // The one hook that acts without a panel too: it then invalidates the results of the global
    // calculation.
    Hooks.ClearCalculatedState = [] { (Ctrl ? Ctrl->Calc() : Calc()).InvalidateResults(); };
    Hooks.DiscountPercent = [](int Code) { return Ctrl ? Ctrl->DiscountPercent(Code) : 0.0; };
    // The catalogue filters read the panel's own values, never a copy.
    Hooks.ConstrTypeID = [] { return Ctrl ? Ctrl->Calc().ConstrTypeID : 0; };
    Hooks.UTypeID = [] { return Ctrl ? Ctrl->Calc().UTypeID : 0; };
    // The colour ID is kept in the panel's state, while the two IDs above come from the
    // calculation.
    Hooks.ColorID = [] { return Ctrl ? Ctrl->State().LamTypeID : 0; };
}

void RemovePanelHooks(DMHooks &Hooks)
{
    // Every hook set by InstallPanelHooks is emptied here, so a hook added there needs its line
    // here as well. Ctrl itself is left as it is.
    Hooks.ConstrTypesIndex = nullptr;
    Hooks.LaminationIndex = nullptr;
    Hooks.GlassUnitIndex = nullptr;
    Hooks.GlassUnitText = nullptr;
    Hooks.GasketIndex = nullptr;
    Hooks.SeveralConstrTypes = nullptr;
    Hooks.ElementTypeAdmitted = nullptr;
    Hooks.ShowArticleCaption = nullptr;
    Hooks.ClearCalculatedState = nullptr;
    Hooks.DiscountPercent = nullptr;
    Hooks.ConstrTypeID = nullptr;
    Hooks.UTypeID = nullptr;
    Hooks.ColorID = nullptr;
}

TECXMLParser &AccessoryBufferDoc()
{
    // Created at the first call and kept until the program ends, so all callers share one document
    // and its contents outlive any single panel.
    static TECXMLParser buffer;
    return buffer;
}
