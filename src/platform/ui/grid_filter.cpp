/*
 * Turns "like" patterns into regular expressions in Prepare and tests field texts against them in
 * Accept. FConditions is what callers set and FCompiled is derived from it, so changed conditions
 * count only after the next Prepare, while the join and the active flag count at once.
 */
#include "platform/ui/grid_filter.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"

namespace {

// Other characters are escaped to stand for themselves: "a%_b." becomes "a.*.b\.".
QRegularExpression LikeExpression(const QString &pattern)
{
    QString expression;
    expression.reserve(pattern.size() * 2);
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole text: "ab" does not match "abc", "ab%" does. The
    // dot option lets both wildcards match line breaks too.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool LikeMatch(const QString &text, const QString &pattern)
{
    return LikeExpression(pattern).match(text).hasMatch();
}

void GridFilter::Add(const QString &fieldName, const QString &pattern)
{
    FConditions.append({fieldName, pattern});
}

void GridFilter::RemoveField(const QString &fieldName)
{
    FConditions.removeIf(
        [&](const Condition &condition) { return condition.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0; });
}

void GridFilter::Prepare(const DataSet &dataSet)
{
    FCompiled.clear();
    for (const Condition &condition : std::as_const(FConditions))
        if (const Field *field = dataSet.FindField(condition.FieldName))
            FCompiled.push_back({field->Index(), LikeExpression(condition.Pattern)});
}

bool GridFilter::Accept(const DataSet &dataSet, int record) const
{
    // Without the test for no conditions, an OR filter would fall through the loop and refuse
    // every record.
    if (!FActive || FCompiled.empty())
        return true;
    for (const Compiled &condition : FCompiled) {
        if (condition.FieldIndex >= dataSet.FieldCount())
            continue;
        const Field *field = dataSet.Fields().At(condition.FieldIndex);
        const QVariant value = dataSet.ValueAt(record, condition.FieldIndex);
        const bool match =
            !IsNullValue(value) && condition.Expression.match(FieldValueToText(field->DataType(), value)).hasMatch();
        if (FJoin == Join::Or && match)
            return true;
        if (FJoin == Join::And && !match)
            return false;
    }
    // Here no condition has decided: under AND none failed, so the record passes; under OR none
    // matched, so it does not.
    return FJoin == Join::And;
}

QString GridFilter::ConditionsText() const
{
    QStringList lines{FJoin == Join::Or ? QStringLiteral("OR") : QStringLiteral("AND")};
    for (const Condition &condition : FConditions)
        lines << condition.FieldName + QLatin1Char('=') + condition.Pattern;
    return lines.join(QLatin1Char('\n'));
}

void GridFilter::SetConditionsText(const QString &text)
{
    FConditions.clear();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty text has no first line; value(0) then gives an empty string and the join becomes
    // AND.
    FJoin = lines.value(0) == QLatin1String("OR") ? Join::Or : Join::And;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype at = lines.at(i).indexOf(QLatin1Char('='));
        // Splits at the first "=", so "NAME=a=b" gives the pattern "a=b"; a line without a name
        // before it is dropped.
        if (at > 0)
            Add(lines.at(i).left(at), lines.at(i).mid(at + 1));
    }
}
