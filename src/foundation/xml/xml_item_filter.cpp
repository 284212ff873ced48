#include "foundation/xml/xml_item.h"

#include "foundation/formula/expression_evaluator.h"

namespace {

// The first field of the record whose placeholder "[NAME]" starts at position
// open of the rule, or none.
const TXMLItem *FieldAt(const TXMLItem &record, QStringView rule, qsizetype open)
{
    for (int i = 0; i < record.SubItemCount(); ++i) {
        const TXMLItem *field = record.SubItems(i);
        const QString &name = field->UpperName();
        const qsizetype close = open + 1 + name.size();
        if (close < rule.size() && rule[close] == QLatin1Char(']')
            && rule.mid(open + 1, name.size()) == name)
            return field;
    }
    return nullptr;
}

// The rule with every "[NAME]" of a field of the record replaced by the field's
// text, or "0" when the text is empty. One pass from left to right: an
// inserted text is never searched for placeholders, so a field's value cannot
// rewrite the rule. Placeholders of missing fields stay and fail the evaluator.
QString SubstituteFields(const QString &rule, const TXMLItem &record)
{
    QString result;
    result.reserve(rule.size() + 16);
    qsizetype from = 0;
    qsizetype open = rule.indexOf(QLatin1Char('['));
    while (open >= 0) {
        if (const TXMLItem *field = FieldAt(record, rule, open)) {
            result += QStringView(rule).mid(from, open - from);
            result += field->Text().isEmpty() ? QStringLiteral("0") : field->Text();
            from = open + field->UpperName().size() + 2;
        }
        open = rule.indexOf(QLatin1Char('['), std::max(from, open + 1));
    }
    result += QStringView(rule).mid(from);
    return result;
}

} // namespace

void TXMLItem::Filter(const QString &Rule)
{
    const QString rule = Rule.toUpper().remove(QLatin1Char(' '));
    int i = 0;
    while (i < SubItemCount()) {
        if (EvaluateCondition(SubstituteFields(rule, *SubItems(i))))
            ++i;
        else
            Delete(i);
    }
}
