/*
 * Turns a blank-separated price history into a caption of at most two lines, or none when prices
 * are hidden.
 */
#include "pricing/offer/price_info_caption.h"

#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/utils/currency_values.h"

#include <QStringList>

QString PriceInfoCaption(const QString &PriceInfo, bool Current)
{
    QStringList prices = PriceInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (prices.isEmpty() || MoneyHidden())
        return QString();
    QStringList lines;
    // Taking the first price out leaves only earlier ones for the second line, which a single
    // price therefore does not get.
    if (Current)
        lines << TranslateText(QStringLiteral("{Цена позиции}: ")) + prices.takeFirst() + QLatin1Char(' ') +
                     CurrencySignOrDefault(QString());
    if (!prices.isEmpty())
        lines << TranslateText(QStringLiteral("{Предыдущие расчеты}: ")) + prices.join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n'));
}
