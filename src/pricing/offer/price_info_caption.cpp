#include "pricing/offer/price_info_caption.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"

#include <QStringList>

QString PriceInfoCaption(const QString &PriceInfo)
{
    const QStringList prices = PriceInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (prices.isEmpty())
        return QString();
    QString caption = TranslateText(QStringLiteral("{Цена позиции}: ")) + prices.first() + QLatin1Char(' ') +
                      CurrencySignOrDefault(QString());
    if (prices.size() > 1)
        caption += QLatin1Char('\n') + TranslateText(QStringLiteral("{Предыдущие расчеты}: ")) +
                   prices.mid(1).join(QStringLiteral("; "));
    return caption;
}
