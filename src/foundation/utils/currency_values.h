#pragma once

#include <QString>

// The program's main currency, an index into the currency signs ("$", "€",
// "грн.", "руб.", "LEI", "KZT"); set from the global configuration.
int CurrencyIndex();
void SetCurrencyIndex(int index);

// The value of a currency-rate expression; 1 when the formula cannot be
// evaluated. A negative result n stands for 1/|n| ("-40" gives 0.025).
double EvalRateExpression(const QString &text);

// The sign itself when it is not empty, else the sign of the main currency
// (empty for an index outside the table).
QString CurrencySignOrDefault(const QString &sign);
