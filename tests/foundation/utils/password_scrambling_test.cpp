/*
 * Checks that scrambled passwords can be read back. Stored passwords have two forms, a "*"
 * followed by hexadecimal pairs and an older one of raw bytes, and UnscrambleStoredPassword reads
 * both. Host passwords use a separate pair of functions that work on bytes.
 */
#include "foundation/utils/password_scrambling.h"

#include "platform/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// One letter, punctuation, Cyrillic text that takes two bytes a letter, and a long run of equal
// letters.
const QStringList Passwords = {QStringLiteral("a"), QStringLiteral("secret"),
                               QStringLiteral("p@ss w0rd!*"), QStringLiteral("Пароль2"),
                               QString(40, QLatin1Char('z'))};

TEST(PasswordScrambling, StoredFormRoundTrips)
{
    const QRegularExpression form(QStringLiteral("^\\*([0-9A-F]{2})+$"));
    for (const QString &password : Passwords) {
        const QString stored = ScrambleStoredPassword(password);
        EXPECT_TRUE(form.match(stored).hasMatch()) << stored.toStdString();
        // The length follows the UTF-8 bytes, not the letters: "Пароль2" has 13 bytes and gives 1
        // + 26 = 27 characters.
        EXPECT_EQ(stored.size(), 1 + 2 * password.toUtf8().size());
        EXPECT_FALSE(stored.contains(password));
        EXPECT_EQ(UnscrambleStoredPassword(stored), password);
    }
    EXPECT_EQ(ScrambleStoredPassword(QString()), QString());
    EXPECT_EQ(UnscrambleStoredPassword(QString()), QString());
    EXPECT_THROW(UnscrambleStoredPassword(QStringLiteral("*0G")), EConvertError);
}

TEST(PasswordScrambling, OlderRawFormReadsBackFromItsText)
{
    // The older form lives in text columns as Windows-1251 characters.
    QStringDecoder ansi("windows-1251");
    for (const QString &password : Passwords) {
        const QByteArray raw = ScrambleStoredPasswordRaw(password);
        EXPECT_NE(raw, password.toUtf8());
        EXPECT_EQ(UnscrambleStoredPassword(ansi.decode(raw)), password);
    }
}

TEST(PasswordScrambling, EachByteDependsOnThoseBefore)
{
    const QString a = ScrambleStoredPassword(QStringLiteral("aaaa"));
    // Equal letters must not give equal pairs.
    EXPECT_NE(a.mid(1, 2), a.mid(3, 2));
    // Seven characters are the "*" and three pairs; changing the fourth letter must leave them as
    // they were.
    EXPECT_EQ(ScrambleStoredPassword(QStringLiteral("aaab")).left(7), a.left(7));
}

TEST(HostPassword, RoundTripsEveryByte)
{
    EXPECT_TRUE(EncodeHostPas(QByteArray()).isEmpty());
    EXPECT_TRUE(DecodeHostPasOld(QByteArray()).isEmpty());
    // Includes the zero byte, which must not end the text early.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(DecodeHostPasOld(EncodeHostPas(one)), one) << b;
    }
    for (const QByteArray &s : {QByteArray("x"), QByteArray("SYSDBA"), QByteArray("\x00\xff\x00", 3),
                                QByteArray("\xcf\xe0\xf0\xee\xeb\xfc")}) {
        const QByteArray r = EncodeHostPas(s);
        // The sizes have to agree before the loop below indexes both arrays.
        ASSERT_EQ(r.size(), s.size());
        // Each byte is mixed with the encoded byte before it.
        for (qsizetype i = 1; i < s.size(); ++i)
            EXPECT_EQ(char(r[i] ^ r[i - 1]), s[i]);
        EXPECT_EQ(DecodeHostPasOld(r), s);
    }
}

} // namespace
