#include "foundation/format_settings.h"
#include "platform/dataset/field_value.h"

#include <gtest/gtest.h>

TEST(FormatSettings, DecimalSeparatorIsProcessWideAndReachesFieldTexts)
{
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(FieldFormats().DecimalSeparator, QLatin1Char(','));
    SetDecimalSeparator(saved);
}
