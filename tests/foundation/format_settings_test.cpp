#include "foundation/format_settings.h"

#include <gtest/gtest.h>

TEST(FormatSettings, DecimalSeparatorIsProcessWide)
{
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    SetDecimalSeparator(saved);
}
