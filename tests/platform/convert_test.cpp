/*
 * Checks that whole numbers convert despite blanks around them, and that other texts raise an
 * error carrying the text.
 */
#include "platform/convert.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

TEST(Convert, WholeNumbersReadWithSpacesAround)
{
    EXPECT_EQ(StrToInt(QStringLiteral(" -42 ")), -42);
    EXPECT_EQ(StrToInt64(QStringLiteral("9000000000")), Q_INT64_C(9000000000));
}

TEST(Convert, AnythingElseRaisesTheConversionErrorWithTheText)
{
    // 9000000000 exceeds the 32-bit maximum of 2147483647, so StrToInt refuses what StrToInt64
    // reads.
    for (const QString &text : {QString(), QStringLiteral("1.5"), QStringLiteral("12a"), QStringLiteral("9000000000")}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Arguments(), QStringList{text});
        }
    }
}
