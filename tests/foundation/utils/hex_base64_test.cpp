/*
 * Checks that bytes survive the way to hexadecimal or Base64 text and back, and that damaged text
 * raises EConvertError instead of giving partial data.
 */
#include "foundation/utils/hex_base64.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

QByteArray AllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

TEST(HexBase64, KnownForms)
{
    EXPECT_EQ(StreamToHex(QByteArrayView("\x0a\xff\x10", 3)), QStringLiteral("0AFF10"));
    EXPECT_EQ(HexToStream(u"0aFf10"), QByteArray("\x0a\xff\x10", 3));
    EXPECT_EQ(HexToStream(u"ABC"), QByteArray("\xab\x0c", 2)); // an odd last digit is read alone
    EXPECT_EQ(HexToStream(u"f"), QByteArray("\x0f", 1));
    EXPECT_EQ(StreamToBase64(QByteArrayView("abcd")), QStringLiteral("YWJjZA=="));
    EXPECT_EQ(Base64ToStream(u"YWJjZA=="), QByteArray("abcd"));
}

TEST(HexBase64, RoundTrips)
{
    const QByteArray all = AllBytes();
    // The step grows with the length: 0, 1, 2, 3, 5, 7, 10, 14 and so on up to 205. That covers
    // every remainder by 3, on which Base64 padding depends.
    for (qsizetype length = 0; length <= all.size(); length += 1 + length / 3) {
        const QByteArray bytes = all.left(length);
        EXPECT_EQ(HexToStream(StreamToHex(bytes)), bytes) << length;
        EXPECT_EQ(Base64ToStream(StreamToBase64(bytes)), bytes) << length;
    }
    EXPECT_FALSE(StreamToBase64(all).contains(QLatin1Char('\n')));
}

TEST(HexBase64, DamagedTextRaises)
{
    for (const char16_t *text : {u"G", u"ABX", u"0G", u"G0", u"Ж0", u" 0", u"0-"})
        EXPECT_THROW(HexToStream(text), EConvertError) << QString::fromUtf16(text).toStdString();
    // Missing padding, "=" inside the text, foreign characters and a line break are each refused.
    for (const char16_t *text : {u"YWJ", u"YWJjZA", u"YW=j", u"Y@Jj", u"ЖЖЖЖ", u"YWJj\nZA=="})
        EXPECT_THROW(Base64ToStream(text), EConvertError) << QString::fromUtf16(text).toStdString();
}

TEST(HexBase64, ErrorNamesThePosition)
{
    try {
        HexToStream(u"00A!");
        FAIL();
    } catch (const EConvertError &error) {
        // Positions count from 1: in "00A!" the bad character is the fourth.
        EXPECT_EQ(error.Arguments(), QStringList{QStringLiteral("4")});
    }
}

} // namespace
