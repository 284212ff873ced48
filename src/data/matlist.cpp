#include "data/matlist.h"

QString CommaListItem(const QString &text, int n)
{
    QString rest = text + QLatin1Char(',');
    for (int i = 1; i < n; ++i) {
        // The comma and the blank after it go with the item before them.
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        rest.remove(0, comma < 0 ? 1 : comma + 2);
    }
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : rest.left(comma);
}
