// The automation object: constructions, material lists and glass units.

#include "server/brelmox_srv_f.h"
#include "server/session_modules.h"

#include "calc/datamodule/dmr.h"
#include "calc/document/calc_document.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"
#include "pricing/saving/order_uniformity.h"
#include "reports/calc_buffer.h"
#include "server/glass_unit_formula.h"
#include "server/unattended_messages.h"

#include <QScopeGuard>

namespace {

// Runs the construction calls of the automation object: it reloads a saved construction, either
// recalculating it or restoring its stored buffer, hands out material lists as nested arrays, and
// calculates glass units that have no construction record. The calls are linked through the
// session's shared calculation state. A recalculation, a restore or a glass unit call changes the
// lists there, and GetMatList reads what they hold at that moment, so it belongs after one of
// them. Bodies that can fail run inside AutomationCall, whose result is the status the caller
// receives.
int CurrentInteger(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

// The material list Param1 of GetMatList chooses: the eight partial lists a
// construction's save keeps, then the whole specification; none otherwise.
MaterialList *ChosenList(CalcState &State, int Number)
{
    // The position in this array is the number a caller passes: 0 is ProductList, 5 LineModelListB
    // and 8 CalcSpisok. Reordering or inserting entries would change what existing callers
    // receive.
    MaterialList *const lists[] = {&State.ProductList,    &State.GlassList,      &State.SashList,
                                   &State.AdditionsList,  &State.LineModelListA, &State.LineModelListB,
                                   &State.LineModelListC, &State.InstallationList, &State.CalcSpisok};
    // The limit comes from the array itself, so -1 and 9 both give null, which GetMatList turns
    // into its -1 answer.
    if (Number < 0 || Number >= int(std::size(lists)))
        return nullptr;
    return lists[Number];
}

// The T value the machining-operation lists hold for the element that the
// row's pid names first; 0 when it is not listed.
int ElementType(CalcState &State, const QString &Pid)
{
    TXMLItem *root = State.OperationsXML.Root();
    // A pid may hold several names separated by commas: "12, 15" looks up "12".
    const int index = root->IndexOfName(Pid.section(QLatin1Char(','), 0, 0).trimmed());
    if (index < 0)
        return 0;
    TXMLItem *element = root->SubItems(index);
    // An element without a T entry gives 0 too, so 0 does not tell whether the element was found.
    const int t = element->IndexOfName(QStringLiteral("T"));
    return t < 0 ? 0 : element->SubItems(t)->AsInteger();
}

// Lays out one row as an array with bounds 1 to 100, of which the first 26 elements are filled and
// the rest stay unset.
QVariant RowArray(CalcState &State, const matlist &Row)
{
    OleVariantArray row = OleVariantArray::Bounded(1, 100);
    // The order is what callers index by: element 1 is id, 6 is pid, 18 the T value and 26 the
    // colour articul, which is empty unless OptCCOld is 0. A new value can only go at the end.
    const QList<QVariant> values{
        Row.id,        Row.prof,     Row.znach,     Row.qty,       Row.vh,        Row.pid,
        Row.matgroup,  Row.articul,  Row.a1,        Row.a2,        Row.mat_type,  Row.weight,
        Row.recyclers, Row.nor,      Row.nos,       Row.nop,       Row.nok,       ElementType(State, Row.pid),
        Row.redid,     Row.prize,    Row.inprize,   Row.matgroup1, Row.opid,      Row.rznach,
        Row.numconstrs, Row.OptCCOld == 0 ? Row.color_art : QString(),
    };
    for (int i = 0; i < values.size(); ++i)
        row.Set(i + 1, values.at(i));
    return row.ToVariant();
}

} // namespace

// Mode 1 loads the construction and runs the price command; any other mode restores the stored
// buffer. NoRules has an effect only in Mode 1. The result is false only for an unknown ID; other
// failures leave as exceptions.
bool TBrelmoxSRV::ReCalcOrRestore(int ID, int Mode, bool NoRules)
{
    TDM &module = MainModule();
    CalcState &calc = Calc();
    RecalcSession &recalc = Recalc();
    const ScopedRecalcMode busy(&RecalcSession::LoadingConstructionFromBase);
    DataSet &constructions = *module.constructions;
    // Locate also moves the dataset to the record, and the field reads for the uniformity check
    // depend on that position. An unknown ID returns before the lists are cleared, so those of the
    // previous call stay.
    if (!constructions.Locate(QStringLiteral("ID"), ID))
        return false;

    // Loaded without a window and calculated, as the report host loads a
    // position it recalculates.
    const ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    const ScopedRecalcMode recalculated(&RecalcSession::RecalcMode);
    // Only this construction's elements: a restore registers them without
    // the pipeline, which would otherwise add them to the last call's.
    ClearCalcLists(true);
    const KeptCalcLists kept;
    recalc.QuietWarnings = true;
    calc.ShowCalcWarnings = false;
    const auto quiet = qScopeGuard([&recalc] { recalc.QuietWarnings = false; });
    if (Mode == 1) {
        if (!OffersHooks().LoadConstructionFromBase)
            throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("LoadConstructionFromBase")});
        // Without rules a refusal is one more of the calculation's messages.
        calc.CollectRefusals = NoRules;
        const auto rules = qScopeGuard([&calc] { calc.CollectRefusals = false; });
        try {
            OffersHooks().LoadConstructionFromBase(false);
            // The silent load leaves the calculation to the panel, as the
            // price command that a save runs calculates it.
            if (Ctrl)
                Ctrl->Action(QStringLiteral("PrizeCC")).Execute();
        } catch (...) {
            // The session is marked inactive before the exception goes on, so a later call does
            // not find it still active after a failed load or price command.
            calc.ConstrSessionActive = false;
            throw;
        }
    } else {
        TDMr &dmr = CalcModule();
        const int mounting = dmr.MountingGoodsID;
        // The restore runs with the mounting goods ID at 0; the guard returns the earlier ID even
        // when the restore throws.
        dmr.MountingGoodsID = 0;
        const auto putBack = qScopeGuard([&dmr, mounting] { dmr.MountingGoodsID = mounting; });
        ReportCalculation().RestoreConstrBufferFromXML(0, 0, false);
    }

    // Runs after both modes. Its result is not used, so it can refuse only by throwing, and by
    // then the lists have already been worked on.
    CheckOrderSystemsUniform(CurrentInteger(*module.offers, "ID"), ID, CurrentInteger(*module.profsys, "ID"),
                             CurrentInteger(*module.furn, "ID"), CurrentInteger(*module.constrtypes, "ID"),
                             constructions.FieldByName(QStringLiteral("ColorName"))->AsString(),
                             CurrentInteger(constructions, "PS_D_ID"), CurrentInteger(constructions, "U90"),
                             CurrentInteger(constructions, "UTypeID"));
    TXMLItem *model = recalc.CurrModelDoc.Root();
    const int distinct = model->IndexOfName(QStringLiteral("DistinctConstrTypes"));
    // A model without this entry passes; only an entry that reads as true is refused.
    if (distinct >= 0 && model->SubItems(distinct)->AsBoolean())
        throw Exception(TranslateText(QStringLiteral("{Невозможно загрузить изделие}! {Различные типы конструкций в изделии}!")));
    return true;
}

AutomationStatus TBrelmoxSRV::ReCalcConstruction(int Param1, bool &Value)
{
    return AutomationCall([&] { Value = ReCalcOrRestore(Param1, 1, false); });
}

AutomationStatus TBrelmoxSRV::ReCalcConstructionNoRules(int Param1, bool &Value)
{
    return AutomationCall([&] { Value = ReCalcOrRestore(Param1, 1, true); });
}

// Mode 2 takes the restore branch, without the loader hook and the price command, but the checks
// at the end still apply.
AutomationStatus TBrelmoxSRV::RestoreConstruction(int Param1, bool &Value)
{
    return AutomationCall([&] { Value = ReCalcOrRestore(Param1, 2, false); });
}

AutomationStatus TBrelmoxSRV::GetMatList(int Param1, QVariant &Param2)
{
    return AutomationCall([&] {
        CalcState &calc = Calc();
        OleVariantArray result = OleVariantArray::Bounded(1, 2);
        MaterialList *list = ChosenList(calc, Param1);
        if (!list) {
            result.Set(1, -1);
            Param2 = result.ToVariant();
            return;
        }
        // Last is the index of the last row, not a count, so -1 means an empty list. The call
        // precedes the copying, so rows go out as it leaves them.
        if (list->Last >= 0 && DM)
            DM->RecalRSPK(list->Rows, list->Last);
        // Last 2 gives elements 0 to 2, three rows; an empty list gives bounds 0 to -1 and the
        // loop does not run.
        OleVariantArray rows = OleVariantArray::Bounded(0, list->Last);
        for (int i = 0; i <= list->Last; ++i)
            rows.Set(i, RowArray(calc, list->Rows[size_t(i)]));
        result.Set(1, list->Last);
        result.Set(2, rows.ToVariant());
        Param2 = result.ToVariant();
    });
}

AutomationStatus TBrelmoxSRV::CalcPane(const QString &name, int x, int Y)
{
    return AutomationCall([&] {
        try {
            TDMr &dmr = CalcModule();
            // Worked out before the state is touched, so an exception here leaves the previous
            // objects and list in place.
            const QList<GlassUnitObject> objects = GlassUnitObjects(name, x, Y);
            // The unit's objects become the calculation's objects, so the
            // construction info names them as it names a product's.
            CalcState &calc = Calc();
            calc.ObjectNames.clear();
            // The containers run in parallel: index i means the same object in each.
            for (int i = 0; i < objects.size(); ++i) {
                calc.ObjectNames << objects.at(i).Name;
                calc.ObjectVarLists[i] = objects.at(i).Variables;
                calc.ObjectQty[i] = 1;
                calc.ObjectRequisites[i] = ttipr{};
            }
            calc.CurrentSlot = int(objects.size()) - 1;
            MaterialList &list = calc.ProductList;
            // Empties the list by its index alone, so rows of an earlier call do not count.
            // GetMatList with 0 reads the result.
            list.Last = -1;
            dmr._GetMatList(list.Rows, list.Last, calc.ObjectNames, calc.ObjectVarLists, calc.ObjectQty,
                            calc.ObjectRequisites, true, false);
        } catch (const Exception &error) {
            // A box waits for a user; a process without a screen has none,
            // so there the message goes only to the caller.
            if (VisibleScreen())
                ShowError(error);
            throw;
        }
    });
}

// --- reserved ---------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::GetRamaInfo(QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::GetStvorkaInfo(QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::GetSKS(QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::GetKompl(QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::GetBarOperation(const QString &, QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::MervaneReport(const QString &, int, QVariant &Value)
{
    Value = QVariant();
    return {};
}

AutomationStatus TBrelmoxSRV::Set1C()
{
    return {};
}
