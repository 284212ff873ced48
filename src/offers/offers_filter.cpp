/*
 * Builds the conditions of the orders list, keeping SQL, readable text and bound values in step.
 * Grid filter items become the global condition, which ListCondition appends to the filter bar's
 * own; SearchCondition stands apart and builds its condition from the typed text alone.
 * User-entered values travel as parameters, while field names, numbers and dates are written into
 * the SQL itself.
 */
#include "offers/offers_filter.h"

#include "foundation/utils/text_helpers.h"
#include "platform/fb/fb_names.h"

namespace {

QString Bracketed(const QString &text)
{
    return QStringLiteral("( ") + text + QStringLiteral(" )");
}

// The SQL of one equality criterion; empty for any other.
QString CriterionSql(const OfferFilterCriterion &Criterion, OfferCondition &Condition)
{
    if (!Criterion.Equal)
        return QString();
    QStringList names;
    if (Criterion.Type == CriterionField::Lookup) {
        for (const QString &key : Criterion.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            names << key.trimmed();
    } else {
        names << Criterion.FieldName;
    }
    // The name is joined into the SQL and cannot be bound, so it must be one plain name. A lookup
    // with two keys such as "A;B", or with none, has no single column to compare and yields no
    // SQL.
    if (names.size() != 1 || !IsSqlName(names.first()))
        return QString();
    QVariant value;
    switch (Criterion.Type) {
    case CriterionField::Number:
        value = Criterion.Value.toDouble();
        break;
    case CriterionField::Lookup:
        value = Criterion.Value.toInt();
        break;
    case CriterionField::DateTime:
    case CriterionField::Text:
        value = Criterion.Value.toString();
        break;
    }
    // Numbering by the values already present keeps names unique across top-level and nested
    // criteria, as each one adds exactly one value. A first Number criterion on "Total" equal to 5
    // gives "( TOTAL = :GF1 )".
    const QString name = QStringLiteral("GF") + QString::number(Condition.Values.size() + 1);
    Condition.Values.insert(name, value);
    return Bracketed(names.first().toUpper() + QStringLiteral(" = :") + name);
}

QString CriterionText(const OfferFilterCriterion &Criterion)
{
    return Bracketed(Criterion.Label + QStringLiteral(" = ") + Criterion.DisplayText);
}

} // namespace

OfferCondition GlobalFilterCondition(const QList<OfferFilterItem> &Items)
{
    OfferCondition result;
    for (const OfferFilterItem &item : Items) {
        if (item.AnyOf.isEmpty()) {
            result.Sql = AddStrValue(result.Sql, CriterionSql(item.Criterion, result), QStringLiteral(" and "));
            result.Text = AddStrValue(result.Text, CriterionText(item.Criterion), QStringLiteral(" и "));
            continue;
        }
        QString sql;
        QString text;
        for (const OfferFilterCriterion &member : item.AnyOf) {
            sql = AddStrValue(sql, CriterionSql(member, result), QStringLiteral(" or "));
            text = AddStrValue(text, CriterionText(member), QStringLiteral(" или "));
        }
        // When no member produced SQL the group is dropped here, since empty brackets would break
        // the statement; its text is still shown.
        if (!sql.isEmpty())
            result.Sql = AddStrValue(result.Sql, Bracketed(sql), QStringLiteral(" and "));
        result.Text = AddStrValue(result.Text, Bracketed(text), QStringLiteral(" и "));
    }
    return result;
}

QString FormatFilterDate(const QDate &Date)
{
    return Date.toString(QStringLiteral("yyyy-MM-dd"));
}

OfferCondition ListCondition(const OfferListFilter &Filter, const OfferCondition &Global)
{
    // Kind 1 with OwnDocs and user 7 gives "( ZTYPE=1 and CreatorID = 7 )" once bracketed.
    QString q = QStringLiteral("ZTYPE=") + QString::number(Filter.DocKind);
    if (Filter.OwnDocs)
        q += QStringLiteral(" and CreatorID = ") + QString::number(Filter.UserID);
    // Both ends of the period are included. The dates are written as quoted literals, so they
    // depend on the fixed format of FormatFilterDate.
    const auto period = [&](const QString &field) {
        q += QStringLiteral(" and ") + field + QStringLiteral(" >= '") + FormatFilterDate(Filter.Begin) +
             QStringLiteral("' and ") + field + QStringLiteral(" <= '") + FormatFilterDate(Filter.End) +
             QLatin1Char('\'');
    };
    // The document date wins when both flags are set.
    if (Filter.ByDocDate)
        period(QStringLiteral("ACTDATE"));
    else if (Filter.ByBatchDate)
        period(QStringLiteral("PARTS.ZDATE"));
    OfferCondition result{Bracketed(q), Global.Text, Global.Values};
    // The global SQL can follow without brackets of its own: its top level is joined by "and"
    // alone, and each "or" group is already bracketed.
    if (!Global.Sql.isEmpty())
        result.Sql += QStringLiteral(" and ") + Global.Sql;
    return result;
}

OfferCondition SearchCondition(const QString &Text, const QString &NoTextLabel, const QString &ClientNameLabel)
{
    const QString quoted = QLatin1Char('"') + Text + QLatin1Char('"');
    const QString pattern = QLatin1Char('%') + Text + QLatin1Char('%');
    OfferCondition result;
    result.Text = Bracketed(NoTextLabel + QStringLiteral(" = ") + quoted) + QStringLiteral(" или ") +
                  Bracketed(ClientNameLabel + QStringLiteral(" = ") + quoted);
    result.Sql = QStringLiteral("offers.notext like :S1 or clients.Name like :S2");
    result.Values = {{QStringLiteral("S1"), pattern}, {QStringLiteral("S2"), pattern}};
    bool isInteger = false;
    const int number = Text.trimmed().toInt(&isInteger);
    // Text that is no number, or one too large for an int, is searched by number text and client
    // name only.
    if (isInteger) {
        result.Text += QStringLiteral(" или ( ID = ") + quoted + QStringLiteral(" )");
        result.Sql += QStringLiteral(" or cast(offers.ID as varchar(20)) like :S3");
        // The pattern uses the parsed number, so blanks and leading zeros drop out: " 0042 "
        // becomes "%42%" and also finds ID 1423.
        result.Values.insert(QStringLiteral("S3"), QString(QLatin1Char('%') + QString::number(number) + QLatin1Char('%')));
    }
    return result;
}
