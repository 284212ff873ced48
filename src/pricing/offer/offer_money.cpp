/*
 * Rounds offer money to cents and turns it into text and back, so that sums are built from printed
 * amounts.
 */
#include "pricing/offer/offer_money.h"

#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_number_text.h"

#include <cmath>

double RoundMoney(long double Value)
{
    // nearbyint follows the current rounding mode, which is to nearest, ties to even.
    return double(std::nearbyint(Value * 100.0L) / 100.0L);
}

double RoundMoneyPerPiece(long double Value, int Pieces)
{
    // 1000 for 3 pieces gives 3 × 333.33 = 999.99, not 1000.
    return Pieces > 1 ? Pieces * RoundMoney(Value / Pieces) : RoundMoney(Value);
}

QString MoneyText(double Value)
{
    return FormatFloat(QStringLiteral("0.00"), Value);
}

double MoneyValue(double Value)
{
    return XMLTextToFloat(MoneyText(Value));
}

QString MoneySumText(double A, double B)
{
    return MoneyText(MoneyValue(A) + MoneyValue(B));
}
