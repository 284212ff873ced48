/*
 * Reorders two parallel lists by the items of the first and remembers the result. The incoming
 * pair forms the cache key, so a repeated call with the same texts takes the stored lists and
 * skips the sort.
 */
#include "calc/matlist/sort_parallel_lists.h"

#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"

#include <algorithm>
#include <numeric>

namespace {

const QString Separator = QStringLiteral(", ");

// Splitting an empty text would yield one empty item, and an empty Second would then count as
// having a partner.
QStringList Items(const QString &List)
{
    return List.isEmpty() ? QStringList() : List.split(Separator);
}

} // namespace

void SortParallelLists(QString &First, QString &Second)
{
    // The key is built before either list changes, as the parameters are overwritten below.
    TXMLItem *entry = Calc()
                          .CalcCacheXML.Root()
                          ->NamedItem(QStringLiteral("Cells"))
                          ->NamedItem(First + QLatin1Char('_') + Second);
    TXMLItem *sortedFirst = entry->NamedItem(QStringLiteral("C1"));
    TXMLItem *sortedSecond = entry->NamedItem(QStringLiteral("C2"));
    if (!sortedFirst->Text().isEmpty()) {
        First = sortedFirst->Text();
        Second = sortedSecond->Text();
        return;
    }
    const QStringList items = Items(First);
    const QStringList partners = Items(Second);
    if (items.size() != partners.size() && !partners.isEmpty()) {
        // The unsorted pair is stored too, so the next call returns it at once.
        sortedFirst->SetText(First);
        sortedSecond->SetText(Second);
        return;
    }
    qsizetype width = 0;
    for (const QString &item : items)
        width = std::max(width, item.size());
    QStringList keys;
    // "!" sorts before digits and letters, so "!9" comes before "10". Words are ordered by length
    // first as well: "B" comes before "AA".
    for (const QString &item : items)
        keys << QString(width - item.size(), QLatin1Char('!')) + item;
    std::vector<int> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys.at(a).compare(keys.at(b), Qt::CaseInsensitive) < 0; });
    QStringList firstSorted;
    QStringList secondSorted;
    for (int at : order) {
        // Both lists follow the same order of positions: "10, 9, 10" with "a, b, c" gives "9, 10,
        // 10" with "b, a, c".
        firstSorted << items.at(at);
        if (!partners.isEmpty())
            secondSorted << partners.at(at);
    }
    First = firstSorted.join(Separator);
    Second = secondSorted.join(Separator);
    sortedFirst->SetText(First);
    sortedSecond->SetText(Second);
}
