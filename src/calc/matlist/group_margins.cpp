/*
 * Works out percentage margins for the price groups, weighs material rows and compares typed
 * discounts with purchase discounts, all on the shared state that Calc() returns.
 * LoadPriceGroupMargins moves the Regions cursor, reads the coefficients of the region it ends on,
 * and fills IncGroupMargins. CheckGroupDiscounts reads those values, so the margins have to be
 * loaded before the check. The weight functions first have the rows renumbered, then add up
 * RowWeight over the rows that match a construction or sash number.
 */
#include "calc/matlist/group_margins.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The price group each margin field of a client (I..) or an offer (GI..)
// sets; the client's I2 is not read and group 4 is never set here.
const std::pair<const char *, int> MarginFields[] = {{"1", 1}, {"3", 3}, {"4", 2}, {"5", 5}, {"6", 6},
                                                     {"7", 7}, {"8", 8}, {"9", 9}};

// A null or empty field leaves the margin already in GroupMargins, so successive calls layer their
// values and the last one filled in wins. A stored 0 counts as filled in and does override.
void TakeMargins(CalcState &State, const DataSet &Source, const QString &Prefix)
{
    for (const auto &[suffix, group] : MarginFields) {
        const Field *field = Source.FieldByName(Prefix + QLatin1String(suffix));
        if (!field->IsNull() && !field->AsString().isEmpty())
            State.GroupMargins[group] = field->AsFloat();
    }
}

// Moves Regions to the region; a missing one refuses when Refuse is set.
void PositionRegion(DataSet &Regions, int Region, bool Refuse)
{
    // Locate stands first in the condition because the cursor has to move whether or not a miss
    // refuses.
    if (!Regions.Locate(QStringLiteral("ID"), Region) && Refuse)
        throw Exception(QStringLiteral("{Ошибка получения данных региона}!"));
}

// A coefficient of the current region, from the table caches ("II_" + group
// or "PS_" + profile system); 0 when there is no region.
double RegionCoefficient(CalcEnvironment &Environment, const QString &Name)
{
    // Reads the region the cursor stands on, so PositionRegion must have run before.
    DataSet &regions = Environment.Regions();
    if (regions.IsEmpty())
        return 0;
    return Environment.TableCacheDoc()
        .Root()
        ->NamedItem(QStringLiteral("Regions"))
        ->NamedItem(regions.FieldByName(QStringLiteral("ID"))->AsString())
        ->NamedItem(QStringLiteral("KS"))
        ->NamedItem(Name)
        ->AsFloat();
}

TXMLItem *GroupPrice(CalcEnvironment &Environment, const char *Kind, int Group)
{
    return Environment.UserConfigDoc()
        .Root()
        ->NamedItem(QStringLiteral("GPrice"))
        ->NamedItem(QLatin1String(Kind) + QString::number(Group));
}

// Rows with a negative or zero amount weigh nothing. With qty 2, znach 1500, mat_type 1000 and
// weight 1.2 the result is 3000 / 1000 * 1.2 = 3.6.
double RowWeight(const matlist &Row)
{
    const double amount = Row.qty * Row.znach;
    // A row without a unit divisor carries no amount of material.
    if (amount <= 0 || Row.mat_type == 0)
        return 0;
    return amount / Row.mat_type * Row.weight;
}

// The hook is optional; without it the rows are summed with the numbers they already have.
void Renumber(MaterialList &List)
{
    if (const auto &recalc = Calc().Hooks.RecalRSPK)
        recalc(List.Rows, List.Last);
}

// Last can point past the stored rows, so the smaller bound is taken; an empty list gives -1 and
// the loops do not run.
int LastRow(const MaterialList &List)
{
    return std::min(List.Last, int(List.Rows.size()) - 1);
}

double DiscountOfField(const QString &Text, int Group)
{
    bool ok = false;
    const double value = QString(Text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("{Скидка в поле %s не является числом: '%s'}"),
                            {QStringLiteral("RR") + QString::number(Group), Text});
    return value;
}

} // namespace

void LoadPriceGroupMargins()
{
    CalcState &state = Calc();
    CalcEnvironment &environment = state.Environment();
    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        // Each load starts again from the base margins; otherwise the increments below would
        // compound from one load to the next.
        state.GroupMargins[group] = state.BaseGroupMargins[group];
        state.DiscountGroupNames[group] = environment.Settings().Text(1000 + group);
    }
    DataSet &regions = environment.Regions();
    // Gives the cursor a defined start for the case that neither the client, the user nor the
    // request names a region.
    regions.First();
    state.ClientTypeID = 0;

    DataSet &offers = environment.offers();
    DataSet &clients = environment.Clients();
    if (clients.Locate(QStringLiteral("ID"), offers.FieldByName(QStringLiteral("ClientID"))->Value())) {
        const int region = clients.FieldByName(QStringLiteral("Region_ID"))->AsInteger();
        // With a single region on record a miss is tolerated, as there is nothing to choose
        // between.
        if (region != 0)
            PositionRegion(regions, region, regions.RecordCount() > 1);
        state.ClientTypeID = clients.FieldByName(QStringLiteral("CTYPEID"))->AsInteger();
        TakeMargins(state, clients, QStringLiteral("I"));
    }
    // The user's region is applied after the client's, and the requested one after both, so the
    // later one decides which coefficients are read.
    TXMLItem *rights = environment.UserRightsDoc().Root();
    if (const int region = rights->NamedItem(QStringLiteral("RegionID"))->AsInteger(); region != 0)
        PositionRegion(regions, region, regions.RecordCount() > 1);
    if (state.RequestRegionID != 0)
        PositionRegion(regions, state.RequestRegionID, true);
    // Runs after the client's margins so that those of the offer replace them.
    TakeMargins(state, offers, QStringLiteral("GI"));

    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        // Keeps the margin as set, before the user's increment, the GPrice values and the region
        // change it.
        state.SetGroupMargins[group] = state.GroupMargins[group];
        const double a = std::max(state.GroupMargins[group] / 100, 0.0);
        const double b =
            std::max(rights->NamedItem(QStringLiteral("Inc"))->NamedItem(QStringLiteral("I") + QString::number(group))
                             ->AsFloat() / 100,
                     0.0);
        // Two percentages are compounded, not added: a margin of 20 with a user increment of 10
        // gives 1.2 * 100 * 1.1 - 100 = 32. Negative inputs were raised to 0 above.
        state.GroupMargins[group] = (a + 1) * 100 * (b + 1) - 100;
        state.IncGroupMargins[group] = state.GroupMargins[group];
        const double r = GroupPrice(environment, "R", group)->AsFloat();
        const double g = GroupPrice(environment, "I", group)->AsFloat();
        const double k = RegionCoefficient(environment, QStringLiteral("II_") + QString::number(group));
        // The region coefficient k is a fraction, while r and g are percentages. From 32 with k =
        // 0.1, r = 10 and g = 0 comes 1.1 * 132 * 0.9 - 100 = 30.68.
        state.GroupMargins[group] = (k + 1) * (state.GroupMargins[group] + 100) * ((1 - r / 100) * (g / 100 + 1)) - 100;
    }
    // The profile system's coefficient applies to group 1 alone and multiplies its finished
    // margin, hence its place after the loop.
    const double k = RegionCoefficient(
        environment, QStringLiteral("PS_") + environment.profsys().FieldByName(QStringLiteral("ID"))->AsString());
    state.GroupMargins[1] = (k + 1) * (state.GroupMargins[1] + 100) - 100;
}

double SumFrameMaterialWeight(MaterialList &List, int Nor)
{
    Renumber(List);
    double weight = 0;
    for (int i = 0; i <= LastRow(List); ++i) {
        if (List.Rows[size_t(i)].nor == Nor)
            weight += RowWeight(List.Rows[size_t(i)]);
    }
    return weight;
}

double SumSashRowsWeight(MaterialList &List, int Nos)
{
    Renumber(List);
    TXMLItem *inner = Calc().CalcXML.Root()->NamedItem(QStringLiteral("NOGS"));
    // A row of a sash inside a sash belongs to the sash that holds it.
    const auto belongs = [&](const matlist &row) {
        if (row.nos == Nos)
            return true;
        // Only a negative nos is looked up in NOGS, where the item of that name holds the number
        // of the outer sash. A row with nos -2 counts for sash 1 when item "-2" has the value 1.
        if (row.nos >= 0 || Nos <= 0)
            return false;
        const int at = inner->IndexOfName(QString::number(row.nos));
        return at >= 0 && inner->SubItems(at)->AsInteger() == Nos;
    };
    double weight = 0;
    for (int i = 0; i <= LastRow(List); ++i) {
        if (belongs(List.Rows[size_t(i)]))
            weight += RowWeight(List.Rows[size_t(i)]);
    }
    return weight;
}

// Starts from 0, so repeated calls do not add up. ProductQty is the divisor and has to be set
// beforehand; both lists pass through the renumbering hook.
void SumSashMaterialWeight(int n)
{
    CalcState &state = Calc();
    SashRecord &sash = state.SashTable[n];
    sash.Weight = 0;
    sash.Weight += SumSashRowsWeight(state.ProductList, sash.NOS) / state.ProductQty;
    sash.Weight += SumSashRowsWeight(state.GlassList, sash.NOS) / state.ProductQty;
}

void CheckGroupDiscounts()
{
    if (Flags().ServiceMode)
        return;
    CalcState &state = Calc();
    CalcEnvironment &environment = state.Environment();
    const bool controlAll =
        environment.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ControlMaxR"))->AsBoolean();
    const CalcPanelState &panel = state.Panel().State();
    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        if (group == 2)
            continue;
        // The typed text is parsed only for a tested group, so unreadable text in another group's
        // field raises nothing.
        const bool tested = controlAll || state.GroupPurchaseDiscounts[group] > 0 ||
                            GroupPrice(environment, "R", group)->AsFloat() > 0 ||
                            GroupPrice(environment, "I", group)->AsFloat() > 0;
        if (!tested)
            continue;
        const double discount = DiscountOfField(panel.RR[size_t(group)], group);
        // Both sides are factors of the same base price. With an increased margin of 32 and no
        // purchase discount, a typed 20 gives 0.8 * 1.32 = 1.056 against 1 and passes, while 30
        // gives 0.924 and adds the message. Equal values pass.
        const double sell = (1 - discount / 100) * (state.IncGroupMargins[group] / 100 + 1);
        const double buy = 1 - state.GroupPurchaseDiscounts[group] / 100;
        if (sell < buy)
            state.AddCalcMessage(
                FillPlaceholders(TranslateText(QStringLiteral("{Внимание}! {Скидка \"%s\" выше закупочной цены}!")),
                                 {state.DiscountGroupNames[group]}));
    }
}

void RaiseCalcError(const QString &Text)
{
    throw EMathError(Text);
}
