/*
 * Checks how a rate text becomes a number and which currency sign is used when none is given.
 */
#include "foundation/utils/currency_values.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyValues, EvalRateExpression)
{
    // A leading minus gives the reciprocal: "-40" is 1/40 = 0.025 and "-(2+2)" is 1/4. Unreadable
    // or empty text and division by zero give 1.
    const struct {
        const char *text;
        double expected;
    } cases[] = {
        {"40", 40}, {"-40", 0.025}, {"0", 0}, {"27,5", 27.5}, {"2*3", 6}, {"-(2+2)", 0.25},
        {"abc", 1}, {"2+", 1},      {"", 1},  {"1/0", 1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(EvalRateExpression(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(CurrencyValues, CurrencySignOrDefault)
{
    SetCurrencyIndex(1);
    EXPECT_EQ(CurrencySignOrDefault(QStringLiteral("USD")), QStringLiteral("USD"));
    // An empty sign falls back to the one of the current index.
    EXPECT_EQ(CurrencySignOrDefault(QString()), QStringLiteral("€"));
    const struct {
        int index;
        const char16_t *sign;
    } cases[] = {{0, u"$"}, {2, u"грн."}, {3, u"руб."}, {4, u"LEI"}, {5, u"KZT"}, {6, u""}, {-1, u""}};
    for (const auto &c : cases) {
        SetCurrencyIndex(c.index);
        EXPECT_EQ(CurrencySignOrDefault(QString()), QString::fromUtf16(c.sign)) << c.index;
    }
    // The index outlives the test, so it ends at 0.
    SetCurrencyIndex(0);
}

} // namespace
