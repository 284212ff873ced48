#pragma once

#include <QString>

// Amounts of money in words for invoices: the whole part in words, then the
// currency, the kopecks as digits and their name ("один грн. 0 коп.").

// Russian, up to trillions; a negative amount raises ERangeError.
QString GetSumName(double f, const QString &cstr1 = QStringLiteral("грн."), const QString &cstr2 = QStringLiteral("коп."));
// Ukrainian, below one million (ERangeError otherwise); a whole part of 0
// starts with the currency.
QString GetSumNameU(double f, const QString &cstr1 = QStringLiteral("грн."), const QString &cstr2 = QStringLiteral("коп."));

// An amount of money in the currency of that sign as a document writes it:
// the whole part in words, the currency's name in the form its number
// takes, the coins as two digits and their name ("двадцать одна гривна 05
// копеек"). The signs of the program's currencies ("$", "€", "грн.",
// "руб.", "LEI", "KZT") and their codes are known; another sign follows the
// words as written, the coins then as hundredths ("у.е. 38/100"). Rounded
// to coins; a negative amount starts with "минус".
QString AmountInWords(double Amount, const QString &CurrencySign);
