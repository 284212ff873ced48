/*
 * Turns typed size text into a whole number and puts size questions to the current prompt, passing
 * an accepted answer on through the shared QuerySize() record.
 */
#include "editor/core/query_size.h"

#include "editor/core/editor_prompts.h"
#include "foundation/formula/expression_evaluator.h"

#include <cmath>
#include <limits>

SizeEntry EvaluateSizeEntry(const QString &Text, int Base)
{
    QString formula = Text;
    formula.remove(QLatin1Char(' '));
    if (formula.startsWith(QLatin1Char('/')))
        formula.prepend(QString::number(Base));
    // Parse errors and the range check below end in the same catch, so the caller gets an invalid
    // entry, not an exception. The range is checked before rounding, since a larger value would
    // not fit an int.
    SizeEntry entry;
    try {
        const double value = EvaluateExpression(formula);
        if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<int>::max()))
            throw Exception(QStringLiteral("{Неверное значение размера}"));
        entry.Value = int(std::lrint(value));
        entry.Valid = true;
    } catch (const Exception &e) {
        entry.Error = e.Message();
    }
    return entry;
}

bool QuerySize(int Current, int Max, TXMLItem *Item)
{
    QuerySizePrompt *prompt = CurrentQuerySizePrompt();
    if (!prompt)
        return false;
    SizeQuery query;
    query.Current = Current != 0 ? Current : Max / 2;
    query.Max = Max;
    if (!prompt->Ask(query))
        return false;
    QuerySize().Record = Item;
    QuerySize().Size = query.Result;
    return true;
}
