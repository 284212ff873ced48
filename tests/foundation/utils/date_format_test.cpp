/*
 * Checks date and time formatting by tokens, and the short month-and-year form.
 */
#include "foundation/utils/date_format.h"

#include <gtest/gtest.h>

TEST(FormatDateTime, WritesTheTokensOfTheSystemsNotation)
{
    // One-digit parts make padded and plain tokens differ. "mm" is the month after "yyyy" but the
    // minute after "hh", and quoted text is copied: "yyyy 'mm' mm" gives "2024 mm 02".
    const QDateTime at(QDate(2024, 2, 5), QTime(7, 9, 3, 45));
    const struct {
        const char *format;
        const char *text;
    } cases[] = {
        {"yyyy", "2024"},         {"yy", "24"},     {"mm", "02"},          {"m", "2"},
        {"dd", "05"},             {"d", "5"},       {"YYYY-MM-DD", "2024-02-05"},
        {"hh:mm", "07:09"},       {"hh:nn:ss", "07:09:03"}, {"h:n:s.zzz", "7:9:3.045"},
        {"yyyy 'mm' mm", "2024 mm 02"}, {"A-", "A-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), at), QString::fromLatin1(c.text)) << c.format;
}

TEST(FormatMonthYear, PadsTheMonthToTwoDigitsAndTheYearToFour)
{
    EXPECT_EQ(FormatMonthYear(QDate(2024, 3, 5)), QStringLiteral("03.2024"));
    EXPECT_EQ(FormatMonthYear(QDate(2024, 12, 31)), QStringLiteral("12.2024"));
    EXPECT_EQ(FormatMonthYear(QDate(812, 1, 1)), QStringLiteral("01.0812"));
}
