#include "pricing/pricing_panel.h"

#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/matlist.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/process_flags.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/panel_prompt.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MarkupPasswordOperation = 4;
// Price categories that the offer prices on lines of their own.
constexpr int LaminationCategory = 2;
constexpr int ServicesCategory = 6;

// The amount of a row in its pricing unit, waste included, summed left to
// right as the stored prices were worked out.
double PricedAmount(const matlist &Row)
{
    return (1 + Row.recyclers / 100) * Row.znach * Row.qty / Row.mat_type;
}

// What one row adds to the three sums.
struct RowPrice {
    double Price = 0;
    double Cost = 0;
    double Weight = 0;

    bool Finite() const { return std::isfinite(Price) && std::isfinite(Cost) && std::isfinite(Weight); }
};

RowPrice PriceOfRow(const matlist &Row)
{
    const double amount = PricedAmount(Row);
    return {amount * Row.prize, amount * Row.inprize, Row.qty * Row.znach / Row.mat_type * Row.weight};
}

// A row without a unit divisor, or with numbers that overflow, has no price:
// it counts nowhere rather than turning a total into infinity or NaN.
bool Priceable(const matlist &Row, const RowPrice &Price)
{
    return Row.mat_type != 0 && Price.Finite();
}

struct PriceSums {
    double Price = 0;
    double Cost = 0;
    double Weight = 0;
};

// The sums over List; the goods of rows without a price are warned about
// once each.
PriceSums SumList(const MaterialList &List)
{
    PriceSums sums;
    QStringList unpriced;
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows[size_t(i)];
        const RowPrice price = PriceOfRow(row);
        if (!Priceable(row, price)) {
            unpriced << row.prof;
            continue;
        }
        if (!(row.qty * row.znach / row.mat_type > 0))
            continue;
        sums.Price += price.Price;
        sums.Cost += price.Cost;
        sums.Weight += price.Weight;
    }
    unpriced.removeDuplicates();
    for (const QString &goods : unpriced) {
        AddCalcWarning(FillPlaceholders(
            TranslateText(QStringLiteral("{Материал %s не имеет коэффициента пересчета единиц и не учтен в цене}!")),
            {goods}));
    }
    return sums;
}

bool MarkupPasswordSpared(const CalcState &State)
{
    const RecalcSession &session = Recalc();
    if ((session.SilentRecalc && session.BatchLoad) || Flags().AutomationStarted)
        return true;
    return State.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("IncWithOutPassword"))->AsBoolean();
}

// The longest bar the object's pieces are cut from (its two bar lengths);
// 0 when it is not cut from bars.
int LongestBar(const matlist &Row)
{
    int longest = Row.OptL;
    if (DMr && Row.OptL > 0)
        longest = std::max(longest, DMr->t_parts->Lookup(QStringLiteral("ID"), Row.id, QStringLiteral("OptL1")).toInt());
    return longest;
}

// A construction whose profile pieces no bar is long enough for cannot be
// made: it is refused before it is priced, naming each such profile once. A
// profile's object is named by its article.
void CheckBarLengths(CalcState &State)
{
    QHash<QString, double> longest;
    TXMLItem *pieces = State.ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles"));
    for (int i = 0; i < pieces->Count(); ++i) {
        TXMLItem *piece = pieces->SubItems(i);
        double &length = longest[piece->NamedItem(QStringLiteral("Name"))->Text()];
        length = std::max(length, piece->NamedItem(QStringLiteral("L"))->AsFloat());
    }
    QStringList broken;
    const MaterialList &rows = State.FullSpisok;
    for (int i = 0; i <= rows.Last; ++i) {
        const matlist &row = rows.Rows[size_t(i)];
        const int bar = row.qty > 0 && longest.contains(row.prof) ? LongestBar(row) : 0;
        if (bar > 0 && longest.value(row.prof) > bar)
            broken << FillPlaceholders(TranslateText(QStringLiteral("{Профиль \"%s\": деталь %s мм длиннее хлыста %s мм}")),
                                       {row.prof, FormatFloat(QStringLiteral("0"), longest.value(row.prof)),
                                        QString::number(bar)});
    }
    broken.removeDuplicates();
    if (!broken.isEmpty())
        throw Exception(broken.join(QLatin1Char('\n')));
}

// Pricing with the order's own markups is guarded by the markup password.
void CheckMarkupPassword(const CalcState &State)
{
    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        if (State.SetGroupMargins[group] == 0)
            continue;
        if (MarkupPasswordSpared(State))
            return;
        if (!CheckAccessPassword(MarkupPasswordOperation, QString(), QString()))
            throw Exception(QStringLiteral("{Расчет с наценками требует пароля}!"));
    }
}

// The distinct element names of a list as the offer writes it: blanks
// dropped, a comma at the end adding no name.
QStringList ElementNames(const QString &ID)
{
    QString names = ID;
    names.remove(QLatin1Char(' '));
    if (names.endsWith(QLatin1Char(',')))
        names.chop(1);
    if (names.isEmpty())
        return {};
    QStringList list = names.split(QLatin1Char(','));
    list.removeDuplicates();
    return list;
}

// An amount for the user's eyes: a user barred from prices is told so, not
// shown a price of 0.
QString ShownAmount(double Value)
{
    return MoneyHidden() ? TranslateText(QStringLiteral("{Доступ закрыт}")) : FormatFloat(QStringLiteral("0.00"), Value);
}

} // namespace

bool NamesProfileOffcuts(const matlist &Row)
{
    const QString codes = QLatin1Char(',') + Row.OptNPS + QLatin1Char(',');
    for (int code : {97, 98, 99}) {
        if (Row.uOptProfile == code || codes.contains(QStringLiteral(",%1,").arg(code)))
            return true;
    }
    return false;
}

void PricingPanel::ConnectPricingActions()
{
    Action(QStringLiteral("PrizeCC")).OnExecute = [this](PanelControl *Sender) { PrizeCCExecute(Sender); };
    Action(QStringLiteral("Prize")).OnExecute = [this](PanelControl *Sender) { PrizeExecute(Sender); };
    Action(QStringLiteral("CP")).OnExecute = [this](PanelControl *Sender) { CPExecute(Sender); };
    Action(QStringLiteral("KomPred")).OnExecute = [this](PanelControl *Sender) { KomPredExecute(Sender); };
}

void PricingPanel::PrizeCCExecute(PanelControl *)
{
    CalcState &state = FCalc;
    if (state.PriceValid)
        return;
    if (!state.CalcValid) {
        Action(QStringLiteral("Apply")).Execute();
        Form4().FormActivate();
    }
    CheckBarLengths(state);
    CheckMarkupPassword(state);
    const PriceSums sums = SumList(state.FullSpisok);
    state.MatPriceSum = sums.Price;
    state.MatCostSum = sums.Cost;
    state.MatWeightSum = sums.Weight;
    state.PriceValid = true;
}

void PricingPanel::PrizeExecute(PanelControl *)
{
    PrizeCCExecute(nullptr);
    MessageDlg(TranslateText(QStringLiteral("{Себестоимость данной конструкции}: ")) + ShownAmount(FCalc.MatCostSum),
               TMsgDlgType::mtInformation, mbOK);
}

void PricingPanel::ButtonPriceClick(int Tag)
{
    Action(QStringLiteral("KomPred")).Execute();
    const PositionPriceMessage message = PositionPriceText(Offer.PositionTotal, Tag, FCalc.CalcSpisok);
    MessageDlg(message.Text, message.Warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, mbOK);
}

void PricingPanel::CPExecute(PanelControl *)
{
    if (FPrompt.PanelShown())
        ButtonPriceClick(0);
    else if (OnShowModal)
        OnShowModal();
}

void PricingPanel::ButtonOfferClick(PanelControl *)
{
    // The offer prints the order's stored positions; a construction not yet
    // added would otherwise end in the report's expression error.
    if (FCalc.Environment().constructions().IsEmpty()) {
        MessageDlg(TranslateText(QStringLiteral("{В заказе нет позиций}! {Предложение печатается по позициям заказа: "
                                                "сначала добавьте изделие в заказ}.")),
                   TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if (OnOrdersReport)
        OnOrdersReport(4);
}

void PricingPanel::BitBtnDraftClick(PanelControl *)
{
    if (OnOrdersReport)
        OnOrdersReport(IsShiftDown() ? 23 : 1);
}

void PricingPanel::GetPricesOfID(const QString &ID, double &P1, double &P2) const
{
    P1 = 0;
    P2 = 0;
    const QStringList names = ElementNames(ID);
    const MaterialList &rows = FCalc.CalcSpisok;
    for (int i = 0; i <= rows.Last; ++i) {
        const matlist &row = rows.Rows[size_t(i)];
        if (row.redid == LaminationCategory || row.redid == ServicesCategory ||
            !Priceable(row, PriceOfRow(row)))
            continue;
        QStringList elements;
        for (const QString &name : names) {
            if (!row.pid.contains(name))
                continue;
            if (elements.isEmpty())
                elements = QString(row.pid).remove(QLatin1Char(' ')).split(QLatin1Char(','));
            const double share = double(elements.count(name));
            const double n = double(elements.size());
            const double amount = PricedAmount(row);
            P1 += amount * row.prize * share / n;
            P2 += amount * row.inprize * share / n;
        }
    }
}

PositionPriceMessage PositionPriceText(double PositionTotal, int Tag, const MaterialList &Rows)
{
    double rate = 1;
    QString sign = CurrencySignOrDefault(QString());
    if (Tag == 1 || Tag == 2) {
        const ModelLoaderHooks &currencies = ModelLoad().Hooks;
        rate = EvalRateExpression(currencies.CurrencyRates[size_t(Tag)]);
        sign = CurrencySignOrDefault(currencies.CurrencySigns[size_t(Tag)]);
    }
    PositionPriceMessage message;
    QString warning;
    for (int i = 0; i <= Rows.Last && !message.Warning; ++i)
        message.Warning = NamesProfileOffcuts(Rows.Rows[size_t(i)]);
    if (message.Warning)
        warning = TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
    const QString delimiter = QStringLiteral("\r\r");
    const QString amount = ShownAmount(PositionTotal * rate);
    // a closed price carries no currency sign
    message.Text = TranslateText(QStringLiteral("{Цена данной конструкции}: ")) +
                   (MoneyHidden() ? AddStrValue(amount, warning, delimiter)
                                  : amount + QLatin1Char(' ') + AddStrValue(sign, warning, delimiter));
    return message;
}
