#include "foundation/utils/password_scrambling.h"

#include "foundation/utils/hex_base64.h"
#include "foundation/xml/scramble_buffer.h"
#include "platform/ansi_code_page.h"

namespace {

// The key triple of stored passwords. Only the low 16 bits of the running
// key reach the output, so the block scrambler serves with 16-bit values.
// Stored passwords can be read only with the values they were written with.
constexpr int PasswordStartKey = 0x4C1D;
constexpr int PasswordMultKey = 0x6E35;
constexpr int PasswordAddKey = 0x2B97;

// Mixed into the first byte of the older host-password form.
constexpr char HostPasKey = char(0xA7);

QByteArray Scrambled(QByteArray bytes)
{
    ScrambleBuffer(bytes.data(), bytes.size(), PasswordStartKey, PasswordMultKey, PasswordAddKey);
    return bytes;
}

QByteArray Unscrambled(QByteArray bytes)
{
    UnscrambleBuffer(bytes.data(), bytes.size(), PasswordStartKey, PasswordMultKey, PasswordAddKey);
    return bytes;
}

} // namespace

QString ScrambleStoredPassword(const QString &password)
{
    if (password.isEmpty())
        return QString();
    return QLatin1Char('*') + StreamToHex(Scrambled(password.toUtf8()));
}

QByteArray ScrambleStoredPasswordRaw(const QString &password)
{
    return Scrambled(TextToAnsi(password));
}

QString UnscrambleStoredPassword(const QString &stored)
{
    if (stored.startsWith(QLatin1Char('*')))
        return QString::fromUtf8(Unscrambled(HexToStream(QStringView(stored).mid(1))));
    return AnsiToText(Unscrambled(TextToAnsi(stored)));
}

QByteArray EncodeHostPas(const QByteArray &s)
{
    QByteArray r = s;
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = char(s[i] ^ (i == 0 ? HostPasKey : r[i - 1]));
    return r;
}

QByteArray DecodeHostPasOld(const QByteArray &r)
{
    QByteArray s = r;
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = char(r[i] ^ (i == 0 ? HostPasKey : r[i - 1]));
    return s;
}
