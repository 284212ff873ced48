/*
 * Checks number formatting by mask and the reading of typed numbers. Both depend on the decimal
 * and thousand separators, which are shared settings, so the fixture fixes them before each test
 * and puts them back afterwards. The reading tests also replace the message dialog handler to see
 * whether the user is told of an error.
 */
#include "foundation/utils/number_text.h"

#include "foundation/format_settings.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

class NumberText : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(QLatin1Char('.'));
        SetThousandSeparator(QLatin1Char(' '));
    }
    void TearDown() override
    {
        SetDecimalSeparator(saved);
        SetThousandSeparator(savedThousands);
    }
    // Read while the fixture is being constructed, before SetUp changes the separators.
    const QChar saved = DecimalSeparator();
    const QChar savedThousands = ThousandSeparator();
};

TEST_F(NumberText, FormatFloat)
{
    // "0" forces a place and "#" allows one: "0.##" turns 1.0 into "1", without a separator, and
    // "#.##" turns 0.5 into ".5". Halves round away from zero, so -1.005 gives "-1.01". Text after
    // the places is copied, and "%" does not multiply by 100.
    const struct {
        const char *mask;
        double value;
        const char *expected;
    } cases[] = {
        {"0.00", 2.5, "2.50"},
        {"0.00", 2.675, "2.68"},     // decimal rounding, not the binary value's
        {"0.00", 1.005, "1.01"},
        {"0.00", -1.005, "-1.01"},
        {"0.00", -0.001, "0.00"},    // no "-0.00"
        {"0.00", 9.999, "10.00"},
        {"0.00", 0, "0.00"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.234, "1.23"},
        {"0.##", 0.999, "1"},
        {"0.00####", 1.5, "1.50"},
        {"0.00####", 1.1234567, "1.123457"},
        {"0.##########", 0.1, "0.1"},
        {"0.##########", 1.0 / 3, "0.3333333333"},
        {"0.0", 0.06, "0.1"},
        {"0.0", 0.04, "0.0"},
        {"0.0", 0.004, "0.0"},
        {"0", 0.5, "1"},
        {"0", 123456789012.0, "123456789012"},
        {"0", 1e20, "100000000000000000000"},
        {"000", 34, "034"},
        {"00", 5, "05"},
        {"000", 1234, "1234"},
        {"#.##", 0.5, ".5"},
        {"0.00 %", 12.345, "12.35 %"},
        {"0.000", 1234.5678, "1234.568"},
        {"0.000", 0.0005, "0.001"},
        {"0.##", 1e-20, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mask), c.value), QString::fromLatin1(c.expected))
            << c.mask << " " << c.value;

    // Values that are not finite ignore the mask and come out as words.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()),
              QStringLiteral("-INF"));
    // The "." in the mask only marks the place of the decimals; the character written is the
    // current separator.
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.5), QStringLiteral("2,50"));
}

TEST_F(NumberText, FormatFloatGroupsThousandsWhereTheMaskAsks)
{
    // A "," between the whole places turns grouping on, and groups of three go on beyond the
    // mask's width. With "000,000" the padding zeros are grouped as well: 34 gives "000 034".
    const struct {
        const char *mask;
        double value;
        const char *expected;
    } cases[] = {
        {"###,###,###,##0.00", 1234567.891, "1 234 567.89"},
        {"###,###,###,##0.00", 0, "0.00"},
        {"###,###,###,##0.00", -1234.5, "-1 234.50"},
        {"###,###,###,##0.00", -0.001, "0.00"},
        {"###,###,###,##0.00", 999.999, "1 000.00"}, // rounding carries into a new group
        {"###,###,###,##0.00", 999.99, "999.99"},
        {"###,###,###,##0.00", 0.5, "0.50"},
        {"###,###,###,##0", 1234567, "1 234 567"},
        {"###,###,###,##0", 123, "123"},
        {"###,###,###,##0", -100000, "-100 000"},
        {"###,###,###,##0", 12345678901234.0, "12 345 678 901 234"}, // wider than the mask
        {"#,##0.00 р", 2500, "2 500.00 р"},
        {"000,000", 34, "000 034"},
        {"0.00,0", 1234.5, "1234.500"},   // a "," among the decimals groups nothing
        {"Итого, шт: 0", 1234, "Итого, шт: 1234"}, // nor one before the places
    };
    // UTF-8 here, unlike the table above, because some masks hold Cyrillic text.
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;

    SetDecimalSeparator(QLatin1Char(','));
    // A no-break space as separator shows that the groups use the setting, not a fixed blank.
    SetThousandSeparator(QChar(0x00A0));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891), QStringLiteral("1\u00A0234\u00A0567,89"));
}

TEST_F(NumberText, ReformatNumberTextAcceptsBothSeparators)
{
    // Either character is read as the decimal mark whatever the setting is; the setting decides
    // only how the result is written.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SetDecimalSeparator(separator);
        const QString expected = QStringLiteral("1") + separator + QStringLiteral("50");
        EXPECT_EQ(ReformatNumberText(QStringLiteral("1,5"), QStringLiteral("0.00"), false), expected);
        EXPECT_EQ(ReformatNumberText(QStringLiteral("1.5"), QStringLiteral("0.00"), false), expected);
    }
    // Empty text counts as zero. The comma comes from the loop's last pass, which left "," as the
    // separator.
    EXPECT_EQ(ReformatNumberText(QString(), QStringLiteral("0.00"), false), QStringLiteral("0,00"));
}

TEST_F(NumberText, ReformatNumberTextTellsTheUserOnlyWhenAsked)
{
    QStringList shown;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            shown.append(text);
            return int(mrOk);
        });
    // "1e999" is too large for a double and "nan" is not a number a user may enter; both raise
    // like plain garbage.
    for (const char *text : {"abc", "1.2.3", "1e999", "nan"})
        EXPECT_THROW(ReformatNumberText(QString::fromLatin1(text), QStringLiteral("0.00"), false),
                     EConvertError)
            << text;
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_THROW(ReformatNumberText(QStringLiteral("1,2x"), QStringLiteral("0.00"), true), EConvertError);
    // The message shows the text after its comma became a point: "1,2x" is reported as "1.2x".
    EXPECT_EQ(shown, QStringList{QStringLiteral("Внимание! Ошибка конвертации числа: 1.2x")});
    // The handler refers to the local list, so it must not stay installed after the test.
    SetMessageDialogHandler(previous);
}

} // namespace
