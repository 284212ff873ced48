/*
 * Writes the offer lines that stand apart from the product itself: options, services, glazing
 * bars, materials, profiles, glass replacements and accessories. A charged line takes the same
 * path: a price and cost are found, a discount is chosen, the line goes to FDoc as XML and to
 * FTable as text, and its base price and cost leave FRestPrice and FRestCost. What is left there
 * belongs to the product, so a line that skips this step is charged inside the product. Discounted
 * amounts go to the totals and statistics in FResults. AccessoryLines also reads the remainder, so
 * the order of the line methods can affect its charges.
 */
#include "pricing/offer/kompred_run.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/offer/kompred_support.h"
#include "pricing/offer/offer_money.h"
#include "pricing/offer/offer_request_collector.h"
#include "pricing/offer/offer_results.h"
#include "pricing/offer/offer_text_table.h"
#include "pricing/pricing_panel.h"

#include <cmath>

namespace {

constexpr int OptionCount = 5;
// Settings are addressed as base plus n with n from 1 to OptionCount: names at 10001 to 10005,
// discount groups at 10006 to 10010. The ranges adjoin, so a sixth option would read its name from
// the first group's setting.
constexpr int OptionNameSettings = 10000;
constexpr int OptionGroupSettings = 10005;
constexpr int ServicesCategory = 6;
constexpr int HiddenProfilesSetting = 40;
constexpr int MaterialAccessory = 6;
constexpr int GlassReplacement = -1;
// A list row with this mat_type holds its quantity in millionths of the shown unit: a znach of
// 2500000 gives 2.5.
constexpr double SquareMetreUnit = 1000000;

QString Amount3(double Value)
{
    return FormatFloat(QStringLiteral("0.000"), Value);
}

QString Amount0(double Value)
{
    return FormatFloat(QStringLiteral("0"), Value);
}

// With this flag on, profile lines show a zero price. Their mounting is moved to
// FMount.ExtraMount, and their price stays in FRestPrice while their cost is still taken out.
bool HiddenProfilePrices(const CalcEnvironment &Environment)
{
    return Environment.Settings().Flag(HiddenProfilesSetting);
}

} // namespace

void KomPredRun::OptionLines()
{
    // An offer option's mounting box charges a piece (PerPiece) and a share
    // of the option's own price (Percent).
    const auto line = [this](const QString &Dsc, int Code, const QString &Requisite, double PerPiece, double Percent) {
        // The rows of an option are found by an exact match of vh, so the requisite text built by
        // the callers below must equal the one in the calculated list, blanks and case included.
        const RowsPrice price =
            PriceOfRows(FCalc.CalcSpisok, [&Requisite](const matlist &Row) { return Row.vh == Requisite; });
        const double R = SelectRedictByGroup(FPanel.CurRedicts, Code);
        // R is a percentage: a base price of 2000 with R = 10 gives PR = 1800.
        const double PR = (1 - R / 100) * price.Price;
        // The mounting is worked out from the price before the discount, so changing R does not
        // change PM.
        const double PM = FMount.OptionMount(PerPiece, Percent, price.Price, FQty);
        OfferLine offer;
        offer.Type = 4;
        offer.Name = OfferText("{опция}");
        offer.Dsc = Dsc;
        offer.Qty = QStringLiteral("*");
        offer.Cred = Code;
        offer.PB = price.Price;
        offer.R = R;
        offer.PR = PR;
        offer.PM = PM;
        FDoc.AddLine(offer);
        FTable.AddRow({offer.Name, Dsc, {}, {}, MoneyText(price.Price), NumberText(R), MoneyText(PR), MoneyText(PM),
                       MoneyText(PR + PM)});
        Count(1, PR, price.Cost, PM);
        // The remainder loses the undiscounted price, because FRestPrice is itself kept in base
        // prices; taking out PR would leave the discount in the product.
        FRestPrice -= price.Price;
        FRestCost -= price.Cost;
    };
    const CalcSettings &settings = FEnv.Settings();
    for (int n = 1; n <= OptionCount; ++n) {
        // OrderOptions counts from 0 while the settings and the requisite text count from 1. These
        // options carry no mounting, hence the two zeros.
        if (FPanel.State().OrderOptions[std::size_t(n - 1)])
            line(settings.Text(OptionNameSettings + n), settings.Integer(OptionGroupSettings + n),
                 QStringLiteral("Опция ") + QString::number(n), 0, 0);
    }
    const TXMLItem *options = FEnv.TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
    const QMap<int, bool> &boxes = FPanel.State().OfferOptions;
    for (int i = 0; i < options->Count(); ++i) {
        TXMLItem *option = options->SubItems(i);
        const int id = option->NamedItem(QStringLiteral("ID"))->AsInteger();
        // An ID without an entry in the map reads as false, so an option the panel has never
        // stored is left out.
        if (boxes.value(id))
            line(option->NamedItem(QStringLiteral("ZDESC"))->Text(),
                 option->NamedItem(QStringLiteral("Demont"))->AsInteger(), QStringLiteral("OC_") + QString::number(id),
                 option->NamedItem(QStringLiteral("MQTY"))->AsFloat(),
                 option->NamedItem(QStringLiteral("MPERCENT"))->AsFloat());
    }
}

void KomPredRun::ServicesLine()
{
    // The last two digits of redid carry the category: 6 and 306 match, 316 does not. A negative
    // redid gives a negative remainder and never matches.
    const auto services = [](const matlist &Row) { return Row.redid % 100 == ServicesCategory; };
    const MaterialList &rows = FCalc.FullSpisok;
    bool any = false;
    // Last is the index of the last row, not a count, so the bound is inclusive. The search stops
    // at the first hit.
    for (int i = 0; i <= rows.Last && !any; ++i)
        any = services(rows.Rows[std::size_t(i)]);
    // The test is for the presence of rows, not for a price, so services that cost nothing still
    // get their line.
    if (!any)
        return;
    const double P = PriceOfRows(rows, services).Price;
    OfferLine offer;
    offer.Type = 5;
    offer.Name = OfferText("{доп.услуги}");
    offer.Dsc = offer.Qty = QStringLiteral("*");
    offer.Cred = -3;
    // Services get no discount: the base and the discounted price are the same amount.
    offer.PB = offer.PR = P;
    FDoc.AddLine(offer);
    FTable.AddRow({offer.Name, QStringLiteral("*"), {}, {}, MoneyText(P), QStringLiteral("0"), MoneyText(P), MoneyText(0),
                   MoneyText(P)});
    // The services line counts its base price as its cost.
    Count(1, P, P, 0);
    FRestPrice -= P;
    FRestCost -= P;
}

void KomPredRun::GlazingBarLines()
{
    // Bars are gathered by name first, so that panes sharing a bar make one line with summed
    // length, price and cost. Inactive panes and bar lengths below 1 are ignored, and the summing
    // loop must keep the same condition.
    QStringList names;
    for (int i = 1; i <= FCalc.PaneCount; ++i) {
        const TPaneSize &pane = FCalc.CalcPanes[i];
        if (FCalc.LineModel.PaneActive(i) && pane.SLength >= 1 && !names.contains(pane.SprossName))
            names << pane.SprossName;
    }
    DataSet &bars = FEnv.t_inners();
    for (const QString &name : names) {
        double L = 0;
        double P = 0;
        double C = 0;
        for (int i = 1; i <= FCalc.PaneCount; ++i) {
            const TPaneSize &pane = FCalc.CalcPanes[i];
            if (FCalc.LineModel.PaneActive(i) && pane.SLength >= 1 && pane.SprossName == name) {
                L += pane.SLength;
                P += pane.SPrice;
                C += pane.SInPrice;
            }
        }
        if (L == 0 && P == 0 && C == 0)
            continue;
        // These defaults hold for a bar that is not found in the table: the general discount, code
        // -1, single length and no ID.
        double R = Rp();
        int cred = -1;
        double factor = 1;
        int barID = 0;
        if (bars.Locate(QStringLiteral("name"), name, LocateOption::CaseInsensitive)) {
            const double duplex = bars.FieldByName(QStringLiteral("DUPLEX"))->AsFloat();
            cred = int(std::nearbyint(duplex));
            factor = bars.FieldByName(QStringLiteral("DBL"))->AsFloat() + 1;
            // Only a negative DUPLEX names a discount group of its own; for zero or more the
            // general discount Rp() stays, though cred still takes the value.
            if (duplex < 0)
                R = SelectRedictByGroup(FPanel.CurRedicts, cred);
            barID = bars.FieldByName(QStringLiteral("ID"))->AsInteger();
        }
        // DBL multiplies the length alone: 2400 with DBL = 1 becomes 4800 and is shown as 4.8
        // after the division by 1000. P and C are sums of pane prices and must not be multiplied.
        L *= factor;
        const QString quantity = WithPieces(Amount3(L / 1000));
        FResults.MatTable.Add({name, quantity, L / 1000, P, OfferMatRecord::GlazingBar, barID});
        // The name is split at its first blank, so "A B C" prints as "A" and "B C"; a name without
        // a blank leaves the second cell empty.
        const int blank = name.indexOf(QLatin1Char(' '));
        const QString first = blank < 0 ? name : name.left(blank);
        const QString rest = blank < 0 ? QString() : name.mid(blank + 1);
        const double PR = (1 - R / 100) * P;
        FTable.AddRow({first, rest, QStringLiteral("AL"), quantity, MoneyText(P), NumberText(R), MoneyText(PR),
                       MoneyText(0), MoneyText(PR)});
        OfferLine offer;
        offer.Type = 6;
        offer.Name = first;
        offer.Dsc = rest;
        offer.Qty = quantity;
        offer.Cred = cred;
        offer.PB = P;
        offer.R = R;
        offer.PR = PR;
        FDoc.AddLine(offer);
        FRestPrice -= P;
        FRestCost -= C;
        Count(1, PR, C, 0);
    }
}

void KomPredRun::MaterialLines()
{
    // Marks where the material rows begin, so that the duplicate check below looks only at rows
    // added from here on and not at equal texts in earlier lines.
    FAccessoryStart = FTable.RowCount();
    DataSet &kompl = FEnv.curkompl();
    for (kompl.First(); !kompl.Eof(); kompl.Next()) {
        const OfferAccessory a = OfferAccessory::FromRecord(kompl);
        if (a.TIP != MaterialAccessory)
            continue;
        const QString combined = AddStrValue(a.MAT, a.UPRMS, QStringLiteral(" // "));
        // Column 1 is the second cell, where the combined text is written. PriceOfRows already
        // sums every row of that material, so a second record with the same text would charge it
        // twice.
        if (FTable.Column(1).mid(FAccessoryStart).contains(combined))
            continue;
        const auto ofMaterial = [&combined](const matlist &Row) { return Row.vh == combined; };
        const RowsPrice price = PriceOfRows(FCalc.CalcSpisok, ofMaterial);
        double amount = 0;
        const MaterialList &rows = FCalc.CalcSpisok;
        for (int i = 0; i <= rows.Last; ++i) {
            const matlist &row = rows.Rows[std::size_t(i)];
            // Only rows in the square unit add to the amount. A material measured otherwise keeps
            // an amount of 0 but is still priced.
            if (ofMaterial(row) && row.mat_type == SquareMetreUnit)
                amount += row.znach / row.mat_type;
        }
        // Leaving here comes before any subtraction, so the price of a material whose name starts
        // with an underscore remains in the product.
        if ((price.Price == 0 && price.Cost == 0) || a.MAT.startsWith(QLatin1Char('_')))
            continue;
        // The text shows the amount per piece: 6 in total for FQty = 2 prints as 3 with "*2"
        // behind it. MatTable below receives the whole 6.
        QString quantity = Amount3(amount / FQty);
        if (FQty >= 2)
            quantity += QLatin1Char('*') + QString::number(FQty);
        FResults.MatTable.Add({combined, quantity, amount, price.Price, OfferMatRecord::Material, a.KID});
        double R = 0;
        int cred = -3;
        // A material is discounted only through a negative DEMONT, which names its group;
        // otherwise R stays 0 and the code is -3, as for the services line.
        if (a.DEMONT < 0) {
            cred = int(std::nearbyint(a.DEMONT));
            R = SelectRedictByGroup(FPanel.CurRedicts, cred);
        }
        const double PR = (1 - R / 100) * price.Price;
        FTable.AddRow({a.NAME, combined, QStringLiteral(" - "), quantity, MoneyText(price.Price), NumberText(R),
                       MoneyText(PR), MoneyText(0), MoneyText(PR)});
        OfferLine offer;
        offer.Type = 7;
        offer.Name = a.NAME;
        offer.Dsc = combined;
        offer.Qty = quantity;
        offer.Cred = cred;
        offer.PB = price.Price;
        offer.R = R;
        offer.PR = PR;
        FDoc.AddLine(offer);
        FRestPrice -= price.Price;
        FRestCost -= price.Cost;
        Count(1, PR, price.Cost, 0);
    }
}

void KomPredRun::ClassicProfileLines()
{
    // Extenders come first, then the special profiles. Records and slots are taken by reference
    // because ProfileSlot writes the price and mounting back into the model.
    for (const bool extenders : {true, false}) {
        std::vector<SegmentProfileRecord> &records = extenders ? ModelFile().AProfile : ModelFile().SProfile;
        for (SegmentProfileRecord &record : records) {
            if (!record.Set)
                continue;
            for (SegmentProfileSlot &slot : record.Slots) {
                if (!slot.ARTICUL.isEmpty())
                    ProfileSlot(slot, extenders);
            }
        }
    }
}

void KomPredRun::ProfileSlot(SegmentProfileSlot &Slot, bool Extender)
{
    // A negative RGroup selects its own discount group; zero or more falls back to the general
    // discount.
    const double R = Slot.RGroup < 0 ? SelectRedictByGroup(FPanel.CurRedicts, Slot.RGroup) : Rp();
    const double s17 = FMount.SpecialsFactor();
    double P = 0;
    double C = 0;
    FPanel.GetPricesOfID(Slot.IDS, P, C);
    // The prices found are treated as sums over all the pieces: they are brought down to one piece
    // here and multiplied by FQty again where an amount is needed. FQty must therefore not be
    // zero.
    P /= FQty;
    C /= FQty;
    if (HiddenProfilePrices(FEnv)) {
        // The mounting must be collected before P is cleared on the next line, otherwise it would
        // come out as zero.
        FMount.ExtraMount += FQty * P * FMount.MountFactor * s17;
        P = 0;
    }
    Slot.PRICE = FQty * P;
    FRestPrice -= FQty * P;
    FRestCost -= FQty * C;
    const double PB = FQty * P;
    const double PR = (1 - R / 100) * PB;
    const double PM = PB * FMount.MountFactor * s17;
    const double PDM = PB * FMount.DismountFactor * s17;
    Slot.PRICEM = PM;

    OfferLine offer;
    offer.Type = Extender ? 2 : 3;
    offer.W = Slot.W;
    offer.Name = Extender ? OfferText("{расширитель}") : OfferText("{спец.профиль}");
    offer.Dsc = Slot.DSC.isEmpty() ? NumberText(Slot.W) : Slot.DSC;
    // An extender's length is shown divided by 1000 with three decimals, another profile's as a
    // whole number: 1500 reads as 1.5 or as 1500.
    offer.Qty = Extender ? WithPieces(Amount3(Slot.L / 1000)) : WithPieces(Amount0(Slot.L));
    offer.Count = 1;
    if (!Extender)
        offer.Cred = Slot.RGroup < 0 ? Slot.RGroup : -1;
    offer.PB = PB;
    offer.R = R;
    offer.PR = PR;
    offer.PM = PM;
    offer.PDM = PDM;
    FDoc.AddLine(offer);
    FTable.AddRow({offer.Name, offer.Dsc, Extender ? QStringLiteral("ПВХ/сталь") : QStringLiteral(" "), offer.Qty,
                   MoneyText(PB), NumberText(R), MoneyText(PR), MoneyText(PM), MoneySumText(PM, PR)});
    // PM and PR are rounded separately and then added, so the total is the sum of rounded amounts,
    // which can differ from rounding the sum once.
    FResults.PositionTotal += PieceMoney(PM) + PieceMoney(PR);
    FResults.MountTotal += PieceMoney(PM);
    FResults.DismountTotal += PieceMoney(PDM);
    // Columns 2, 3 and 4 of the statistics take the discounted price, the cost and the mounting;
    // classic profiles are always counted in row 1.
    FResults.AddStats(1, 2, PR);
    FResults.AddStats(1, 3, FQty * C);
    FResults.AddStats(1, 4, PM);
    // The collector is optional; without one the offer is made in the same way and nothing is
    // gathered.
    if (OfferRequestCollector *collector = RequestCollector())
        collector->AddProfileSlot(Slot, Extender, FQty);
}

void KomPredRun::GraphicProfileLines()
{
    TXMLItem *profiles = FCalc.CalcXML.Root()->NamedItem(QStringLiteral("SProfiles"));
    const double s17 = FMount.SpecialsFactor();
    for (int i = 0; i < profiles->Count(); ++i) {
        TXMLItem *profile = profiles->SubItems(i);
        if (profile->NamedItem(QStringLiteral("FromKompl"))->AsBoolean())
            continue;
        const int group = profile->NamedItem(QStringLiteral("RGroup"))->AsInteger();
        const double R = group < 0 ? SelectRedictByGroup(FPanel.CurRedicts, group) : Rp();
        double P = 0;
        double C = 0;
        FPanel.GetPricesOfID(profile->NamedItem(QStringLiteral("IDS"))->Text(), P, C);
        P /= FQty;
        C /= FQty;
        if (HiddenProfilePrices(FEnv)) {
            FMount.ExtraMount += FQty * P * FMount.MountRate * FMount.MountMult * s17;
            P = 0;
        }
        // The price is written back into the calculation's own XML, so this method changes CalcXML
        // as well as the offer. It is stored before rounding, unlike PRICEM below.
        profile->NamedItem(QStringLiteral("PRICE"))->SetAsFloat(FQty * P);
        FRestPrice -= FQty * P;
        FRestCost -= FQty * C;
        // Rounding starts at the base price, and the discount and mounting are derived from the
        // rounded PB. The totals below can then add these amounts without rounding them again.
        const double PB = PieceMoney(FQty * P);
        const double PR = PieceMoney((1 - R / 100) * PB);
        const double M = PieceMoney(PB * FMount.MountRate * FMount.MountMult * s17);
        const double Dm = PieceMoney(PB * FMount.DismountRate * FMount.DismountMult * s17);
        profile->NamedItem(QStringLiteral("PRICEM"))->SetAsFloat(M + Dm);
        const QString name = profile->NamedItem(QStringLiteral("OName"))->Text();
        OfferLine offer;
        offer.Type = 3;
        offer.W = profile->NamedItem(QStringLiteral("WW"))->AsFloat();
        offer.Name = OfferText("{доп.профиль}");
        offer.Dsc = name;
        offer.Qty = WithPieces(Amount0(profile->NamedItem(QStringLiteral("L"))->AsFloat()));
        offer.Count = 1;
        offer.PB = PB;
        offer.R = R;
        offer.PR = PR;
        // PM holds mounting and dismounting together here, and PDM repeats the dismounting share,
        // so adding the two would count it twice.
        offer.PM = M + Dm;
        offer.PDM = Dm;
        FDoc.AddLine(offer);
        FTable.AddRow({offer.Name, name, QStringLiteral(" "), offer.Qty, MoneyText(PB), NumberText(R), MoneyText(PR),
                       MoneyText(M + Dm), MoneyText(M + Dm + PR)});
        FResults.PositionTotal += M + Dm + PR;
        FResults.MountTotal += M;
        FResults.DismountTotal += Dm;
        const int row = ReportRow(name);
        FResults.AddStats(row, 2, PR);
        FResults.AddStats(row, 3, FQty * C);
        FResults.AddStats(row, 4, M + Dm);
    }
}

// Only announces the replacement: the amounts are printed as zeros, and neither the remainder nor
// the totals are touched.
void KomPredRun::GlassReplacementLines()
{
    DataSet &kompl = FEnv.curkompl();
    for (kompl.First(); !kompl.Eof(); kompl.Next()) {
        const OfferAccessory a = OfferAccessory::FromRecord(kompl);
        if (a.TIP != GlassReplacement)
            continue;
        OfferLine offer;
        offer.Type = OfferLine::GlassReplacement;
        offer.Name = OfferText("{замена стеклопакета}");
        // Blanks inside ZDESC become underscores, which keeps it a single word between the
        // material and UDSC. The copy is needed because replace() changes the string it is called
        // on.
        offer.Dsc = a.MAT + QLatin1Char(' ') + QString(a.ZDESC).replace(QLatin1Char(' '), QLatin1Char('_')) +
                    QLatin1Char(' ') + OfferField(kompl, "UDSC");
        offer.Qty = QStringLiteral("№ ") + NumberText(a.PAR1);
        offer.Cred = -3;
        FDoc.AddLine(offer);
        const QString zero = QStringLiteral("0");
        FTable.AddRow({offer.Name, offer.Dsc, {}, offer.Qty, zero, zero, zero, zero, zero});
    }
}

void KomPredRun::AccessoryLines()
{
    DataSet &kompl = FEnv.curkompl();
    for (kompl.First(); !kompl.Eof(); kompl.Next()) {
        const OfferAccessory a = OfferAccessory::FromRecord(kompl);
        // A TIP below 1 is not an accessory to charge; this also leaves out the glass
        // replacements, whose TIP is -1.
        if (a.ZDESC.isEmpty() || a.TIP < 1)
            continue;
        // The charge is given the remainder as it stands now, already reduced by earlier lines and
        // by the accessories before this one. The order of records, and the subtraction further
        // down, are thus part of its input.
        const AccessoryCharge line = FMount.Accessory(a, FQty, FRestPrice);
        // P is per piece and is multiplied by FQty, while PR and PM() are used as they come,
        // already for the whole line.
        FTable.AddRow({line.Name, line.Description, line.Material, line.Quantity, MoneyText(FQty * line.P),
                       NumberText(line.R), MoneyText(line.PR), MoneyText(line.PM()), MoneySumText(line.PM(), line.PR)});
        OfferLine offer;
        offer.Type = line.LineType;
        if (line.LineType == 3)
            offer.W = line.W;
        offer.Name = line.Name;
        offer.Dsc = line.Description;
        offer.Qty = line.Quantity;
        offer.Count = int(std::lround(a.COL));
        offer.Cred = line.Code;
        offer.PB = FQty * line.P;
        offer.R = line.R;
        offer.PR = line.PR;
        offer.PM = line.PM();
        offer.PDM = 0;
        offer.Accessory = OfferLineAccessory{a.UP5, a.KID, a.NO, a.TIP};
        FDoc.AddLine(offer);
        FRestPrice -= FQty * line.P;
        FRestCost -= FQty * line.C;
        FResults.PositionTotal += PieceMoney(line.PR) + PieceMoney(line.DismountPart) + PieceMoney(line.MountPart);
        FResults.MountTotal += PieceMoney(line.DismountPart) + PieceMoney(line.MountPart);

        const int row = ReportRow(a.NAME);
        // Row 1 is what ReportRow returns when nothing matches, so piece counts and averages are
        // not kept for it.
        if (row != 1) {
            const double pieces = a.COL * FQty;
            for (OfferStatsTable *table : {&FResults.OfferStats, &FResults.OfferStatsTotal}) {
                const double count = table->At(row, 1);
                if (count + pieces != 0)
                    table->At(row, 11) = (table->At(row, 11) * count + a.PAR1 * pieces) / (count + pieces);
                table->At(row, 1) = count + pieces;
                // The first nonzero PAR2 stays; later accessories of the same row do not replace
                // it.
                if (table->At(row, 12) == 0)
                    table->At(row, 12) = a.PAR2;
            }
        }
        FResults.AddStats(row, 2, line.PR);
        FResults.AddStats(row, 3, a.PInPrice);
        FResults.AddStats(row, 4, line.PM());
        FResults.AddStats(row, 5, line.Evaluated);
        if (OfferRequestCollector *collector = RequestCollector())
            collector->AddAccessory(kompl, FQty);
    }
}

// Finds the statistics row by the beginning of the name. Positions are tried from 1 upwards and
// the first hit wins, so a short prefix in an early position hides a longer one in a later
// position. The comma-separated prefixes are compared without trimming, so a blank after a comma
// belongs to the prefix.
int KomPredRun::ReportRow(const QString &Name) const
{
    for (int k = 1; k <= ReportPositionCount; ++k) {
        const QStringList prefixes = FEnv.Settings().ReportPosition(k).Ident.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &prefix : prefixes) {
            if (Name.startsWith(prefix, Qt::CaseInsensitive))
                return k;
        }
    }
    return 1;
}
