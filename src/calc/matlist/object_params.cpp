/*
 * Resolves the bracketed names in formulas of calculation objects and evaluates what comes out.
 * ObjectParamValue hands an own parameter that has no cached value to EvaluateParam, which expands
 * the formula through SubstituteRefs, which asks ObjectParamValue for each name, so the three
 * recurse through one another. CalcObjectTable carries the state of that recursion: the stack of
 * parameters being evaluated, CycleAt while a cycle unwinds and the ParamCache of each slot.
 * Values are cached as text, so a formula changed after its first evaluation has no effect until
 * the cache is emptied.
 */
#include "calc/matlist/object_params.h"

#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/matlist/object_table.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/xml/xml_number_text.h"

#include <cmath>

namespace {

const QString CR = QStringLiteral("\r");

// Replaces each "[" name "]" of Text by its value from Slot, left to right
// while the first "[" stands before the first "]". The text is built in one
// pass; a value holding a bracket is read again with the rest. When a lookup
// raises, Text holds the work so far. With StopAtCycle the replacing ends
// once a reference cycle has been found.
void SubstituteRefs(CalcObjectTable &Objects, QString &Text, int Slot, bool Quiet, bool StopAtCycle)
{
    QString done; // the part replaced so far, without brackets
    qsizetype from = 0;
    try {
        while (true) {
            const qsizetype open = Text.indexOf(QLatin1Char('['), from);
            const qsizetype close = Text.indexOf(QLatin1Char(']'), from);
            if (open < 0 || close < open)
                break;
            const QString value = ObjectParamValue(Objects, Slot, Text.mid(open + 1, close - open - 1), Quiet);
            if (value.contains(QLatin1Char('[')) || value.contains(QLatin1Char(']'))) {
                // The finished part goes back into Text and the search restarts at its beginning,
                // because a bracket in the value can pair with one in the text after it.
                Text = done + QStringView(Text).mid(from, open - from) + value + QStringView(Text).mid(close + 1);
                done.clear();
                from = 0;
            } else {
                // With W 10 and H 5, "2*[W]+[H]" makes done "2*10" and then "2*10+5"; the search
                // goes on behind the "]" just used.
                done += QStringView(Text).mid(from, open - from);
                done += value;
                from = close + 1;
            }
            if (StopAtCycle && Objects.CycleAt.first >= 0)
                break;
        }
    } catch (const Exception &) {
        Text = done + QStringView(Text).mid(from);
        throw;
    }
    Text = done + QStringView(Text).mid(from);
}

QString ObjectHeader(CalcObjectTable &Objects, int Slot, const QString &Name)
{
    const ObjectSlot &slot = Objects[Slot];
    // For a root the container reads "-", the name of slot 0.
    return QStringLiteral("{Объект}: ") + slot.Name + CR + QStringLiteral("{Содержащий объект}: ") +
           Objects[slot.Parent].Name + CR + QStringLiteral("{Параметр}: ") + Name;
}

void ReportNotFound(CalcObjectTable &Objects, int Slot, const QString &Name)
{
    ReportMatListWarning(QStringLiteral("{Не найден параметр объекта для подстановки значения в условие}!") + CR + CR +
                         ObjectHeader(Objects, Slot, Name));
}

// A global may hold two values around its first "/": of "70/58" a slot whose Req.pt is "1" gets
// "58", any other slot "70". A value without a slash serves both.
QString GlobalValue(const ObjectSlot &Slot, const QString &Value)
{
    const qsizetype slash = Value.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Value;
    return Slot.Req.pt == QLatin1String("1") ? Value.mid(slash + 1) : Value.left(slash);
}

// Evaluates parameter d of slot i into its cache entry.
QString EvaluateParam(CalcObjectTable &Objects, int i, int d, const QString &Name)
{
    ObjectSlot &slot = Objects[i];
    // An empty formula, or a name with no value at its position, becomes a reference to the same
    // name and so inherits it from further up. In a root that reference leads back to itself and
    // ends as a cycle.
    const QString stored = slot.ParamValues.value(d).isEmpty()
                               ? QLatin1Char('[') + slot.ParamNames.at(d) + QLatin1Char(']')
                               : slot.ParamValues.at(d);
    // Names in a formula are looked up from the parent, so "[W]" in a child's own W means the
    // parent's W and is no cycle. A root can only ask itself.
    const int context = slot.Parent > 0 ? slot.Parent : i;
    const auto details = [&](const QString &Formula) -> QString {
        return ObjectHeader(Objects, i, Name) + CR + QStringLiteral("{Значение параметра}: ") + stored + CR +
               QStringLiteral("{Расчетное значение}: ") + Formula;
    };

    // The mark has to stand before the expansion, or a reference back to this parameter would
    // recurse without end. The catch below lets the mark be taken off after a failure too.
    Objects.BeginEvaluating(i, d);
    QString formula = stored;
    try {
        SubstituteRefs(Objects, formula, context, false, true);
    } catch (const Exception &) {
        // The failure does not end the evaluation: formula keeps the text as far as it was
        // expanded and is still evaluated below.
        ReportMatListWarning(QStringLiteral("{Не найден параметр объекта для подстановки значения}!") + CR + CR +
                             details(formula));
    }
    Objects.EndEvaluating();

    QString entry;
    if (Objects.CycleAt.first >= 0) {
        // Part of a reference cycle: reported once where it was found.
        entry = ParamNotFound;
        // For A using B using A, the second visit to A sets CycleAt to A. B becomes "(NOT FOUND)"
        // and leaves CycleAt set, then A does the same and clears it, so a parameter outside the
        // cycle is evaluated as usual.
        if (Objects.CycleAt == std::make_pair(i, d))
            Objects.CycleAt = {-1, -1};
    } else {
        try {
            entry = FormatParamValue(EvaluateExpression(formula));
        } catch (const Exception &E) {
            entry = ParamError;
            ReportMatListWarning(QStringLiteral("{Ошибка расчета значения параметра объекта}!") + CR + CR +
                                 details(formula) + CR + CR + QStringLiteral("{Ошибка}: ") + E.Message());
        }
    }
    // The failure texts are stored as well, so a bad formula is not evaluated and reported again.
    // The caller has already grown the cache to hold position d.
    Objects[i].ParamCache[d] = entry;
    return entry;
}

} // namespace

QString FormatParamValue(double Value)
{
    // Below 1e15 the cast to qint64 cannot overflow, so 1200.0 gives "1200"; fractions and larger
    // values take the general format.
    if (std::fabs(Value) < 1e15 && Value == std::trunc(Value))
        return QString::number(qint64(Value));
    return XMLFloatToText(Value);
}

void ReportMatListWarning(const QString &Text)
{
    AddCalcWarning(Text);
}

QString ObjectParamValue(CalcObjectTable &Objects, int Slot, const QString &Name, bool Quiet)
{
    ObjectSlot &slot = Objects[Slot];
    if (Name.compare(QLatin1String("GID"), Qt::CaseInsensitive) == 0)
        return QString::number(slot.GoodsID);
    const CalcState &state = Calc();
    // Globals are asked before the object's own parameters, so a global hides a parameter of the
    // same name. Its value bypasses the cache.
    if (const int global = FindGlobal(state, Name); global >= 0)
        return GlobalValue(slot, state.GlobalVarValues.value(global));

    const int d = slot.ParamIndex(Name);
    if (d < 0) {
        // The climb ends at slot 0 at the latest, the container of every root.
        int a = slot.Parent;
        while (a >= 1 && !Objects[a].HasParam(Name))
            a = Objects[a].Parent;
        // The value is evaluated and cached in the ancestor's slot, so all descendants that
        // inherit it share one evaluation.
        if (Objects[a].HasParam(Name))
            return ObjectParamValue(Objects, a, Name, false);
        if (!Quiet)
            ReportNotFound(Objects, Slot, Name);
        // Nothing is cached for a missing name, so each lookup that is not quiet warns again.
        return ParamNotFound;
    }
    // Entries are added up to position d, as "" for not evaluated: with d 2 an empty cache grows
    // to three.
    while (slot.ParamCache.size() <= d)
        slot.ParamCache.append(QString());
    if (!slot.ParamCache.at(d).isEmpty())
        return slot.ParamCache.at(d);
    if (Objects.IsEvaluating(Slot, d)) {
        if (Objects.CycleAt.first < 0) {
            Objects.CycleAt = {Slot, d};
            ReportNotFound(Objects, Slot, Name);
        }
        return ParamNotFound;
    }
    return EvaluateParam(Objects, Slot, d, Name);
}

QString ExpandParamRefs(CalcObjectTable &Objects, const QString &Text, int Slot, bool Quiet)
{
    QString text = Text;
    SubstituteRefs(Objects, text, Slot, Quiet, false);
    return text;
}

QString ExpandParamsAndInline(CalcObjectTable &Objects, const QString &Text)
{
    // References go first so that inline formulas can use them: with W 10, "L=(*[W]*2*)" becomes
    // "L=(*10*2*)" and then "L=20".
    QString text = ExpandParamRefs(Objects, Text, Objects.ObjCount, false);
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("(*"));
        const qsizetype close = text.indexOf(QLatin1String("*)"));
        if (open < 0 || close <= open)
            break;
        const double value = EvaluateExpression(text.mid(open + 2, close - open - 2));
        text.replace(open, close - open + 2, FormatParamValue(value));
    }
    return text;
}

double ObjectParamNumber(CalcObjectTable &Objects, int Slot, const QString &Name)
{
    const QString value = ObjectParamValue(Objects, Slot, Name, false);
    // Blank text skips the conversion and refused text leaves it by the catch; both end in the
    // error below, which names the object and the parameter.
    try {
        if (!value.trimmed().isEmpty())
            return XMLTextToFloat(value.trimmed());
    } catch (const EConvertError &) {
    }
    throw EConvertError(
        QStringLiteral("{Значение параметра объекта не является числом}: %s\r{Объект}: %s\r{Параметр}: %s"),
        {value, Objects[Slot].Name, Name});
}
