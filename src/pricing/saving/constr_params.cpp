/*
 * Copies the panel's selections, price and per-group price changes into the change document under
 * the caller's Tag, so calls with different tags leave versions side by side for the history.
 * Single values go under ConstrParams, group values under RedParams and IncParams, and the path to
 * each is section, value name, tag.
 */
#include "pricing/pricing_panel.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/offers_change_log.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

// The panel's selections go into the change record of the position, where
// the order's history compares the version opened (V1) with the one saved (V2).
TECXMLParser &PricingPanel::ConstrParamsDoc()
{
    return OffersChangeDoc();
}

void PricingPanel::StoreConstrParams(const QString &Tag, double Price)
{
    TXMLItem *root = ConstrParamsDoc().Root();
    TXMLItem *params = root->NamedItem(QStringLiteral("ConstrParams"));
    const auto version = [&Tag](TXMLItem *Group, const QString &Name) {
        return Group->NamedItem(Name)->NamedItem(Tag);
    };
    const auto text = [&](const QString &Name, const QString &Value) { version(params, Name)->SetText(Value); };

    version(params, QStringLiteral("Цена"))->SetAsFloat(Price);
    text(QStringLiteral("Профильная система"), ComboBoxPS.Text());
    text(QStringLiteral("Фурнитура"), ComboBoxFS.Text());
    text(QStringLiteral("Стеклопакет"), ComboBoxPaneTypes.Text());
    // The template text is worked out from the current panetypes row, not read from a selector, so
    // that row has to be on the chosen pane type by now.
    const int unitID = FCalc.Environment().panetypes().FieldByName(QStringLiteral("ID"))->AsInteger();
    text(QStringLiteral("Шаблон пакета"), UpdatelabelPaneTypes(unitID, 0, true));
    text(QStringLiteral("Тип конструкции"), ComboBoxCTypes.Text());
    text(QStringLiteral("Уплотнитель"), ComboBoxUTypes.Text());
    text(QStringLiteral("Цвет"), FState.LamColorName);
    text(QStringLiteral("Цвет накладок"), ComboBoxFDecors.Text());
    version(params, QStringLiteral("Количество"))->SetAsInteger(SpinEditQty.Value());
    // With the selector disabled nothing is written, so a text already held under this tag would
    // stay.
    if (ComboBoxDistLamTypes.Enabled())
        text(QStringLiteral("Установка цвета накладок"), ComboBoxDistLamTypes.Text());

    TXMLItem *discounts = root->NamedItem(QStringLiteral("RedParams"));
    TXMLItem *markups = root->NamedItem(QStringLiteral("IncParams"));
    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        // Groups count from 1; one without a name has nothing to be filed under and is skipped in
        // both sections.
        const QString name = FCalc.DiscountGroupNames[group];
        if (name.isEmpty())
            continue;
        // As typed, separator and all.
        version(discounts, name)->SetText(RR[group]->Text());
        version(markups, name)->SetAsFloat(FCalc.GroupMargins[group]);
    }
}
