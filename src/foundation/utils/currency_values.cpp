/*
 * Keeps the main currency's index in one atomic, which threads can read and set without a lock,
 * and picks the default sign by it. Rate evaluation stands apart and turns a failed formula into a
 * neutral rate.
 */
#include "foundation/utils/currency_values.h"

#include "foundation/lang/translation.h"

#include "foundation/formula/expression_evaluator.h"

#include <QStringList>

#include <atomic>

namespace {

std::atomic<int> mainCurrency{0};

} // namespace

int CurrencyIndex()
{
    return mainCurrency.load();
}

void SetCurrencyIndex(int index)
{
    mainCurrency.store(index);
}

double EvalRateExpression(const QString &text)
{
    double x;
    try {
        x = EvaluateExpression(text);
    } catch (const Exception &) {
        x = 1;
    }
    // A negative x makes -1 / x positive: -4 gives 0.25. Zero takes the first branch, so it is
    // never a divisor.
    return x >= 0 ? x : -1 / x;
}

QString CurrencySignOrDefault(const QString &sign)
{
    if (!sign.isEmpty())
        return sign;
    static const QStringList signs = {QStringLiteral("$"),    QStringLiteral("€"),
                                      QStringLiteral("грн."), QStringLiteral("руб."),
                                      QStringLiteral("LEI"),  QStringLiteral("KZT")};
    // Read once, so the range check and the lookup see the same index even when another thread
    // sets a new one.
    const int index = CurrencyIndex();
    // The program's own signs are shown in the user's language.
    return index >= 0 && index < signs.size() ? TranslateKey(signs.at(index)) : QString();
}
