#include "pricing/pricing_panel.h"

#include "platform/errors.h"

PricingPanel *Ctrl = nullptr;

namespace {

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
    {"Prize", "", ""},
    {"KomPred", "{Коммерческое предложение}", ""},
    {"Normalize", "{Уравнять}", ""},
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
    {"ClearSProfilesA", "", ""},
    {"KomplBufferCopyA", "{Копировать}", ""},
    {"KomplBufferPatveA", "{Вставить}", ""},
    {"KomplBufferClearA", "{Очистить}", ""},
};

} // namespace

PricingPanel::PricingPanel(CalcState &Calc, PanelPrompt &Prompt)
    : FCalc(Calc)
    , FPrompt(Prompt)
{
    for (int index = 0; index < int(LabelRes.size()); ++index)
        LabelRes[index] = std::make_unique<PanelControl>(FControls, QStringLiteral("LabelRes%1").arg(index));
    for (int index = 1; index < int(LabelResD.size()); ++index)
        LabelResD[index] = std::make_unique<PanelControl>(FControls, QStringLiteral("LabelResD%1").arg(index));
    for (int index = 0; index < int(RR.size()); ++index)
        RR[index] = std::make_unique<PanelEdit>(FControls, QStringLiteral("RR%1").arg(index));
    for (PanelPage *page : {&TabSheet3, &TabSheetModel, &TabSheet4, &TabSheet5, &TabSheet8, &TabSheetKompl, &TabSheet7})
        PageControl.AddPage(*page);
    for (const ActionDef &action : ActionDefs) {
        FActions.push_back(std::make_unique<PanelAction>(FControls, QString::fromUtf8(action.Name),
                                                         QString::fromUtf8(action.Caption),
                                                         QKeySequence(QString::fromUtf8(action.Shortcut))));
    }
    ConnectPricingActions();
}

PricingPanel::~PricingPanel()
{
    if (Ctrl == this)
        Ctrl = nullptr;
}

PanelAction &PricingPanel::Action(const QString &Name) const
{
    for (const auto &action : FActions) {
        if (action->Name() == Name)
            return *action;
    }
    throw EListError(QStringLiteral("{Нет действия %s}"), {Name});
}

PanelCheckBox &PricingPanel::AddOfferOption(int ID, const QString &Caption)
{
    FOfferOptions.push_back(std::make_unique<PanelCheckBox>(FControls, QStringLiteral("OC_%1").arg(ID)));
    FOfferOptions.back()->SetCaption(Caption);
    return *FOfferOptions.back();
}

PanelCheckBox *PricingPanel::OfferOption(int ID) const
{
    const QString name = QStringLiteral("OC_%1").arg(ID);
    for (const auto &option : FOfferOptions) {
        if (option->Name() == name)
            return option.get();
    }
    return nullptr;
}

TECXMLParser &AccessoryBufferDoc()
{
    static TECXMLParser buffer;
    return buffer;
}
