#pragma once

#include <QString>

// Money of the commercial offer. Every line amount enters a total rounded to
// cents per piece, halves to even, so that the totals agree with the printed
// lines and a position's unit price times its pieces is its sum.

// Value × 100 rounded to the nearest integer (halves to even) / 100, in
// extended precision: 1234.625 gives 1234.62, 0.135 gives 0.14.
double RoundMoney(long double Value);
// An amount of all of a position's Pieces rounded per piece: Pieces ×
// RoundMoney(Value / Pieces). Three windows cost three times one window.
double RoundMoneyPerPiece(long double Value, int Pieces);
// The amount as the offer shows it: format "0.00" with the program's decimal
// separator.
QString MoneyText(double Value);
// The amount as read back from its MoneyText.
double MoneyValue(double Value);
// The total of a row: A and B each read back from their text, then added
// and shown as money.
QString MoneySumText(double A, double B);
