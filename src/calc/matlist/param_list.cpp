/*
 * Splits parameter lists into name and value items and looks up names in them, without trimming
 * spaces.
 */
#include "calc/matlist/param_list.h"

#include <algorithm>

QList<ParamItem> SplitParamList(const QString &List)
{
    QList<ParamItem> items;
    for (const QString &item : List.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the first "=" divides: "A=1=2,,B" gives A with "1=2" and B with an empty value.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            items.append({item, QString()});
        else
            items.append({item.left(equals), item.mid(equals + 1)});
    }
    return items;
}

bool ListHasParamName(const QString &List, const QString &NAME)
{
    const QList<ParamItem> items = SplitParamList(List);
    return std::any_of(items.begin(), items.end(), [&NAME](const ParamItem &item) { return item.Name.toUpper() == NAME; });
}
