/*
 * Builds the commercial offer of one calculated position: it recalculates and prices the panel's
 * construction, then writes each line to a text table and an offer document side by side.
 * KomPredRun::Execute fixes the order. The material sum starts as a remainder, priced lines take
 * their share out of it, and the product row, opened early, is filled last with what is left.
 * Position, mounting and dismounting totals gather in the panel's results, pass through a
 * configurable formula and are then written to both outputs. The quantity is set during pricing,
 * and every later step relies on it being at least 1.
 */
#include "pricing/offer/kompred_run.h"

#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/matlist.h"
#include "data/settings/access_passwords.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/size_range.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/segment_geometry.h"
#include "model/line_model/constr_areas.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/offer/offer_money.h"
#include "pricing/offer/offer_request_collector.h"
#include "pricing/offer/offer_results.h"
#include "pricing/offer/offer_text_table.h"
#include "pricing/offer/price_info_caption.h"
#include "pricing/offer/kompred_support.h"
#include "pricing/pricing_panel.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

constexpr int NegativeDiscountOperation = 4;
constexpr int MassSuffixSetting = 38;
// Base of a run of settings: ColourRow adds side 0, 1 or 2 to it and so reads 711, 712 or 713.
// Side 3 is MassSide and reads setting 38 instead.
constexpr int SideSuffixSettings = 711;
constexpr int LaminationCategory = 2;
constexpr int MountingCategory = 3;
constexpr int MassSide = 3;

int FieldInteger(const DataSet &Set, const QString &Name)
{
    // A set without the field gives 0 here instead of an error, so callers cannot tell a missing
    // field from a stored zero.
    const Field *field = Set.FindField(Name);
    return field ? field->AsInteger() : 0;
}

} // namespace

// The run keeps references into the panel, so the panel must outlive it. Results, table and
// document belong to Panel.Offer and stay available after the run is destroyed.
KomPredRun::KomPredRun(PricingPanel &Panel)
    : FPanel(Panel)
    , FCalc(Panel.Calc())
    , FEnv(Panel.Calc().Environment())
    , FResults(Panel.Offer)
    , FTable(Panel.Offer.TextTable)
    , FDoc(Panel.Offer.ConstrOfferDoc)
    , FMount(Panel)
{
}

// Rp, Rm and Rl are percentages read from the panel at each call: 10 makes the factor 1 - 10 / 100
// = 0.9, and a negative value raises the price. Execute corrects the redicts before the first of
// these reads.
double KomPredRun::Rp() const
{
    return FPanel.CurRedicts[1];
}

double KomPredRun::Rm() const
{
    return FPanel.CurRedicts[2];
}

double KomPredRun::Rl() const
{
    return FPanel.CurRedicts[4];
}

QString KomPredRun::WithPieces(const QString &Quantity) const
{
    // With FQty 3 a quantity of "2" becomes "2*3"; for a single piece the text stays as it is.
    return FQty == 1 ? Quantity : Quantity + QLatin1Char('*') + QString::number(FQty);
}

double KomPredRun::PieceMoney(double Amount) const
{
    return RoundMoneyPerPiece(Amount, FQty);
}

// Statistics receive the amounts as given, while the totals receive them rounded by piece count.
// PR and PM are rounded separately before they are added, so a total can differ slightly from the
// sum of the statistics. The cost enters no total.
void KomPredRun::Count(int Row, double PR, double Cost, double PM)
{
    FResults.AddStats(Row, 2, PR);
    FResults.AddStats(Row, 3, Cost);
    FResults.AddStats(Row, 4, PM);
    FResults.PositionTotal += PieceMoney(PR) + PieceMoney(PM);
    FResults.MountTotal += PieceMoney(PM);
}

void KomPredRun::Execute()
{
    FPanel.CorrectRedicts();
    FPanel.CorrectMVls();
    FMount.ReadRates();
    CheckNegativeDiscounts();
    StartDocument();
    FMount.ReadFlags();
    CalculateAndPrice();
    FDoc.SetThermal(FCalc.ConstrRNPK, FCalc.ConstrKGlass);
    CalcConstrAreas(FCalc.LineModel, AreaInputs(FPanel));
    CountConstruction();
    WriteRemarks();
    CountPanes();
    // The remainder starts as the whole material sum. ColourRow subtracts its base price from it,
    // and ProductRow charges what is left, so an amount shown on its own line is not charged
    // twice.
    FRestPrice = PieceMoney(FCalc.MatPriceSum);
    FRestCost = PieceMoney(FCalc.MatCostSum);
    ConstructionRow();
    FMount.StartFactors();
    const QString heading = FMount.Heading();
    FTable.AddRow({OfferText("{комплект}"), OfferText("{измерение}"), OfferText("{материал}"), OfferText("{кол-во}"),
                   OfferText("{Цена}"), OfferText("{скидка}"), OfferText("{цена}"), heading, OfferText("{итого}")});
    FDoc.SetMountHeading(heading);
    GlazingRow();
    ColourRow();
    BeadRow();
    ProductLine();
    OptionLines();
    ServicesLine();
    GlazingBarLines();
    MaterialLines();
    if (FCalc.Designer().ModelTip() != 7)
        ClassicProfileLines();
    else
        GraphicProfileLines();
    GlassReplacementLines();
    AccessoryLines();
    FTable.AddClosingRows(FPanel.State().OfferDSC, FCalc.MatWeightSum);
    FDoc.SetWeight(FCalc.MatWeightSum);
    // Has to follow the lines above, because it prices the remainder they leave, and has to
    // precede FinalFormula, which needs the complete position total.
    ProductRow();
    FinalFormula();
    // Tested after the formula, so a negative result is caught whether discounts or the formula
    // produced it. The exception ends the run before any total reaches the table or the document.
    if (FResults.PositionTotal < 0)
        throw Exception(QStringLiteral("{Цена позиции не может быть отрицательной}: %s"),
                        {MoneyText(FResults.PositionTotal)});
    FTable.SetTotal(FResults.PositionTotal);
    FDoc.SetTotals(FResults.PositionTotal, FResults.MountTotal, FResults.DismountTotal);
    // Only a price that was not valid before the PrizeCC action changes the caption. The new total
    // is put in front of the existing text, so doing this for a valid price too would pile up
    // amounts.
    if (!FPriceWasValid) {
        CalcPanelState &state = FPanel.State();
        state.PriceInfo = MoneyText(FResults.PositionTotal) + QLatin1Char(' ') + state.PriceInfo;
        FPanel.LabelPriceInfo.SetCaption(PriceInfoCaption(state.PriceInfo, true));
    }
    MountingMaterialRow();
    Trailer();
    if (OfferRequestCollector *collector = RequestCollector())
        collector->AddMaterialRows(FCalc.CalcSpisok, FQty);
    ProductStats();
    CheckLines();
}

// Model type 7 takes its area from the calculation itself, every other type from the line model's
// figures. RegionCount makes the same choice, so the two statistics describe the same source.
double KomPredRun::ConstructionArea() const
{
    return FCalc.Designer().ModelTip() == 7 ? FCalc.TotalArea : FCalc.LineModel.Figures().TotalArea;
}

int KomPredRun::RegionCount() const
{
    return FCalc.Designer().ModelTip() == 7 ? FCalc.PaneCount : FCalc.LineModel.CContur();
}

// A negative discount is a markup: it needs the markup password, except in a
// silent batch recalculation of stored orders, which keeps what they hold.
void KomPredRun::CheckNegativeDiscounts()
{
    const RecalcSession &session = Recalc();
    if (session.SilentRecalc && session.BatchLoad)
        return;
    // The first negative discount found asks for the password, and one accepted password covers
    // all ten values. Zero is not negative and passes without a question; a refused password ends
    // the run before the offer is cleared.
    for (const int n : {1, 2, 3, 4, 5, 0, 6, 7, 8, 9}) {
        if (TypedOfferNumber(FPanel.State().RR[std::size_t(n)]) >= 0)
            continue;
        if (!CheckAccessPassword(NegativeDiscountOperation, QString(), QString()))
            throw Exception(QStringLiteral("{Расчет с отрицательными скидками требует пароль}!"));
        return;
    }
}

void KomPredRun::StartDocument()
{
    FResults.Clear();
    OfferHeader header;
    header.Date = QDate::currentDate();
    const ProgramMarks program = ModelFile().Program();
    // Takes the part after the last dot: "3.2.145" gives 145. A part that is not a number gives 0.
    header.BuildVer = program.ProgramVer.section(QLatin1Char('.'), -1).toInt();
    header.UpdateVer = program.UpdateVer;
    header.OID = FieldInteger(FEnv.offers(), QStringLiteral("ID"));
    header.CID = FieldInteger(FEnv.constructions(), QStringLiteral("ID"));
    header.REGION_ID = FieldInteger(FEnv.Regions(), QStringLiteral("ID"));
    FDoc.Start(header);
}

void KomPredRun::CalculateAndPrice()
{
    FPanel.Action(QStringLiteral("Apply")).Execute();
    // Has to be read between the two actions: after Apply, so that it describes the fresh
    // calculation, and before PrizeCC prices it. Execute uses it later to decide about the price
    // caption.
    FPriceWasValid = FCalc.PriceValid;
    Form4().FormActivate();
    FPanel.Action(QStringLiteral("PrizeCC")).Execute();
    // A quantity of 0 is raised to 1, since the mounting row later divides by FQty and the line
    // quantities are multiplied by it.
    FQty = std::max(FCalc.ProductQty, 1);
}

void KomPredRun::CountConstruction()
{
    FResults.AddStats(1, 1, FQty * FCalc.ConstrCount);
    FResults.AddStats(1, 6, FQty * ConstructionArea());
    FResults.AddStats(1, 17, FQty * RegionCount());
    QStringList codes;
    QStringList extended;
    const int kind = FieldInteger(FEnv.constrtypes(), QStringLiteral("FT"));
    // Constructions are numbered from 1, and both code lists get one entry for each in the same
    // order, so entry i - 1 of either list belongs to construction i.
    for (int i = 1; i <= FCalc.ConstrCount; ++i) {
        QString code;
        GetConstrCode(i, kind, code);
        codes << code;
        GetConstrCodeEx(i, kind, code);
        extended << code;
    }
    FDoc.SetConstrCodes(codes, extended);
}

void KomPredRun::WriteRemarks()
{
    const MaterialList &rows = FCalc.CalcSpisok;
    // Last is the index of the final row, not a count, so the bound is inclusive; with -1 the list
    // is empty and the loop does not run.
    for (int i = 0; i <= rows.Last; ++i) {
        const matlist &row = rows.Rows[std::size_t(i)];
        if (!row.offerrem.isEmpty() && row.qty * row.znach > 0)
            FDoc.AddRemark(row.offerrem, row.params, row.id);
    }
    FDoc.GroupRemarks();
}

void KomPredRun::CountPanes()
{
    for (int i = 1; i <= FCalc.PaneCount; ++i) {
        const TPaneSize &pane = FCalc.CalcPanes[i];
        if (!FCalc.LineModel.PaneActive(i) || pane.PaneType == 0)
            continue;
        // A pane of 1000 by 1500 with FQty 2 adds 1000 * 1500 * 2 / 1000000 = 3 to the area.
        // Filled panels go to columns 14 and 15, other panes to 11 and 12.
        const double area = pane.w * pane.h * FQty / 1000000;
        const bool panel = IsFilledPanel(pane);
        FResults.AddStats(1, panel ? 14 : 11, FQty);
        FResults.AddStats(1, panel ? 15 : 12, area);
    }
}

void KomPredRun::ConstructionRow()
{
    const CalcPanelState &state = FPanel.State();
    DataSet &types = FEnv.constrtypes();
    // Moves the shared set to the panel's type. The fields read below, and the size-hiding flag
    // KomPredExecute reads after the run, depend on this row staying current.
    types.Locate(QStringLiteral("NAME"), state.ConstrTypeName, LocateOption::CaseInsensitive);
    OfferConstruction construction;
    QString trim;
    if ((state.TrimInnerLaminated && FieldInteger(types, QStringLiteral("SDC")) == 1) ||
        (state.TrimOuterLaminated && FieldInteger(types, QStringLiteral("SDCN")) == 1)) {
        DataSet &decors = FEnv.FDecors();
        if (decors.Locate(QStringLiteral("name"), state.DecorName)) {
            const QString dsc = OfferField(decors, "DSC");
            // The decor is recorded as soon as its row is found, but the text in brackets is added
            // only when it has a description.
            construction.Decor = OfferConstruction::Trim{OfferField(decors, "name"), dsc};
            if (!dsc.isEmpty())
                trim = QStringLiteral(" (") + dsc + QLatin1Char(')');
        }
    }
    QString seal;
    // The seal is named only when the panel offers a choice of at least two; a single entry adds
    // nothing to the line.
    if (FPanel.ComboBoxUTypes.Items().size() >= 2) {
        DataSet &seals = FEnv.Utypes();
        if (seals.Locate(QStringLiteral("name"), state.SealName)) {
            const QString zdsc = OfferField(seals, "zdsc");
            if (!zdsc.isEmpty())
                seal = QLatin1Char(' ') + zdsc;
        }
    }
    QString fictitious;
    // The three flags are written as digits in box order: boxes 1 and 3 set give "101". With none
    // set the whole passage is left out.
    if (state.FBox1 || state.FBox2 || state.FBox3)
        fictitious = OfferText(" | {Фиктивные элементы}: ") + QString::number(int(state.FBox1)) +
                     QString::number(int(state.FBox2)) + QString::number(int(state.FBox3));
    fictitious += ImpostAlignmentText();
    const QString system = OfferField(FEnv.profsys(), "PROFNAME") + seal + QStringLiteral(" | ");
    QString line;
    // A type with HF set gets a line without fittings, and FurnType then stays empty in the
    // document. Otherwise the trim text follows the fittings instead of the type name.
    if (FieldInteger(types, QStringLiteral("HF")) != 0) {
        line = system + state.ConstrTypeName + trim + fictitious;
    } else {
        const QString fittings = OfferField(FEnv.furn(), "FURN");
        line = system + fittings + trim + QStringLiteral(" | ") + state.ConstrTypeName + fictitious;
        construction.FurnType = fittings + trim;
    }
    construction.ConstrType = line;
    FTable.AddRow({OfferText("{Конструкция}"), line});
    FDoc.SetConstruction(construction);
}

void KomPredRun::GlazingRow()
{
    const QString description = GetPaneDSC();
    // Starts from all panes and takes away those that are not glass. With FQty 2 and five panes,
    // one inactive and one a filled panel, the count is 10 - 2 - 2 = 6 and the text becomes
    // "6+2p".
    int count = FQty * FCalc.PaneCount;
    int panels = 0;
    for (int i = 1; i <= FCalc.PaneCount; ++i) {
        const TPaneSize &pane = FCalc.CalcPanes[i];
        const bool active = FCalc.LineModel.PaneActive(i);
        if (!active) {
            count -= FQty;
            continue;
        }
        if (IsFilledPanel(pane) || pane.PaneType == 0) {
            count -= FQty;
            if (IsFilledPanel(pane))
                ++panels;
        }
    }
    QString text = QString::number(count);
    if (panels > 0)
        text += QLatin1Char('+') + QString::number(FQty * panels) + QLatin1Char('p');
    const QString none = QStringLiteral("-");
    FTable.AddRow({OfferText("{остекление}"), description, none, text, none, none, none, none, none});
    // A lone dash stands for no description, so it gives an empty list of names instead of one
    // pane called "-".
    const QStringList names = description == none ? QStringList() : description.split(QStringLiteral(" / "));
    FDoc.SetPanes(description, names, text);
}

void KomPredRun::ColourRow()
{
    QString text = FPanel.LamTypesCBX.Text();
    // Index 0 and no selection leave the text bare; a side suffix is added only from the second
    // entry on.
    if (FPanel.LamTypesCBX.ItemIndex() >= 1) {
        const CalcSettings &settings = FEnv.Settings();
        const int side = FPanel.GetSideIndex(FPanel.LamTypesType.Text());
        if (side >= 0 && side < MassSide)
            text += QLatin1Char(' ') + settings.Text(SideSuffixSettings + side);
        else if (side == MassSide)
            text += TranslateText(settings.Text(MassSuffixSetting));
    }
    // Only the last two digits of redid select the category, so rows with 2 and with 102 both
    // count as lamination.
    const double P = PriceOfRows(FCalc.FullSpisok, [](const matlist &Row) {
                         return Row.redid % 100 == LaminationCategory;
                     }).Price;
    const double PM = FMount.ColourMount(P);
    // With P 200 and a discount of 10 the line shows 180 plus mounting. The remainder still drops
    // by the full 200, because the material sum holds the price before discount.
    const double PR = (1 - Rl() / 100) * P;
    FDoc.SetColour(text, P, Rl(), PR, PM);
    FTable.AddRow({OfferText("{цвет}"), text, QString(), QString(), MoneyText(P), NumberText(Rl()), MoneyText(PR),
                   MoneyText(PM), MoneyText(PR + PM)});
    // The colour line counts its base price as its cost.
    Count(1, PR, P, PM);
    FRestPrice -= P;
    FRestCost -= P;
}

void KomPredRun::BeadRow()
{
    FPanel.GetShtapDscName();
    const QString main = FPanel.State().ProfSysName;
    const QString line = main + QStringLiteral(" / ") + BeadDescription();
    FTable.AddRow({OfferText("{штапик}"), line, {}, {}, {}, {}, {}, {}, QStringLiteral("-")});
    FDoc.SetProfiles(BeadDescription(), line, main, FCalc.KomPredProfiles.Root());
}

void KomPredRun::ProductLine()
{
    const QString size = FCalc.SizeCaption.isEmpty() ? OfferText("{непр.}") : FCalc.SizeCaption;
    FDoc.OpenProductLine(size, QString::number(FQty));
    // Only the first six cells are known here. The row's index is kept so that ProductRow can fill
    // the price, the discounted price, mounting and the sum once the remainder is final.
    FProductRow = FTable.AddRow({OfferText("{изделие}"), size, OfferText("{ПВХ/сталь}"), QString::number(FQty), {},
                                 NumberText(Rp())});
    if (OfferRequestCollector *collector = RequestCollector())
        collector->AddProduct(FCalc.Designer().ModelTip(), size, FQty);
}

void KomPredRun::ProductRow()
{
    // The first kit entry named FIX, in any letter case, replaces the remainder with a fixed price
    // held in hundredths: COL 12500 gives 125. The cost remainder is not touched, so the cost
    // statistic still reflects the materials.
    for (int i = 0; i < FEnv.curkompl().RecordCount(); ++i) {
        if (KomplValue(FEnv.curkompl(), i, "name").toString().toUpper() == QStringLiteral("FIX")) {
            FRestPrice = KomplValue(FEnv.curkompl(), i, "COL").toDouble() / 100;
            break;
        }
    }
    // Lines can take more than the material sum holds; the product is then priced at 0, not below.
    FRestPrice = std::max(FRestPrice, 0.0);
    FTable.SetCell(4, FProductRow, MoneyText(FRestPrice));
    const double PRp = (1 - Rp() / 100) * FRestPrice;
    FMount.ProductCharges(FRestPrice, FQty);
    const double PM = FMount.ProductMount();
    const double PDM = FMount.ProductDismount();
    FTable.SetCell(6, FProductRow, MoneyText(PRp));
    FTable.SetCell(7, FProductRow, MoneyText(PM));
    FTable.SetCell(8, FProductRow, MoneySumText(PRp, PM));
    FDoc.SetProductPrices({FRestPrice, Rp(), PRp, PM, PDM});
    // Mounting is part of the position total and is also summed separately. Dismounting goes only
    // to its own total and does not raise the position price.
    FResults.PositionTotal += PieceMoney(PM) + PieceMoney(PRp);
    FResults.MountTotal += PieceMoney(PM);
    FResults.DismountTotal += PieceMoney(PDM);
    FResults.AddStats(1, 2, PRp);
    FResults.AddStats(1, 4, PM);
    FResults.AddStats(1, 3, FRestCost);
}

void KomPredRun::FinalFormula()
{
    TXMLItem *item = FEnv.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ConstrPricePostFormula"));
    // An empty setting means "[P]", which leaves the total as it is. The upper case lets "[p]" and
    // "[q]" match as well. With "[P]*2" and a total of 500 the position becomes 1000; the mounting
    // total is not changed by the formula.
    const QString formula = (item->Text().isEmpty() ? QStringLiteral("[P]") : item->Text()).toUpper();
    try {
        const QString text = QString(formula)
                                 .replace(QStringLiteral("[P]"), NumberText(FResults.PositionTotal))
                                 .replace(QStringLiteral("[Q]"), QString::number(FPanel.SpinEditQty.Value()));
        FResults.PositionTotal = EvaluateExpression(text);
    } catch (const Exception &error) {
        const QString message = TranslateText(QStringLiteral("{Произошла ошибка при окончательной обработке стоимости позиции}!")) +
                                QStringLiteral("\n\n") + TranslateText(QStringLiteral("{Формула}: ")) + formula +
                                QStringLiteral("\n\n") + TranslateText(QStringLiteral("{Ошибка}: ")) + error.Message();
        // The assignment above did not happen, so the total keeps its value from before the
        // formula and the run goes on. The message is kept in the results as well as shown.
        FResults.FinalFormula = {true, message};
        MessageDlg(message, TMsgDlgType::mtError, mbOK);
    }
}

void KomPredRun::MountingMaterialRow()
{
    if (Flags().AutomationStarted || !DMr || DMr->MountingGoodsID == 0)
        return;
    const int goods = DMr->MountingGoodsID;
    for (MaterialList *list : {&FCalc.CalcSpisok, &FCalc.FullSpisok}) {
        // A list already ending with the mounting goods keeps that row for reuse, so repeated runs
        // do not add another one.
        if (list->Last < 0 || list->Rows[std::size_t(list->Last)].id != goods) {
            ++list->Last;
            TDMr::SetSpisokLength(list->Rows, list->Last);
            list->Rows[std::size_t(list->Last)] = matlist();
            list->Rows[std::size_t(list->Last)].id = goods;
        }
    }
    // Without mounting money the row is cleared and dropped again from both lists, which also
    // removes one left by an earlier run.
    if (FResults.MountTotal == 0) {
        for (MaterialList *list : {&FCalc.CalcSpisok, &FCalc.FullSpisok}) {
            list->Rows[std::size_t(list->Last)] = matlist();
            --list->Last;
        }
        return;
    }
    MaterialList &product = FCalc.CalcSpisok;
    DMr->StorePartsInSpisokEx(product.Rows, product.Last, goods, -1, false);
    matlist &row = product.Rows[std::size_t(product.Last)];
    row.redid = MountingCategory;
    row.ver = 0;
    row.znach = 1;
    row.rznach = QStringLiteral("1");
    row.qty = FQty;
    row.inprize = 0;
    // The row holds the price of one piece: a mounting total of 300 for 2 pieces gives 150 with
    // quantity 2, which multiplies back to 300.
    row.prize = FResults.MountTotal / FQty;
    row.a1 = 0;
    row.a2 = 0;
    row.vh = QStringLiteral("*");
    row.pid.clear();
    row.cid.clear();
    row.pt.clear();
    row.nor = row.nos = row.nop = row.nok = 0;
    row.extr = 0;
    // Copied only after all fields are set, so both lists end with the same row.
    FCalc.FullSpisok.Rows[std::size_t(FCalc.FullSpisok.Last)] = row;
}

void KomPredRun::Trailer()
{
    const CalcPanelState &state = FPanel.State();
    const double scale = FCalc.LineModel.DrawScale();
    const double W = FCalc.XG * scale;
    const double H = FCalc.YG * scale;
    const int constrR = FEnv.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("FConstrR"))->AsInteger();
    const bool blocked =
        (state.FBox1 || state.FBox2 || FEnv.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("FConstrR"))->AsBoolean()) &&
        constrR < 2;
    const bool uncounted = (SameCoord(W, 1) && SameCoord(H, 1)) || blocked || (W <= 1 && H <= 1) || state.CheckBoxVirtual;
    OfferClosing closing;
    closing.SQR = ConstructionArea();
    closing.X = FCalc.XG;
    closing.Y = FCalc.YG;
    // QTY counts constructions and COUNT counts pieces: two constructions in 3 pieces give "6" and
    // 3. An uncounted construction has QTY "0", but its COUNT falls to 0 only when it is virtual.
    closing.QTY = uncounted ? QStringLiteral("0") : QString::number(FCalc.ConstrCount * FQty);
    closing.COUNT = state.CheckBoxVirtual ? 0 : FQty;
    closing.POS = OfferField(FEnv.constructions(), "POS");
    // A bare size range is the price matrix's widths, not a text for the
    // customer.
    closing.OfferDSC = SizeRange(state.OfferDSC) ? QString() : state.OfferDSC;
    closing.DrawingDSC = state.DrawingDSC;
    closing.ManDSC = state.ManDSC;
    closing.OE = FCalc.CalcXML.Root()->NamedItem(QStringLiteral("OE"))->AsFloat();
    closing.CURRENCY = CurrencyText(FEnv.Settings());
    closing.WARNINGS = FCalc.CalcMessageList.Root()->GetValues(QStringLiteral("NAME"), QStringLiteral(" * "));
    FDoc.SetClosing(closing);

    OfferTrailer trailer;
    trailer.Area = closing.SQR;
    trailer.Width = closing.X;
    trailer.Height = closing.Y;
    trailer.Qty = closing.QTY;
    trailer.Pieces = FQty;
    trailer.Pos = closing.POS;
    trailer.OE = closing.OE;
    trailer.Currency = closing.CURRENCY;
    trailer.ConstrTypeF = FCalc.ConstrTypeF;
    for (int i = 1; i <= FCalc.ConstrCount; ++i) {
        trailer.MaxWidth = std::max(trailer.MaxWidth, FCalc.ConstrTable[i].W);
        trailer.MaxHeight = std::max(trailer.MaxHeight, FCalc.ConstrTable[i].H);
    }
    trailer.Warnings = closing.WARNINGS;
    trailer.Sashes = FCalc.SashCount * FQty;
    // Registers 1 to 9 go to places 0 to 8; RR[0] is not passed on.
    for (int n = 1; n <= 9; ++n)
        trailer.Registers[std::size_t(n - 1)] = state.RR[std::size_t(n)];
    trailer.SealDescription = OfferField(FEnv.Utypes(), "zdsc");
    FTable.AddTrailer(trailer);
}

void KomPredRun::ProductStats()
{
    for (int k = 1; k <= ReportPositionCount; ++k) {
        const CalcSettings::ReportPositionLists lists = FEnv.Settings().ReportPosition(k);
        const std::pair<const QString *, int> costLists[] = {{&lists.Cost1, 18}, {&lists.Cost2, 19}};
        for (const auto &[list, cid] : costLists) {
            // An empty list must be skipped, because every profile name contains the empty text
            // and all rows would match.
            if (list->isEmpty())
                continue;
            const QStringList names = list->split(QLatin1Char(','));
            // A row matches when its profile equals one of the listed names or contains the whole
            // list text. With a single name this is a substring match: "AB" also takes "AB-12".
            const double cost = PriceOfRows(FCalc.FullSpisok, [&, list = list](const matlist &Row) {
                                    return Row.qty * Row.znach / Row.mat_type > 0 &&
                                           (names.contains(Row.prof) || Row.prof.contains(*list));
                                }).Cost;
            FResults.AddStats(k, cid, cost);
        }
    }
}

void KomPredRun::CheckLines()
{
    // Runs last, when the document is complete, and shows one message for each line without a
    // quantity; it does not undo the offer.
    const int missing = FDoc.LinesWithoutQuantity();
    for (int i = 0; i < missing; ++i)
        MessageDlg(TranslateText(QStringLiteral("{Внимание}! {Расчет позиции предложения неверный}! "
                                                "{Перезапустите программу и попробуйте еще раз}!")),
                   TMsgDlgType::mtError, mbOK);
}

void PricingPanel::KomPredExecute(PanelControl *)
{
    // An exception from the run, such as a refused password or a negative total, leaves here
    // before the picture is made.
    KomPredRun(*this).Execute();
    // The run left the construction type current.
    KomPredPicture(OfferField(FCalc.Environment().constrtypes(), "HIDESIZES") == QStringLiteral("1"));
}
