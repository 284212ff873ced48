/*
 * Evaluates one object of the calculation table and, if it is included, typed and not glued,
 * writes its row into the material list. EvalCalcObject settles the parameters, decides on
 * inclusion, checks the two rules, computes the measures, writes the row and finally sets global
 * variables. The steps share the object's slot: rules leave texts there and measures leave values,
 * which WriteRow then copies. A row takes properties from the rows of its containers, so
 * containers have to be evaluated before their contents. Errors in conditions and rules become
 * warnings, while a failing measure is reported and passed on.
 */
#include "calc/matlist/calc_object_eval.h"

#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/group_margins.h"
#include "calc/matlist/object_params.h"
#include "calc/matlist/object_table.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_number_text.h"

#include <cmath>
#include <limits>

namespace {

const QString CR = QStringLiteral("\r");
// These parameter names are in capitals, as are the names that SettleParamLists takes from "*"
// lines.
const QString KVO = QStringLiteral("КВО");
const QString Angle1 = QStringLiteral("НУГОЛ1");
const QString Angle2 = QStringLiteral("НУГОЛ2");
const QString OptProfile = QStringLiteral("ПРОФИЛЬОПТИМИЗАЦИИ");
const QString NoCut = QStringLiteral("НЕКРОИТЬ");
const QString CutAngles = QStringLiteral("УГЛЫРЕЗА");

// The progress window stays hidden while a rule's message is prepared.
class ProgressHidden {
public:
    // Hides on construction but has no destructor that shows the window again: Show must be
    // called, and a refusal or an exception leaves the window hidden. Both hooks may be unset.
    ProgressHidden()
    {
        if (Calc().Hooks.HideProgress)
            Calc().Hooks.HideProgress();
    }
    void Show()
    {
        if (Calc().Hooks.ShowProgress)
            Calc().Hooks.ShowProgress(QStringLiteral("{Расчет}"));
    }
};

// The texts in braces go into the report untranslated. Value is whatever the expression had become
// when it failed, possibly empty.
QString Report(const char *Title, const ObjectSlot &Slot, const QString &Container, const char *What,
               const QString &Expression, const QString &Value, const QString &Error)
{
    return QString::fromUtf8(Title) + QStringLiteral("!") + CR + CR + QStringLiteral("{Объект}: ") + Slot.Name + CR +
           QStringLiteral("{Содержащий Объект}: ") + Container + CR + QString::fromUtf8(What) + QStringLiteral(": ") +
           Expression + CR + QStringLiteral("{Расчетное значение}: ") + Value + CR + QStringLiteral("{Ошибка}: ") +
           Error;
}

// Step 1 and 2: "*" name "=" value lines to the front, then the lists cut to one length.
void SettleParamLists(ObjectSlot &Slot)
{
    QStringList &names = Slot.ParamNames;
    QStringList &values = Slot.ParamValues;
    for (int k = 0; k < values.size();) {
        const QString line = values.at(k);
        if (!line.startsWith(QLatin1Char('*'))) {
            ++k;
            continue;
        }
        // With names X and values "1", "*a=5", the lists become A, X and "5", "1". The insertion
        // at the front pushes the handled line to k + 1, where it is removed. Several such lines
        // end up in reverse order, and one without "=" gets an empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        names.insert(0, (equals < 0 ? line.mid(1) : line.mid(1, equals - 1)).toUpper());
        values.insert(0, equals < 0 ? QString() : line.mid(equals + 1));
        values.removeAt(k + 1);
        ++k;
    }
    // Names and values belong together by position, so whatever has no partner at the end is
    // dropped.
    while (names.size() > values.size())
        names.removeLast();
    while (values.size() > names.size())
        values.removeLast();
    // Values resolved earlier are forgotten and each parameter gets an empty place. WriteRow later
    // lists only the parameters whose place has been filled.
    Slot.ParamCache = QStringList(values.size());
}

// Accepts a decimal comma, so "1,5" reads as 1.5. Qt also converts words such as "inf" and "nan",
// which the finiteness check turns away.
bool ReadsAsNumber(const QString &Text, double &Value)
{
    bool ok = false;
    Value = QString(Text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(Value);
}

// A measure: the expression substituted (kept in Text), blanks removed, its value.
QString MeasureOf(CalcObjectTable &Objects, int n, const QString &Expression, QString &Text, bool KeepBlanks,
                  const char *Title, const char *What)
{
    // Declared outside the try so that the report can show how far the substitution got.
    QString t;
    try {
        t = ExpandParamRefs(Objects, Expression, n, false);
        // Text is set before the evaluation and so survives a failure. With KeepBlanks it keeps
        // its blanks; otherwise it is replaced by the blank-free form that is evaluated.
        Text = t;
        t.remove(QLatin1Char(' '));
        if (!KeepBlanks)
            Text = t;
        double value = 0;
        // A plain number skips the evaluator and an empty expression counts as 0.
        if (t.isEmpty() || !ReadsAsNumber(t, value))
            value = t.isEmpty() ? 0 : EvaluateExpression(t);
        return FormatParamValue(value);
    } catch (const Exception &E) {
        ReportMatListWarning(
            Report(Title, Objects[n], Objects[Objects[n].Parent].Name, What, Expression, t, E.Message()));
        // Passed on after the report, because a row without a valid measure must not be written.
        throw;
    }
}

int CheckedInt(double Value, const ObjectSlot &Slot, const QString &What)
{
    // The negated range test also catches NaN, which fails every comparison. The conversion cuts
    // off the fraction, so callers pass values that are already whole.
    if (!(Value >= std::numeric_limits<int>::min() && Value <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}\r{Объект}: %s\r{Параметр}: %s"),
                          {XMLFloatToText(Value), Slot.Name, What});
    return int(Value);
}

bool IsWhole(double Value)
{
    // The tolerance grows with the value and is at least 1e-9: 2.0000000001 counts as whole, 2.001
    // does not.
    return std::isfinite(Value) && std::fabs(Value - std::nearbyint(Value)) <= 1e-9 * std::max(1.0, std::fabs(Value));
}

void ApplyColour(MatListWalkContext &Walk, int n, matlist &Row)
{
    const CalcState &state = Calc();
    Row.color_art.clear();
    Row.color_name.clear();
    Row.color_side.clear();
    // The colour fields are already empty here, so a row leaving at this point carries no colour.
    // OptCT and OptLamAfter must have been filled from the catalogue before.
    if (state.ColorCode == 0 || (Row.OptCT == 0 && Row.OptLamAfter == 0))
        return;
    // Starts as true, so a colour rule that cannot be evaluated is reported and the colour is
    // still applied.
    bool apply = true;
    if (!Row.color_rule.isEmpty()) {
        QString e;
        try {
            e = ExpandParamRefs(Walk.Objects, Row.color_rule, n, false);
            apply = EvaluateCondition(e);
        } catch (const Exception &E) {
            ReportMatListWarning(Report("{Ошибка в условии правила цвета}", Walk.Objects[n],
                                        Walk.Objects[Walk.Objects[n].Parent].Name, "{Условие}", Row.color_rule, e,
                                        E.Message()));
        }
    }
    if (!apply)
        return;
    Row.color_art = QString::number(state.ColorCode);
    Row.color_name = Walk.Objects.ColorName;
    // Such a row keeps the plain code and name, without a side suffix.
    if (Row.OptCC != 0)
        return;
    // A pt of "1" is treated as the outer side, anything else as the inner one. With code 7,
    // ColorChoice 2, ColorMass 0 and ColorSideB 1, an outer row gets "7.1" and an inner row is not
    // touched by ColorSideB.
    const bool outerSide = Row.pt == QLatin1String("1");
    if (state.ColorMass < 2 && state.ColorChoice >= 2) {
        if ((state.ColorSideB == 1 && outerSide) || (state.ColorSideA == 1 && !outerSide)) {
            Row.color_art += QStringLiteral(".1");
            Row.color_side = TranslateText(QStringLiteral("{наружная}"));
        }
        if ((state.ColorSideB == 2 && outerSide) || (state.ColorSideA == 2 && !outerSide)) {
            Row.color_art += QStringLiteral(".2");
            Row.color_side = TranslateText(QStringLiteral("{внутренняя}"));
        }
        if (state.ColorSideA == 3) {
            Row.color_art += QStringLiteral(".3");
            Row.color_side = TranslateText(QStringLiteral("{двухсторонняя}"));
        }
    }
    // The suffix is the mass value plus 2, so code 7 with ColorMass 2 gives "7.4". The side
    // suffixes above need a value below 2, so the two kinds never mix.
    if (state.ColorMass >= 2) {
        Row.color_art += QLatin1Char('.') + QString::number(state.ColorMass + 2);
        Row.color_side = TranslateText(QStringLiteral("{в массе}"));
    }
}

// The rule states what must hold: true means nothing to do, false means the object cannot be made.
// A rule that fails to evaluate gives a warning and does not refuse the object.
void ApplyRestrictionRule(MatListWalkContext &Walk, int n)
{
    ObjectSlot &slot = Walk.Objects[n];
    CalcState &state = Calc();
    bool refused = false;
    QString e;
    try {
        e = ExpandParamRefs(Walk.Objects, slot.Rule, n, false);
        if (EvaluateCondition(e))
            return;
        ProgressHidden progress;
        const QString text =
            slot.Msg.isEmpty()
                ? TranslateText(slot.Name + QStringLiteral(" - {невозможно изготовление в данной конструкции}!"))
                : ExpandParamsAndInline(Walk.Objects, slot.Msg);
        // Both texts start out equal, and the cases below decide which of them stay in the slot
        // and so reach the row.
        slot.RowRuleMsg = text;
        slot.RowRuleRaise = text;
        // Without ReportRefusals both texts stay for the row. When refusals are collected, the
        // message goes to the list and both are cleared. A postponed rule of a typed object keeps
        // only RowRuleRaise, which travels with the row. In the remaining case the calculation
        // stops.
        if (state.ReportRefusals) {
            if (state.CollectRefusals) {
                state.AddCalcMessage(slot.RowRuleMsg);
                slot.RowRuleMsg.clear();
                slot.RowRuleRaise.clear();
            } else if (slot.RuleAfter && slot.Typed) {
                slot.RowRuleMsg.clear();
            } else {
                refused = true;
            }
        }
        if (!refused)
            progress.Show();
    } catch (const Exception &E) {
        ReportMatListWarning(Report("{Ошибка в условии ограничения объекта}", slot, Walk.Objects[slot.Parent].Name,
                                    "{Условие}", slot.Rule, e, E.Message()));
    }
    // Raised after the try block, so the handler above cannot turn the refusal into a mere
    // warning.
    if (refused)
        RaiseCalcError(slot.RowRuleRaise);
}

// Works like the restriction rule but never stops the calculation. Errors in the rule are reported
// only when ChkClause is set and are otherwise passed over silently.
void ApplyWarningRule(MatListWalkContext &Walk, int n)
{
    ObjectSlot &slot = Walk.Objects[n];
    QString e;
    try {
        e = ExpandParamRefs(Walk.Objects, slot.Rule1, n, !Walk.ChkClause);
        if (EvaluateCondition(e))
            return;
        ProgressHidden progress;
        const QString text =
            slot.Msg1.isEmpty()
                ? TranslateText(slot.Name + QStringLiteral(" - {не рекомендуется изготовление в данной конструкции}!"))
                : slot.Msg1;
        // A postponed warning is added behind a restriction text already in RowRuleMsg, separated
        // by a blank, so the restriction has to be checked first. It is stored with its parameters
        // unexpanded, whereas an immediate message is expanded here.
        if (slot.Rule1After && slot.Typed) {
            if (!slot.RowRuleMsg.isEmpty() && !text.isEmpty())
                slot.RowRuleMsg += QLatin1Char(' ');
            slot.RowRuleMsg += text;
        } else {
            Calc().AddCalcMessage(ExpandParamsAndInline(Walk.Objects, text));
        }
        progress.Show();
    } catch (const Exception &E) {
        if (Walk.ChkClause)
            ReportMatListWarning(Report("{Ошибка в условии предупреждения объекта}", slot,
                                        Walk.Objects[slot.Parent].Name, "{Условие}", slot.Rule1, e, E.Message()));
    }
}

void ScalePrices(CalcObjectTable &Objects, int n, matlist &Row)
{
    const ObjectSlot &slot = Objects[n];
    // The number is a bit mask: 1 scales inprize, 2 scales prize and 3 both. Coefficients that are
    // present multiply: K_IN 2 with K_INOUT 1.5 raises inprize threefold and prize by half. The
    // Latin and Cyrillic spellings are separate parameters and both count.
    static const std::pair<QString, int> coefficients[] = {
        {QStringLiteral("K_IN"), 1}, {QStringLiteral("K_OUT"), 2}, {QStringLiteral("K_INOUT"), 3},
        {QStringLiteral("К_ВХ"), 1}, {QStringLiteral("К_ПР"), 2},  {QStringLiteral("К_ВХПР"), 3}};
    for (const auto &[keyword, prices] : coefficients) {
        if (!slot.HasParam(keyword))
            continue;
        const double x = ObjectParamNumber(Objects, n, keyword);
        if (prices & 1)
            Row.inprize *= x;
        if (prices & 2)
            Row.prize *= x;
    }
}

void WriteRow(MatListWalkContext &Walk, int n)
{
    CalcObjectTable &objects = Walk.Objects;
    ObjectSlot &slot = objects[n];
    const auto number = [&](const QString &Name) { return ObjectParamNumber(objects, n, Name); };
    const auto has = [&](const QString &Name) { return slot.HasParam(Name); };

    ++Walk.Index;
    // The list grows before the reference to the new row is taken, since growing can move the
    // rows. RowIndex then lets contained objects find this row.
    TDMr::SetSpisokLength(Walk.Spisok, Walk.Index);
    slot.RowIndex = Walk.Index;
    matlist &row = Walk.Spisok[size_t(Walk.Index)];
    row = matlist();
    row.prof = slot.Name;
    row.ver = 1;
    row.rule_msg = slot.RowRuleMsg;
    row.rule_raise = slot.RowRuleRaise;
    row.ras = slot.MeasureText;
    row.znach = XMLTextToFloat(slot.MeasureValue);
    row.rznach = slot.MeasureText;
    row.qty = slot.Qty;
    row.a1 = slot.Req.a1;
    row.a2 = slot.Req.a2;
    row.calcrem = slot.LinkRemark;
    // The object's own angle parameters win over the angles of its request, and a cut angle
    // further down replaces both.
    if (has(Angle1))
        row.a1 = number(Angle1);
    if (has(Angle2))
        row.a2 = number(Angle2);
    row.uOptProfile = has(OptProfile) ? CheckedInt(std::nearbyint(number(OptProfile)), slot, OptProfile) : 0;
    row.vh = slot.Req.vh;
    row.pid = slot.Req.pid;
    row.cid = slot.Req.cid;
    row.nc = false;
    row.notopt = has(NoCut) && number(NoCut) != 0;
    row.id = slot.GoodsID;
    row.pt = slot.Req.pt;
    row.nor = slot.Req.nor;
    row.nos = slot.Req.nos;
    row.nop = slot.Req.nop;
    row.nok = slot.Req.nok;
    row.no = objects.RowNo;
    row.pos = objects.RowPos;

    // The row was just reset, so its catalogue fields come from this call. ApplyColour and the
    // steps after it read them and cannot run earlier.
    Walk.Dmr.StorePartsInSpisokEx(Walk.Spisok, Walk.Index, slot.GoodsID, slot.CacheIndex, true);
    ApplyColour(Walk, n, row);

    // Gives null for the top level and for a container without a row, so each use has to check the
    // result.
    const auto parentRow = [&](int p) -> matlist * {
        const int at = objects[p].RowIndex;
        return p >= 1 && at >= 0 ? &Walk.Spisok[size_t(at)] : nullptr;
    };
    // A redid of 2 or 6 from the catalogue is kept. Otherwise the request's value counts, at least
    // 0, and once RootDone is set the container's value replaces it unless that is 2 or 6. This
    // must be settled before TransPrices, which takes redid.
    if (row.redid != 2 && row.redid != 6) {
        row.redid = std::max(slot.Req.redid, 0);
        if (const matlist *parent = parentRow(slot.Parent);
            objects.RootDone && parent && parent->redid != 2 && parent->redid != 6)
            row.redid = parent->redid;
    }
    // Climbs the containers until one provides a value, so the nearest wins.
    for (int p = slot.Parent; row.OptNPS.isEmpty() && p >= 1; p = objects[p].Parent) {
        if (const matlist *parent = parentRow(p))
            row.OptNPS = parent->OptNPS;
    }
    Walk.Dmr.TransPrices(row.prize, row.inprize, row.redid, slot.Name);
    row.opid = 0;
    // The climb does not stop early: opid ends as the id of the outermost container that has a
    // row, while calcrem is taken from the nearest one that has a remark.
    for (int p = slot.Parent; p >= 1; p = objects[p].Parent) {
        if (const matlist *parent = parentRow(p)) {
            row.opid = parent->id;
            if (row.calcrem.isEmpty())
                row.calcrem = parent->calcrem;
        }
    }
    // Converts the prices so that measure times price equals price measure times the original
    // price: with a measure of 2, a price measure of 3 and a price of 100, the price becomes 150.
    // A measure of 0 is left out because it is the divisor.
    if (!slot.PriceMeasureValue.isEmpty() && row.znach != 0) {
        const double p = XMLTextToFloat(slot.PriceMeasureValue);
        row.prize = p * row.prize / row.znach;
        row.inprize = p * row.inprize / row.znach;
    }
    // Splits the measure into pieces when its formula used the piece count. With a quantity of 1,
    // a measure of 5 and a count of 2.5, the quantity becomes 3 and the measure 2. The price
    // conversion above needs the undivided measure, so this comes after it.
    if (row.mat_type != 1 && slot.MeasureExpr.contains(QStringLiteral("[КВО]")) && slot.HasParam(KVO)) {
        const double k = ObjectParamNumber(objects, n, KVO);
        if (k > 0) {
            row.qty = CheckedInt(double(row.qty) * std::ceil(k), slot, KVO);
            row.znach /= k;
        }
    }
    ScalePrices(objects, n, row);
    if (has(CutAngles)) {
        row.a1 = number(CutAngles);
        row.a2 = row.a1;
    }
    row.matgroup1 = ExpandParamsAndInline(objects, row.matgroup1);
    QStringList params;
    QStringList first;
    // The cache was emptied at the start, so a filled place means the parameter was resolved
    // during this evaluation. params lists the results and params_first the texts they came from,
    // in the same order.
    for (int i = 0; i < slot.ParamNames.size(); ++i) {
        if (slot.ParamCache.value(i).isEmpty())
            continue;
        params << slot.ParamNames.at(i) + QLatin1Char('=') + slot.ParamCache.at(i);
        first << slot.ParamNames.at(i) + QLatin1Char('=') + slot.ParamValues.value(i);
    }
    row.params = params.join(QLatin1Char(';'));
    row.params_first = first.join(QLatin1Char(';'));
    // Goods of this type are turned into pieces when the total is whole: 3 times 2 becomes
    // quantity 6 with measure 1, while 3 times 0.5 stays as it is.
    if (row.mat_type == 1 && !row.npos && !row.nposf) {
        const double pieces = double(row.qty) * row.znach;
        if (IsWhole(pieces)) {
            row.qty = CheckedInt(std::nearbyint(pieces), slot, QStringLiteral("qty"));
            row.znach = 1;
        }
    }
    // A part linked this way replaces its container's row, whose quantity becomes 0. The flag
    // limits this to once per container, however many such parts follow.
    if (objects.RootDone && slot.LinkType == 1 && slot.Parent >= 1) {
        ObjectSlot &parent = objects[slot.Parent];
        if (matlist *parentRowPtr = parentRow(slot.Parent); parentRowPtr && !parent.ParentRowZeroed) {
            parentRowPtr->qty = 0;
            parent.ParentRowZeroed = true;
        }
    }
}

// Step 13: the product's variables GP1..GP20 from CGP1..CGP20.
void SetGlobalGP(CalcObjectTable &Objects, int n)
{
    const ObjectSlot &slot = Objects[n];
    if (!slot.HasParam(QStringLiteral("CGP")) ||
        ObjectParamValue(Objects, n, QStringLiteral("CGP"), false) != QLatin1String("1"))
        return;
    CalcState &state = Calc();
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("CGP") + QString::number(i);
        if (!slot.HasParam(name))
            continue;
        const QString value = ObjectParamValue(Objects, n, name, false);
        // An empty or zero value leaves the variable alone, so an object cannot reset one to 0
        // this way.
        if (value.isEmpty() || value == QLatin1String("0"))
            continue;
        const QString variable = QStringLiteral("GP") + QString::number(i);
        const int at = FindGlobal(state, variable);
        // An unknown variable is reported and skipped, and the remaining ones are still set. CGP3
        // with value 12 sets GP3 to 12.
        if (at < 0 || at >= state.GlobalVarValues.size()) {
            ReportMatListWarning(QStringLiteral("{Не найдена глобальная переменная}: ") + variable + CR +
                                 QStringLiteral("{Объект}: ") + slot.Name);
            continue;
        }
        state.GlobalVarValues[at] = value;
    }
}

} // namespace

void EvalCalcObject(MatListWalkContext &Walk, int n)
{
    CalcObjectTable &objects = Walk.Objects;
    ObjectSlot &slot = objects[n];
    SettleParamLists(slot);

    if (!slot.Condition.isEmpty()) {
        QString e;
        try {
            // The condition belongs to the link, so its parameters are resolved from the container
            // and not from the object. If it fails, Include keeps the value it had.
            e = ExpandParamRefs(objects, slot.Condition, slot.Parent, false);
            slot.Include = EvaluateCondition(e);
        } catch (const Exception &E) {
            ReportMatListWarning(Report("{Ошибка в условии элемента линка}", slot, objects[slot.Parent].Name,
                                        "{Условие}", slot.Condition, e, E.Message()));
        }
    }
    // Both rules write into these texts, and the warning rule appends, so they are cleared before
    // either runs.
    slot.RowRuleMsg.clear();
    slot.RowRuleRaise.clear();
    if (Walk.ChkClause && slot.Include && !slot.Rule.isEmpty())
        ApplyRestrictionRule(Walk, n);
    if (slot.Include && !slot.Rule1.isEmpty())
        ApplyWarningRule(Walk, n);

    // Cleared even if no price measure follows, because WriteRow takes a non-empty value as an
    // instruction to convert the prices.
    slot.PriceMeasureText.clear();
    slot.PriceMeasureValue.clear();
    if (slot.Include && slot.Typed && !slot.PriceMeasureExpr.isEmpty())
        slot.PriceMeasureValue = MeasureOf(objects, n, slot.PriceMeasureExpr, slot.PriceMeasureText, true,
                                           "{Ошибка в при расчете измерения цены объекта}", "{Измерение цены}");
    // A glued or untyped object gets no row, though its rules have been checked and its global
    // variables are still set below.
    if (slot.Include && slot.Typed && !slot.Glued) {
        slot.MeasureValue = MeasureOf(objects, n, slot.MeasureExpr, slot.MeasureText, false,
                                      "{Ошибка в при расчете измерения объекта}", "{Измерение}");
        WriteRow(Walk, n);
    }
    // Comes after the row, so the object's own measures and row are worked out before its new
    // values take effect.
    if (slot.Include)
        SetGlobalGP(objects, n);
}
