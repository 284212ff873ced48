/*
 * Orders the cells of the batch grid: batch names by their leading number, other texts by the sort
 * options, remaining values by QVariant's own comparison. Results are reduced to -1, 0 or 1.
 */
#include "offers/batch_name_compare.h"

#include <QString>

namespace {

int Sign(qint64 Value)
{
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

} // namespace

int BatchNameNumber(const QVariant &Name)
{
    if (Name.typeId() != QMetaType::QString)
        return 0;
    const QString text = Name.toString();
    int number = 0;
    // Tries ever longer beginnings: "12-A" reads 1, then 12, and stops at "12-". The space test is
    // needed because toInt accepts trailing spaces. A leading sign fails on its own, so "-5" gives
    // 0.
    for (int length = 1; length <= text.size(); ++length) {
        bool ok = false;
        const int value = text.left(length).toInt(&ok);
        if (!ok || text.at(length - 1).isSpace())
            break;
        number = value;
    }
    return number;
}

int CompareBatchNames(const QVariant &A, const QVariant &B)
{
    return Sign(qint64(BatchNameNumber(A)) - BatchNameNumber(B));
}

int CompareGridStrings(const QString &A, const QString &B, bool LocaleSort, bool CaseInsensitive)
{
    // Ignoring case takes precedence and uses the locale's order even when LocaleSort is off.
    if (CaseInsensitive)
        return Sign(QString::localeAwareCompare(A.toUpper(), B.toUpper()));
    if (LocaleSort)
        return Sign(QString::localeAwareCompare(A, B));
    return Sign(A.compare(B));
}

int CompareGridValues(const QVariant &A, const QVariant &B, bool LocaleSort, bool CaseInsensitive)
{
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return CompareGridStrings(A.toString(), B.toString(), LocaleSort, CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(A, B);
    if (order == QPartialOrdering::Less)
        return -1;
    // Values that cannot be ordered count as equal.
    return order == QPartialOrdering::Greater ? 1 : 0;
}
