/*
 * Checks that the decimal separator and short date format set here are the very settings that
 * field texts are written and read with.
 */
#include "foundation/format_settings.h"
#include "platform/dataset/field_value.h"

#include <gtest/gtest.h>

TEST(FormatSettings, DecimalSeparatorIsProcessWideAndReachesFieldTexts)
{
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(FieldFormats().DecimalSeparator, QLatin1Char(','));
    // The checks above are EXPECT and not ASSERT, so this line is reached after a failure too.
    SetDecimalSeparator(saved);
}

TEST(FormatSettings, ShortDateFormatIsTheOneFieldTextsUse)
{
    const QString saved = ShortDateFormat();
    SetShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(FieldFormats().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(TextToDate(QStringLiteral("2024-02-05")).date(), QDate(2024, 2, 5));
    SetShortDateFormat(saved);
    EXPECT_EQ(ShortDateFormat(), saved);
}
