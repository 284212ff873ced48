#pragma once

#include <QString>

// Amounts of money in words for invoices: the whole part in words, then the
// currency, the kopecks as digits and their name ("один грн. 0 коп.").

// Russian, up to trillions; a negative amount raises ERangeError.
QString GetSumName(double f, const QString &cstr1 = QStringLiteral("грн."), const QString &cstr2 = QStringLiteral("коп."));
// Ukrainian, below one million (ERangeError otherwise); a whole part of 0
// starts with the currency.
QString GetSumNameU(double f, const QString &cstr1 = QStringLiteral("грн."), const QString &cstr2 = QStringLiteral("коп."));
