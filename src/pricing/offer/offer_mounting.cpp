/*
 * Works out what an offer charges for mounting and dismantling, accessory by accessory and for the
 * product as a whole. Rates come from the profile system's record, then the user's configuration,
 * then the panel, a later source replacing an earlier one. ReadRates and ReadFlags fill the shares
 * and multipliers, and StartFactors joins them into the product's factors, which the colour line
 * and some accessories use. Accessories hand hidden charges on through ExtraMount and price
 * additions through RestPrice. ProductCharges belongs after them, because it replaces the factors
 * and adds the minimum sums.
 */
#include "pricing/offer/offer_mounting.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/segment_geometry.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/offer/offer_lines.h"
#include "pricing/offer/offer_money.h"
#include "pricing/pricing_panel.h"

#include <cmath>
#include <optional>

namespace {

// Numbers of program settings. 14 and 18 are read as a switch with two rates, 47 as a number and
// the rest as flags.
constexpr int SeparateWorkSetting = 3;
constexpr int BySquareSetting = 14;
constexpr int BySquareMarkupSetting = 15;
constexpr int SpecialsMountSetting = 17;
constexpr int ByLengthSetting = 18;
constexpr int ByLengthMarkupSetting = 19;
constexpr int ColourMountSetting = 20;
constexpr int HiddenProfilesSetting = 40;
constexpr int MinimumSumSetting = 47;
// Not a setting number: it is compared with MontConfig/WorkType in the global configuration.
constexpr int SeparateWorkType = 3;

// Item Path ("A/B") of a document; a missing item reads as empty.
TXMLItem *Item(TECXMLParser &Document, const QString &Path)
{
    TXMLItem *item = Document.Root();
    for (const QString &step : Path.split(QLatin1Char('/')))
        item = item->NamedItem(step);
    return item;
}

// A set without the field reads as 0, so a record may lack columns.
double FieldFloat(const DataSet &Set, const QString &Name)
{
    const Field *field = Set.FindField(Name);
    return field ? field->AsFloat() : 0;
}

QString FieldText(const DataSet &Set, const QString &Name)
{
    const Field *field = Set.FindField(Name);
    return field ? field->AsString() : QString();
}

// A number the user typed into the panel; not a number raises EConvertError.
double TypedNumber(const QString &Text)
{
    return XMLTextToFloat(ReformatNumberText(Text, QStringLiteral("0.##########"), false));
}

// The quantity formula of an accessory, or nothing when it does not evaluate.
std::optional<double> EvaluatedQuantity(const QString &Formula)
{
    // An empty result keeps a failed formula apart from one that evaluates to 0; Accessory treats
    // the two differently.
    try {
        return EvaluateExpression(Formula);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

} // namespace

// Fields the set lacks stay 0 or empty, which the charging code takes as "does not apply".
OfferAccessory OfferAccessory::FromRecord(const DataSet &Set)
{
    OfferAccessory a;
    // Rounds instead of truncating, so a stored 2.9999 becomes 3.
    const auto integer = [&Set](const char *Name) { return int(std::lround(FieldFloat(Set, QString::fromLatin1(Name)))); };
    const auto number = [&Set](const char *Name) { return FieldFloat(Set, QString::fromLatin1(Name)); };
    const auto text = [&Set](const char *Name) { return FieldText(Set, QString::fromLatin1(Name)); };
    a.NO = integer("NO");
    a.KID = integer("KID");
    a.TIP = integer("TIP");
    a.SKP = integer("SKP");
    a.UP5 = integer("UP5");
    a.COL = number("COL");
    a.DEMONT = number("DEMONT");
    a.MONT = number("MONT");
    a.PPrice = number("PPrice");
    a.PInPrice = number("PInPrice");
    a.PAR1 = number("PAR1");
    a.PAR2 = number("PAR2");
    a.Par4 = number("Par4");
    a.Par5 = number("Par5");
    a.MQTY = number("MQTY");
    a.MPERCENT = number("MPERCENT");
    a.MLENGTH = number("MLENGTH");
    a.MinMont = number("MinMont");
    a.PQ = number("PQ");
    a.PL = number("PL");
    a.NAME = text("NAME");
    a.ZDESC = text("ZDESC");
    a.MAT = text("MAT");
    a.UPRMS = text("UPRMS");
    a.MarkNL = text("MarkNL");
    a.p1 = text("p1");
    a.p2 = text("p2");
    a.CUPName = {text("CUP1Name"), text("CUP2Name"), text("CUP3Name")};
    return a;
}

OfferMounting::OfferMounting(PricingPanel &Panel)
    : FPanel(Panel)
{
}

bool OfferMounting::UserMontEnabled() const
{
    return Item(FPanel.Calc().Environment().UserConfigDoc(), QStringLiteral("UserMont/Enable"))->AsBoolean();
}

// A mounting discount of 10 percent gives 0.9.
double OfferMounting::MountingDiscountShare() const
{
    return 1 - FPanel.CurRedicts[2] / 100;
}

// MONTP and DEMONTP are rounded to whole percents, so 12.4 gives 0.12, while the user's and the
// panel's rates keep their decimals. StartFactors needs the shares set here.
void OfferMounting::ReadRates()
{
    CalcEnvironment &environment = FPanel.Calc().Environment();
    DataSet &systems = environment.profsys();
    MountShare = MountRate = std::nearbyint(FieldFloat(systems, QStringLiteral("MONTP"))) / 100;
    DismountShare = DismountRate = std::nearbyint(FieldFloat(systems, QStringLiteral("DEMONTP"))) / 100;
    if (UserMontEnabled()) {
        TECXMLParser &user = environment.UserConfigDoc();
        MountRate = Item(user, QStringLiteral("UserMont/MPerV"))->AsFloat() / 100;
        DismountRate = Item(user, QStringLiteral("UserMont/DPerV"))->AsFloat() / 100;
        // Only type 0 charges the product a share of its price. With another type the entered
        // percentages replace just the rates, and the shares stay as the system gave them.
        if (Item(user, QStringLiteral("UserMont/MontType"))->AsInteger() == 0) {
            MountShare = MountRate;
            DismountShare = DismountRate;
        }
    }
    if (FPanel.IsMontControl()) {
        const CalcPanelState &state = FPanel.State();
        MountRate = TypedNumber(state.MountingRates[0]) / 100;
        DismountRate = TypedNumber(state.MountingRates[1]) / 100;
        // The same rule for the panel, which comes last and so overrides the user's configuration.
        if (state.MPRG == 0) {
            MountShare = MountRate;
            DismountShare = DismountRate;
        }
    }
}

// The program's setting for separate work counts only while the user's own mounting is off;
// otherwise DistinctWork decides.
void OfferMounting::ReadFlags()
{
    const CalcEnvironment &environment = FPanel.Calc().Environment();
    const bool user = UserMontEnabled();
    FSeparate = (environment.Settings().Flag(SeparateWorkSetting) && !user) ||
                (user && Item(environment.UserConfigDoc(), QStringLiteral("UserMont/DistinctWork"))->AsBoolean());
    const CalcPanelState &state = FPanel.State();
    // Without separate work the one mounting box orders both works together.
    MountOn = (FSeparate ? state.MountingOnlyBox : state.MountingBox) ? 1 : 0;
    DismountOn = (FSeparate ? state.DemountingBox : state.MountingBox) ? 1 : 0;
    // With a 10 percent discount a multiplier is 0.9 for ordered work and 0 for work not ordered.
    MountMult = MountingDiscountShare() * MountOn;
    DismountMult = MountingDiscountShare() * DismountOn;
}

// MountFactor covers both works and DismountFactor repeats the dismantling part of it. Shares of
// 0.10 and 0.05 with both multipliers 1 give 0.15 and 0.05.
void OfferMounting::StartFactors()
{
    MountFactor = MountShare * MountMult + DismountShare * DismountMult;
    DismountFactor = DismountShare * DismountMult;
}

// Depends on ReadFlags having set FSeparate.
QString OfferMounting::Heading() const
{
    if (!FSeparate) {
        const int workType =
            Item(FPanel.Calc().Environment().GlobalConfigDoc(), QStringLiteral("MontConfig/WorkType"))->AsInteger();
        return TranslateText(workType == SeparateWorkType ? QStringLiteral("{монт.}") : QStringLiteral("{монт./дем.}"));
    }
    const CalcPanelState &state = FPanel.State();
    QString heading;
    if (state.MountingOnlyBox)
        heading = TranslateText(QStringLiteral("{монт.}/"));
    if (state.DemountingBox)
        heading += TranslateText(QStringLiteral("{дем.}"));
    // With mounting alone the text ends in the separator meant for the second word, so it is cut
    // off.
    if (heading.endsWith(QLatin1Char('/')))
        heading.chop(1);
    return heading.isEmpty() ? QStringLiteral(" - ") : heading;
}

// MountFactor already holds the mounting discount. ProductCharges may replace it, so the result
// depends on whether this is called before or after.
double OfferMounting::ColourMount(double P) const
{
    return FPanel.Calc().Environment().Settings().Flag(ColourMountSetting) ? P * MountFactor : 0;
}

double OfferMounting::SpecialsFactor() const
{
    return FPanel.Calc().Environment().Settings().Flag(SpecialsMountSetting) ? 1 : 0;
}

// Percent is taken once from P, which is not multiplied by Qty. Two pieces at 100 each, 5 percent
// of 1000 and a discount of 10 percent give (200 + 50) × 0.9 = 225.
double OfferMounting::OptionMount(double PerPiece, double Percent, double P, int Qty) const
{
    return (Qty * PerPiece + P * Percent / 100) * MountingDiscountShare();
}

// Amounts are worked out per piece and multiplied by Qty again at the end, so Qty must not be 0.
// The multipliers and MountFactor must be set beforehand.
AccessoryCharge OfferMounting::Accessory(const OfferAccessory &A, int Qty, double &RestPrice)
{
    CalcState &calc = FPanel.Calc();
    CalcEnvironment &environment = calc.Environment();
    const std::optional<double> quantity = EvaluatedQuantity(A.p1);
    // The warning does not stop the line: Evaluated becomes 0, and only type 5 refuses to go on.
    if (!quantity)
        AddCalcWarning(FillPlaceholders(
            TranslateText(QStringLiteral("{Количество комплектующего} \"%s\" {не вычислено по формуле} \"%s\"")),
            {A.ZDESC, A.p1}));

    AccessoryCharge line;
    line.Evaluated = quantity.value_or(0);
    // Discount and price group; later rules win.
    if (A.TIP == 1) {
        // This discount is read from the panel's text, so a text that is not a number raises here.
        line.R = TypedNumber(FPanel.State().RR[3]);
        line.Code = -4;
    }
    if (A.TIP == 2 || A.TIP == 3) {
        line.R = FPanel.GroupRedicts[1];
        line.Code = -1;
    }
    if (A.NAME.left(6).toUpper() == QStringLiteral("ШПРОСС")) {
        line.R = FPanel.CurRedicts[1];
        line.Code = -1;
    }
    // A negative DEMONT selects the price group: -5 gives code -5 and the discount in
    // CurRedicts[4]. It overrides the choice made by type or name.
    if (A.DEMONT < 0) {
        line.Code = int(std::nearbyint(A.DEMONT));
        line.R = SelectRedictByGroup(FPanel.CurRedicts, line.Code);
    }
    if (A.SKP == 1) {
        line.R = FPanel.CurRedicts[1];
        line.Code = -1;
    }
    // A line without a price group takes no mounting discount.
    const double mountMult = line.Code == -3 ? MountOn : MountMult;
    // With a discount of 10 percent, ordered work is multiplied by 0.9 in a price group but by 1
    // under code -3.
    const double dismountMult = line.Code == -3 ? DismountOn : DismountMult;

    const double s17 = SpecialsFactor();
    double D = A.COL * A.DEMONT;
    double M = A.COL * A.MONT;
    if (A.TIP == 12) {
        line.Name = TranslateText(QStringLiteral("{доп.профиль} *"));
        M = A.PPrice * MountRate * mountMult * s17 / Qty;
        D = A.PPrice * DismountRate * dismountMult * s17 / Qty;
    } else {
        line.Name = A.ZDESC;
        const QString markParam =
            Item(calc.CalcXML, QStringLiteral("Params/ЦФН/Value"))->Text();
        if (markParam == QStringLiteral("1") && !A.MarkNL.isEmpty())
            line.Name += A.MarkNL;
    }

    QString description = A.p2;
    const bool coated = A.TIP == 4 || A.TIP == 6;
    if (coated && A.PAR2 != 0)
        description += TranslateText(QStringLiteral(" / {Код покрытия} - ")) + XMLFloatToText(A.PAR2);
    // Without p2 the coating text would start with its " / ", so these three characters are
    // dropped. On an empty text this does nothing.
    if (A.p2.isEmpty())
        description.remove(0, 3);
    for (const QString &cup : A.CUPName) {
        if (!cup.isEmpty())
            description += QStringLiteral(" / ") + cup;
    }
    line.Description = AddStrValue(description, A.UPRMS, QStringLiteral(" // "));
    line.Material = A.MAT;
    line.Quantity = A.p1;
    if (coated && A.PAR1 != 0)
        line.Quantity += QStringLiteral(" / № ") + XMLFloatToText(A.PAR1);
    // The same for the quantity: " / № 5" becomes "№ 5".
    if (A.p1.isEmpty())
        line.Quantity.remove(0, 3);

    double P = A.PPrice / Qty;
    line.C = A.PInPrice / Qty;
    // MONT has three readings. From 1 up it is an amount per accessory piece, as set above.
    // Between 0 and 1 it is a share of the price, so 0.1 of 200 is 20. Below 0 it is a rate per
    // 1000 of PAR1: COL 2, MONT -50 and PAR1 1500 give 2 × 50 × 1.5 = 150.
    if (A.MONT > 0 && A.MONT < 1)
        M = A.MONT * P;
    else if (A.MONT < 0)
        M = A.COL * -A.MONT * A.PAR1 / 1000;

    double Q = A.MQTY;
    double Lm = A.MLENGTH;
    double Pc = A.MPERCENT;
    if (UserMontEnabled()) {
        TXMLItem *own = Item(environment.UserConfigDoc(), QStringLiteral("UserMont/Kompl/") + QString::number(A.KID));
        const double q = own->NamedItem(QStringLiteral("MQTY"))->AsFloat();
        const double pc = own->NamedItem(QStringLiteral("MPERCENT"))->AsFloat();
        const double lm = own->NamedItem(QStringLiteral("MLENGTH"))->AsFloat();
        // The user's three values replace the record's as a set. One that is not 0 is enough, and
        // the zeros beside it then count too.
        if (q != 0 || pc != 0 || lm != 0) {
            Q = q;
            Pc = pc;
            Lm = lm;
        }
    }
    // A negative value is meant for the whole position and is spread over its pieces: -300 with
    // Qty 3 becomes 100. A negative MLENGTH works the same way.
    if (Q < 0)
        Q = std::abs(Q) / Qty;
    if (Lm < 0)
        Lm = std::abs(Lm) / Qty;
    M += A.COL * Q;
    if (A.TIP == 1)
        M += A.COL * A.PAR1 * Lm / 1000;
    // Type 5 multiplies the evaluated formula by the length rate, so charging it as 0 would
    // silently lose its mounting. The formula counts for the whole position, hence the division by
    // Qty.
    if (A.TIP == 5) {
        if (!quantity)
            throw Exception(QStringLiteral("{Монтаж комплектующего} \"%s\" {не рассчитан}: {количество} \"%s\" {не вычислено}"),
                            {A.ZDESC, A.p1});
        M += *quantity * Lm / Qty;
    }
    // -1 is a marker, not a percentage: the line then takes the product's current MountFactor,
    // which StartFactors must have set. Other values of 0 or less add nothing.
    if (Pc > 0)
        M += P * Pc / 100;
    else if (Pc == -1)
        M += P * MountFactor;

    // MinMont is a minimum per piece for both works together, after the multipliers, and mounting
    // is raised to fill the gap. With both multipliers 0.9 and D 100, a minimum of 500 gives M =
    // (500 - 90) / 0.9, about 455.56. The test of mountMult avoids a division by zero and leaves
    // out the minimum when no mounting is charged.
    if (mountMult > 0 && A.MinMont > D * dismountMult + M * mountMult)
        M = (A.MinMont - D * dismountMult) / mountMult;

    // Added only after the mounting is known, so percentage mounting is not taken from these
    // additions. RestPrice gets the same amounts for all pieces: COL 2 and PQ 10 with Qty 3 add 20
    // to P and 60 to RestPrice.
    P = A.COL * A.PQ + P + A.COL * A.PAR1 * A.PL / 1000;
    RestPrice = A.COL * A.PQ * Qty + RestPrice + A.COL * A.PAR1 * A.PL / 1000 * Qty;

    const bool hiddenProfile = A.TIP == 12 && environment.Settings().Flag(HiddenProfilesSetting);
    if (A.SKP == 1 || hiddenProfile) {
        P = 0;
        // The line shows no price or mounting, so its work moves to the product line through
        // ExtraMount, rounded per piece as a printed line would be. D and M are cleared afterwards
        // so that it is not charged twice.
        ExtraMount += RoundMoneyPerPiece(Qty * D * dismountMult, Qty) + RoundMoneyPerPiece(Qty * M * mountMult, Qty);
        D = 0;
        M = 0;
    }
    line.P = P;
    line.D = D;
    line.M = M;
    // For all pieces, after the discount: 3 pieces at 100 less 10 percent give 270.
    line.PR = Qty * P * (1 - line.R / 100);
    line.DismountPart = Qty * D * dismountMult;
    line.MountPart = Qty * M * mountMult;
    if ((A.TIP == 1 || A.TIP == 12) && (A.Par4 == -1 || A.Par4 == -2)) {
        line.LineType = 3;
        line.W = 2 * A.Par5;
    }
    return line;
}

// 0 is a share of the price, 1 by area, 2 by perimeter, 3 by count. The switches for area and
// length together also add up to 3. The user's type replaces this sum and the panel's choice
// replaces both.
int OfferMounting::ProductMode() const
{
    CalcEnvironment &environment = FPanel.Calc().Environment();
    const CalcSettings &settings = environment.Settings();
    int mode = Item(environment.GlobalConfigDoc(), QStringLiteral("MontConfig/MontByCount"))->AsInteger() * 3 +
               (settings.Rates(BySquareSetting).On ? 1 : 0) + 2 * (settings.Rates(ByLengthSetting).On ? 1 : 0);
    if (UserMontEnabled())
        mode = Item(environment.UserConfigDoc(), QStringLiteral("UserMont/MontType"))->AsInteger();
    if (FPanel.IsMontControl())
        mode = FPanel.State().MPRG;
    return mode;
}

void OfferMounting::ProductCharges(double RestPrice, int Qty)
{
    // Set even when nothing is ordered, since ProductMount and ProductDismount multiply by it.
    FProductBase = RestPrice;
    const bool ordered = MountMult > 0 || DismountMult > 0;
    if (ordered) {
        CalcEnvironment &environment = FPanel.Calc().Environment();
        const CalcSettings &settings = environment.Settings();
        TECXMLParser &user = environment.UserConfigDoc();
        TECXMLParser &global = environment.GlobalConfigDoc();
        DataSet &systems = environment.profsys();
        const bool own = UserMontEnabled();
        const bool panel = FPanel.IsMontControl();
        const CalcPanelState &state = FPanel.State();
        const auto userRate = [&user](const char *Name) {
            return Item(user, QStringLiteral("UserMont/") + QString::fromLatin1(Name))->AsFloat();
        };
        const auto panelRate = [&state](int Index) { return TypedNumber(state.MountingRates[std::size_t(Index)]); };
        const int mode = ProductMode();
        // Configured values can add up beyond 3, for instance counting together with the area
        // switch gives 4.
        if (mode < 0 || mode > 3)
            throw Exception(QStringLiteral("{Неверные настройки монтажа}!"));
        // The rates per unit are divided by the remainder and multiplied by
        // the same base again, so a remainder of 0 keeps its mounting.
        const double base = RestPrice <= 0.01 ? 0.01 : RestPrice;
        double m = 0;
        double d = 0;
        switch (mode) {
        case 0:
            if (own) {
                MountFactor = userRate("MPerV") / 100 * MountingDiscountShare();
                DismountFactor = userRate("DPerV") / 100 * MountingDiscountShare();
            }
            // Under panel control mode 0 means MPRG is 0, the case in which ReadRates copied the
            // typed rates into the shares. Starting again from the shares therefore puts the panel
            // above the user's percentages.
            if (panel)
                StartFactors();
            break;
        case 1:
        case 2: {
            // Per square metre or per running metre: the system's rates with
            // the setting's, the user's own, or the panel's.
            struct Measure {
                int Setting, MarkupSetting;
                const char *UserMount, *UserDismount, *SystemMount, *SystemDismount;
                int PanelRate;
            };
            // The order must follow the modes, since mode - 1 is the index. PanelRate is the
            // position of the mounting rate on the panel, with dismantling right after it: 2 and 3
            // for area, 4 and 5 for length.
            static const Measure measures[] = {
                {BySquareSetting, BySquareMarkupSetting, "MSV", "DSV", "MS", "DS", 2},
                {ByLengthSetting, ByLengthMarkupSetting, "MPV", "DPV", "MP", "DP", 4},
            };
            const Measure &measure = measures[mode - 1];
            const CalcSettings::SwitchedRates rates = settings.Rates(measure.Setting);
            m = own ? userRate(measure.UserMount)
                    : FieldFloat(systems, QString::fromLatin1(measure.SystemMount)) + rates.F1;
            d = own ? userRate(measure.UserDismount)
                    : FieldFloat(systems, QString::fromLatin1(measure.SystemDismount)) + rates.F2;
            // Tested last so that the panel's rates win over the user's and the system's.
            if (panel) {
                m = panelRate(measure.PanelRate);
                d = panelRate(measure.PanelRate + 1);
            }
            MeasuredFactors(m, d, mode == 1, settings.Flag(measure.MarkupSetting), base, Qty);
            break;
        }
        default:
            m = own ? userRate("MQV") : Item(global, QStringLiteral("MontConfig/MontByCountMValue"))->AsFloat();
            d = own ? userRate("DQV") : Item(global, QStringLiteral("MontConfig/MontByCountDValue"))->AsFloat();
            if (panel) {
                m = panelRate(6);
                d = panelRate(7);
            }
            CountedFactors(m, d, base, Qty);
            break;
        }
        // The factors of modes 1 to 3 were divided by base, so they must be multiplied by base and
        // not by RestPrice, which differs when the remainder is 0.01 or less.
        if (mode != 0)
            FProductBase = base;
        // Must follow the choice of FProductBase, from which the charged sum is taken.
        MinimumSums(Qty);
    }
    // Without a factor the product has no mounting of its own, and the calculation's mounting
    // total is charged instead, less the mounting discount.
    if (MountFactor == 0)
        ExtraMount += MountingDiscountShare() * FPanel.Calc().MountingTotal;
}

namespace {

// The markup of construction i beyond 1: the model's, its two
// coefficients and its construction type's entry, multiplied.
double ConstructionMarkup(const CalcState &Calc, const ConstrRecord &Record)
{
    // Returns the whole multiplier: 1.2 and 1.1 with the others at 1 give 1.32. Without the data
    // module, or with a type outside the table, the entry counts as 1.
    const double model = Calc.Environment().Settings().ModelCoefficient(Calc.Designer().ModelTip());
    double entry = 1;
    if (DMr && Record.F >= 0 && Record.F <= PriceSettings::MaxConstrType)
        entry = DMr->Pricing.ConstrTypePriceCoefs[std::size_t(Record.F)];
    return model * Record.ShapeMargin * Record.MarginCoef * entry;
}

} // namespace

// Adds up the constructions, whose table starts at 1. An area of 1.5, Qty 2 and a mounting rate of
// 200 over a base of 1000 give a factor of 0.6, which ProductMount turns back into 600. As in
// StartFactors, MountFactor includes dismantling.
void OfferMounting::MeasuredFactors(double m, double d, bool ByArea, bool Markup, double Base, int Qty)
{
    const CalcState &calc = FPanel.Calc();
    MountFactor = 0;
    DismountFactor = 0;
    for (int i = 1; i <= calc.ConstrCount; ++i) {
        const ConstrRecord &record = calc.ConstrTable[i];
        const double k = Markup ? ConstructionMarkup(calc, record) : 1;
        const double measure = ByArea ? record.Area : record.PerimeterM;
        MountFactor += measure * Qty * (m * MountMult + d * DismountMult) / Base * k;
        DismountFactor += measure * Qty * d * DismountMult / Base * k;
    }
}

// The rates apply per construction and piece, whatever the size, so a product of two constructions
// pays twice.
void OfferMounting::CountedFactors(double m, double d, double Base, int Qty)
{
    const CalcState &calc = FPanel.Calc();
    const double share =
        Item(calc.Environment().GlobalConfigDoc(), QStringLiteral("MontConfig/MontByCountK"))->AsFloat();
    MountFactor = 0;
    DismountFactor = 0;
    for (int i = 1; i <= calc.ConstrCount; ++i) {
        // MontByCountK sets how much of the markup counts: 0.5 of a markup of 1.4 gives 1.2, and 0
        // leaves the plain rate.
        const double k = share * (ConstructionMarkup(calc, calc.ConstrTable[i]) - 1) + 1;
        MountFactor += k * (m * MountMult + d * DismountMult) * Qty / Base;
        DismountFactor += k * d * DismountMult * Qty / Base;
    }
}

// Raises the product's mounting to its minimum by adding the difference to ExtraMount. What
// ExtraMount already holds does not count towards the minimum.
void OfferMounting::MinimumSums(int Qty)
{
    CalcState &calc = FPanel.Calc();
    CalcEnvironment &environment = calc.Environment();
    double minimum = environment.Settings().Float(MinimumSumSetting);
    const double own = Item(environment.UserConfigDoc(), QStringLiteral("UserMont/MinMontSum"))->AsFloat();
    // The user's minimum replaces the setting only when above 0, so an empty entry keeps the
    // setting.
    if (UserMontEnabled() && own > 0)
        minimum = own;
    const double scale = calc.LineModel.DrawScale();
    const CalcPanelState &state = FPanel.State();
    // A product of size 1 × 1, or with all three boxes set, is held to MinMontF per piece instead
    // of the ordinary minimum.
    const bool placeholder = (SameCoord(calc.XG * scale, 1) && SameCoord(calc.YG * scale, 1)) ||
                             (state.FBox1 && state.FBox2 && state.FBox3);
    const double charged = FProductBase * MountFactor;
    // No minimum is charged where the product has no mounting factor.
    if (MountFactor <= 0)
        return;
    if (placeholder) {
        const double perPiece = Item(environment.GlobalConfigDoc(), QStringLiteral("MontConfig/MinMontF"))->AsFloat();
        if (perPiece * Qty > charged)
            ExtraMount += perPiece * Qty - charged;
    } else if (charged < Qty * minimum) {
        // A minimum of 500 for 2 pieces with 700 charged adds 300.
        ExtraMount += Qty * minimum - charged;
    }
}
