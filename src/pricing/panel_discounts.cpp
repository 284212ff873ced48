/*
 * Manages the discounts and mounting rates of a price calculation. Their texts live in the
 * calculation state, and PullDiscounts copies them to the edits with the change handlers detached.
 * Code changes a discount through SetRegister, which stores the text and invalidates the
 * calculated results by way of RR1Change. CorrectRedicts applies the user's rights to the texts
 * and turns them into the numbers that DiscountPercent returns, so it has to run after the
 * registers are changed and before those percentages are used.
 */
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

const QString RegisterMask = QStringLiteral("0.##########");
const QString RateMask = QStringLiteral("0.00");
constexpr int MountingControlSetting = 37; // "Настройки монтажа при расчете цены"

// The register each price category takes its discount from; 0 for none.
constexpr std::array<int, 12> CategoryRegisters = {1, 3, 4, 0, 5, 6, 0, 4, 7, 8, 9, 2};

// A further discount applied to what the discount Base leaves.
double Compounded(double Base, double Further)
{
    // Discounts of 10 and 20 give 10 + 20 * 0.9 = 28, the same as leaving 0.9 * 0.8 = 72 percent
    // of the price.
    return Base + Further * (1 - Base / 100);
}

// Item Path ("A/B") of a document; a missing item reads as empty.
TXMLItem *Item(TECXMLParser &Document, const QString &Path)
{
    TXMLItem *item = Document.Root();
    for (const QString &step : Path.split(QLatin1Char('/')))
        item = item->NamedItem(step);
    return item;
}

QString FieldText(DataSet &Set, const QString &Name)
{
    // A field the data set lacks reads as empty text instead of failing.
    const Field *field = Set.FindField(Name);
    return field ? field->AsString() : QString();
}

} // namespace

void PricingPanel::CreateDiscountControls()
{
    // The position of a label is its register number, so the order must match the registers and
    // each row needs an entry.
    const char *const labels[] = {"{Доп.скидка}", "{Изделие}", "{Монтаж}", "{Комплектующие}", "{Ламинат}",
                                  "{Отливы / козырьки}", "{Москитные сетки}", "{Прочее1}", "{Прочее2}", "{Прочее3}"};
    for (int n = 0; n < int(SB.size()); ++n) {
        SB[n] = std::make_unique<PanelSpinButton>(FControls, QStringLiteral("SB%1").arg(n));
        SB[n]->SetTag(n);
        // The RR edits are only wired here, not created, so they must exist before this method is
        // called.
        RR[n]->OnChange = [this](PanelControl *Sender) { RR1Change(Sender); };
        LL[n] = std::make_unique<PanelControl>(FControls, QStringLiteral("LL%1").arg(n));
        LL[n]->SetCaption(QString::fromUtf8(labels[n]));
        // Row 0 gets no arrow handlers and is hidden below.
        if (n == 0)
            continue;
        SB[n]->OnDownClick = [this](PanelControl *Sender) { SB1DownClick(Sender); };
        SB[n]->OnUpClick = [this](PanelControl *Sender) { SB1UpClick(Sender); };
    }
    RR[0]->SetVisible(false);
    SB[0]->SetVisible(false);
    LL[0]->SetVisible(false);
    ButtonFillRedicts.SetCaption(QStringLiteral("="));
    ButtonFillRedicts.SetHint(QStringLiteral("{Заполнить все скидки равными скидкой на изделия}"));
    ButtonFillRedicts.OnClick = [this](PanelControl *Sender) { ButtonFillRedictsClick(Sender); };

    const char *const groups[] = {" {Ставки за %} ", " {Ставки за м.кв.} ", " {Ставки за м.пог.} ", " {Ставки за шт.} "};
    for (int mode = 0; mode < int(GBM.size()); ++mode) {
        GBM[mode] = std::make_unique<PanelControl>(FControls, QStringLiteral("GBM%1").arg(mode));
        GBM[mode]->SetCaption(QString::fromUtf8(groups[mode]));
        MV[mode] = std::make_unique<PanelEdit>(FControls, QStringLiteral("MV%1").arg(mode));
        DV[mode] = std::make_unique<PanelEdit>(FControls, QStringLiteral("DV%1").arg(mode));
        for (int side = 0; side < 2; ++side) {
            PanelEdit &edit = side == 0 ? *MV[mode] : *DV[mode];
            // The rates lie in pairs, MV at the even index and DV at the odd one: mode 2 uses 4
            // and 5.
            const std::size_t rate = std::size_t(2 * mode + side);
            // The reference is to the edit itself, not to a loop variable, so it stays valid as
            // long as the panel owns the edit.
            edit.OnChange = [this, &edit, rate](PanelControl *Sender) {
                FState.MountingRates[rate] = edit.Text();
                RR1Change(Sender);
            };
        }
    }
    MPRG.SetCaption(QStringLiteral(" {Расчет монтажа} "));
    MPRG.SetVisible(false);
    MPRG.OnClick = [this](PanelControl *Sender) {
        // The state must take the choice first, because MPRGClick ends in PullDiscounts, which
        // sets the radio group back to whatever the state holds.
        FState.MPRG = MPRG.ItemIndex();
        MPRGClick(Sender);
    };

    Action(QStringLiteral("SaveRedict")).OnExecute = [this](PanelControl *Sender) { SaveRedictExecute(Sender); };
    Action(QStringLiteral("LoadRedict")).OnExecute = [this](PanelControl *Sender) { LoadRedictExecute(Sender); };
}

double PricingPanel::DiscountPercent(int Code) const
{
    // A code below 0 reads the first category and one past the end reads the last.
    return GroupRedicts[std::size_t(std::clamp(Code, 0, int(GroupRedicts.size()) - 1))];
}

void PricingPanel::SetRegister(int Register, const QString &Text)
{
    QString &value = FState.RR[std::size_t(Register)];
    // An equal text leaves the results valid. The comparison is by text, so another spelling of
    // the same number counts as a change.
    if (value == Text)
        return;
    value = Text;
    RR1Change(RR[Register].get());
}

void PricingPanel::CorrectRedicts()
{
    // The guard also runs when a discount is refused by an exception, so the edits show the
    // registers as far as they were corrected.
    const auto show = qScopeGuard([this] { PullDiscounts(); });
    TECXMLParser &rights = FCalc.Environment().UserRightsDoc();
    for (int i = 0; i < int(RR.size()); ++i) {
        const QString name = QStringLiteral("/R") + QString::number(i);
        double value = XMLTextToFloat(ReformatNumberText(FState.RR[std::size_t(i)], RegisterMask, false));
        const double fixed = Item(rights, QStringLiteral("FR") + name)->AsFloat();
        // A fixed discount replaces the entered one. Since 0 means none is set, a negative right
        // is what forces the discount to 0.
        if (fixed != 0)
            value = std::max(fixed, 0.0);
        const double maximum = Item(rights, QStringLiteral("MR") + name)->AsFloat();
        // The maximum is applied after the fixed value and caps it too: fixed 15 with maximum 10
        // gives 10. Here as well 0 means no limit.
        if (maximum != 0)
            value = std::min(value, maximum);
        // RR0 is never shown: whatever a loaded model brought, it ends as 0.
        if (i == 0 || !FState.DiscountLineVisible[std::size_t(i)])
            value = 0;
        const QString text = FormatFloat(RegisterMask, value);
        // Refused as typed, so the user sees what to mend. Below 0 it is a
        // markup, which the offer lets through only with the markup password.
        if (value > MaximumDiscount)
            throw Exception(QStringLiteral("{Скидка \"%s\" не может быть больше 100 %%: %s %%}"),
                            {TranslateText(LL[std::size_t(i)]->Caption()), text});
        SetRegister(i, text);
        // The number is read back from the formatted text, so the calculation uses exactly the
        // rounding that the register shows.
        CurRedicts[std::size_t(i)] = XMLTextToFloat(text);
    }
    // The loop has just set register 0 to 0, so compounding with it leaves the discounts below
    // unchanged.
    const double further = XMLTextToFloat(FState.RR[0]);
    for (std::size_t c = 0; c < GroupRedicts.size(); ++c) {
        // Several categories may share a register: 2 and 7 both read register 4. Categories 3 and
        // 6 have none and start from 0.
        const int source = CategoryRegisters[c];
        GroupRedicts[c] = Compounded(source > 0 ? CurRedicts[std::size_t(source)] : 0, further);
    }
    // This must follow the category loop, which needs the plain register values; the other way
    // round, the further discount would be applied twice.
    for (double &discount : CurRedicts)
        discount = Compounded(discount, further);
}

void PricingPanel::SetClientRedicts()
{
    const auto show = qScopeGuard([this] { PullDiscounts(); });
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &clients = environment.Clients();
    QStringList failures;
    // Register 0 is left out, as it has no client formula.
    for (int i = 1; i < int(RR.size()); ++i) {
        const QString formula = FieldText(clients, QStringLiteral("RS") + QString::number(i));
        // A register without a formula keeps its present text; it is not reset to 0.
        if (formula.isEmpty())
            continue;
        try {
            // Upper-casing lets the placeholders match however they were typed, so "[psid]" is
            // replaced as well. The IDs come from the current profile system and hardware records.
            const QString text = QLocale().toUpper(formula)
                                     .replace(QStringLiteral("[PSID]"), FieldText(environment.profsys(), QStringLiteral("ID")))
                                     .replace(QStringLiteral("[FSID]"), FieldText(environment.furn(), QStringLiteral("ID")));
            // Rights and limits are not applied here; CorrectRedicts does that.
            SetRegister(i, XMLFloatToText(EvaluateExpression(text)));
        } catch (const Exception &error) {
            // A formula that fails sets its own register to 0 and the loop goes on, so one bad
            // formula doesn't cost the client the other discounts.
            SetRegister(i, QStringLiteral("0"));
            failures << FillPlaceholders(TranslateText(QStringLiteral("{Скидка %s клиента \"%s\" не вычислена по формуле} \"%s\": %s")),
                                         {QStringLiteral("RR") + QString::number(i), FieldText(clients, QStringLiteral("NAME")),
                                          formula, error.Message()});
        }
    }
    // The failures are collected so that the user gets one message for all of them.
    if (!failures.isEmpty())
        MessageDlg(failures.join(QLatin1Char('\n')), TMsgDlgType::mtWarning, mbOK);
}

void PricingPanel::RR1Change(PanelControl *)
{
    // The sender is ignored, which is why callers may pass null.
    FCalc.InvalidateResults();
}

bool PricingPanel::DiscountsOpen() const
{
    const TXMLItem *rights = FCalc.Environment().UserRightsDoc().Root();
    const int block = rights->IndexOfName(QStringLiteral("BlockRedicts"));
    // Discounts are closed only by a BlockRedicts item that is present and true; a missing item
    // leaves them open.
    return block < 0 || !rights->SubItems(block)->AsBoolean();
}

void PricingPanel::SpinRegister(const PanelControl &Sender, int Step)
{
    // a shortcut reaches the arrows of a closed row too
    if (!DiscountsOpen())
        return;
    const int n = Sender.Tag();
    const double value = XMLTextToFloat(ReformatNumberText(FState.RR[std::size_t(n)], RegisterMask, false));
    // The result is kept between 0 and the maximum, so a markup of -5 becomes 0 with either arrow.
    SetRegister(n, XMLFloatToText(std::clamp(value + Step, 0.0, MaximumDiscount)));
    // SetRegister changes only the state, so the edit has to be refreshed separately.
    PullDiscounts();
}

void PricingPanel::SB1DownClick(PanelControl *Sender)
{
    SpinRegister(*Sender, -1);
}

void PricingPanel::SB1UpClick(PanelControl *Sender)
{
    SpinRegister(*Sender, 1);
}

void PricingPanel::ButtonFillRedictsClick(PanelControl *)
{
    if (!DiscountsOpen())
        return;
    // Register 1 is the source and register 2, the mounting discount, is deliberately skipped by
    // starting at 3.
    for (int n = 3; n < int(RR.size()); ++n)
        SetRegister(n, FState.RR[1]);
    PullDiscounts();
    // Results are invalidated even when all the registers already held this value.
    RR1Change(RR[1].get());
}

void PricingPanel::SaveRedictExecute(PanelControl *)
{
    // The client ID becomes part of the registry key, so each client's values are stored apart.
    const int client = Item(FCalc.Environment().GlobalConfigDoc(), QStringLiteral("ClientID"))->AsInteger();
    QList<std::pair<QString, QString>> values;
    // Register 0 is not saved; the others are written as R1 onwards in the text form they have in
    // the state.
    for (int n = 1; n < int(RR.size()); ++n)
        values.append({QStringLiteral("R") + QString::number(n), FState.RR[std::size_t(n)]});
    // The order here fixes the value names: mounting is M1, mounting only M2 and demounting M3.
    const bool boxes[] = {FState.MountingBox, FState.MountingOnlyBox, FState.DemountingBox};
    for (int m = 0; m < 3; ++m)
        values.append({QStringLiteral("M") + QString::number(m + 1), boxes[m] ? QStringLiteral("1") : QStringLiteral("0")});
    SaveStringsToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox_1_") + QString::number(client),
                          values);
}

void PricingPanel::LoadRedictExecute(PanelControl *)
{
    // Never read back: a calculation starts from the user's and the
    // client's discounts.
}

void PricingPanel::CorrectMVls()
{
    const auto show = qScopeGuard([this] { PullDiscounts(); });
    for (QString &rate : FState.MountingRates) {
        const QString text = ReformatNumberText(rate, RateMask, false);
        // Only a rate whose text changes in formatting is stored and invalidates the results, so
        // rates already in the two-decimal form cost no recalculation.
        if (rate != text) {
            rate = text;
            RR1Change(nullptr);
        }
    }
}

void PricingPanel::MPRGClick(PanelControl *Sender)
{
    RR1Change(Sender);
    // The visible rate group depends on the chosen mode, so the controls are refreshed after the
    // choice.
    PullDiscounts();
}

bool PricingPanel::IsMontControl() const
{
    CalcEnvironment &environment = FCalc.Environment();
    TECXMLParser &user = environment.UserConfigDoc();
    const bool own = Item(user, QStringLiteral("UserMont/Enable"))->AsBoolean();
    // The general setting counts only for users without their own mounting setup. For those who
    // have one, CalcConfig alone decides, whatever the setting says.
    if (environment.Settings().Flag(MountingControlSetting) && !own)
        return true;
    return own && Item(user, QStringLiteral("UserMont/CalcConfig"))->AsBoolean();
}

void PricingPanel::PullDiscounts()
{
    for (int n = 0; n < int(RR.size()); ++n) {
        // A plain SetText would run RR1Change and discard the results merely because the state is
        // being shown.
        SetQuietly(*RR[n], &PanelEdit::SetText, FState.RR[std::size_t(n)]);
        // Row 0 gets its text but stays hidden, whatever the visibility flags say.
        if (n == 0)
            continue;
        const bool shown = FState.DiscountLineVisible[std::size_t(n)];
        RR[n]->SetVisible(shown);
        SB[n]->SetVisible(shown);
        LL[n]->SetVisible(shown);
        // The settings keep the groups' names as plain texts: the program's
        // own names among them are shown in the user's language.
        const QString &name = FState.DiscountLabels[std::size_t(n)];
        const QString label = name.contains(QLatin1Char('{')) ? TranslateText(name) : TranslateKey(name);
        // An empty name leaves the caption as it is, at first the one given by
        // CreateDiscountControls.
        if (!name.isEmpty()) {
            LL[n]->SetCaption(label);
            LL[n]->SetHint(label);
        }
    }
    for (int mode = 0; mode < int(GBM.size()); ++mode) {
        SetQuietly(*MV[mode], &PanelEdit::SetText, FState.MountingRates[std::size_t(2 * mode)]);
        SetQuietly(*DV[mode], &PanelEdit::SetText, FState.MountingRates[std::size_t(2 * mode + 1)]);
        // At most one rate group is shown, the one for the chosen mode: mode 2 shows GBM2 alone.
        GBM[mode]->SetVisible(FState.MPRGVisible && FState.MPRG == mode);
    }
    MPRG.SetVisible(FState.MPRGVisible);
    // Setting the index from code runs no click handler, so this doesn't lead back into MPRGClick.
    MPRG.SetItemIndex(FState.MPRG);
}
