#include "foundation/utils/crc32.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Bit by bit, without any table: the reflected polynomial, start 0, no inversions.
quint32 ReferenceCRC(quint32 crc, QByteArrayView bytes)
{
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(CRC32, KnownValues)
{
    EXPECT_EQ(CRC32OfBuffer(QByteArrayView("abc")), 0xCA6598D0u);
    EXPECT_EQ(CRC32OfBuffer(QByteArrayView()), 0u);
    EXPECT_EQ(CRC32OfString(QStringLiteral("abc")), 0xCA6598D0u);
    EXPECT_EQ(CRC32OfString(QString()), 0u);
    EXPECT_EQ(CRC32OfChars(0, QStringLiteral("abc")), 0xCA6598D0u);
    EXPECT_EQ(CRC32Update(CRC32Update(CRC32Update(0, 'a'), 'b'), 'c'), 0xCA6598D0u);
}

TEST(CRC32, AgreesWithBitwiseReference)
{
    QRandomGenerator random(42);
    for (int length : {1, 2, 3, 7, 8, 15, 16, 63, 64, 1000, 4099}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        EXPECT_EQ(CRC32OfBuffer(bytes), ReferenceCRC(0, bytes)) << length;
        quint32 crc = 0;
        for (const char b : bytes)
            crc = CRC32Update(crc, quint8(b));
        EXPECT_EQ(crc, ReferenceCRC(0, bytes)) << length;
    }
}

TEST(CRC32, TextForms)
{
    // Texts go through Windows-1251: "Ф" is the byte D4.
    EXPECT_EQ(CRC32OfString(QStringLiteral("Фа")), ReferenceCRC(0, QByteArrayView("\xD4\xE0")));
    // Characters give their low byte: U+0424 gives 24, which is "$".
    EXPECT_EQ(CRC32OfChars(0, QStringLiteral("Ф")), ReferenceCRC(0, QByteArrayView("$")));
    // A count takes the first characters; a start value continues a sum.
    EXPECT_EQ(CRC32OfChars(0, QStringLiteral("abcdef"), 3), 0xCA6598D0u);
    EXPECT_EQ(CRC32OfChars(0, QStringLiteral("abc"), 99), 0xCA6598D0u);
    EXPECT_EQ(CRC32OfChars(CRC32OfChars(0, QStringLiteral("ab")), QStringLiteral("c")), 0xCA6598D0u);
    EXPECT_EQ(CRC32OfChars(7, QString()), 7u);
}

} // namespace
