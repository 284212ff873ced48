#pragma once

#include <QString>

// The caption of the panel's price label over its price history: the
// position totals of the pricings since the panel was set up, newest first,
// blank-separated ("510.38 567.09 "). While Current, the newest is named as
// the position's price in the base currency and the earlier ones follow as
// the earlier pricings; otherwise the construction has changed since and
// every total is an earlier pricing. An empty history, or a user barred from
// prices, gives an empty caption.
QString PriceInfoCaption(const QString &PriceInfo, bool Current);
