/*
 * Writes bytes as hexadecimal or Base64 text through Qt and reads them back strictly. Hexadecimal
 * is parsed here digit by digit, so that an error can name the position of the bad character;
 * Base64 is decoded by Qt, with a length check added.
 */
#include "foundation/utils/hex_base64.h"

#include "platform/errors.h"

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

[[noreturn]] void RaiseBadHex(qsizetype index)
{
    // The index counts from 0, the position shown to the user from 1.
    throw EConvertError(QStringLiteral("{Некорректная шестнадцатеричная запись в позиции %d}"),
                        {QString::number(index + 1)});
}

} // namespace

QString StreamToHex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

QByteArray HexToStream(QStringView text)
{
    // Rounded up to hold an odd last digit: "ABC" needs (3 + 1) / 2 = 2 bytes, AB and 0C. The loop
    // sets every byte or raises, so no uninitialised byte is returned.
    QByteArray bytes((text.size() + 1) / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const bool alone = i + 1 == text.size();
        const int high = alone ? 0 : HexDigit(text[i]);
        if (high < 0)
            RaiseBadHex(i);
        const int low = HexDigit(text[alone ? i : i + 1]);
        if (low < 0)
            RaiseBadHex(alone ? i : i + 1);
        bytes[i / 2] = char(high << 4 | low);
    }
    return bytes;
}

QString StreamToBase64(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toBase64());
}

QByteArray Base64ToStream(QStringView text)
{
    // An empty text passes the length check below and gives no bytes.
    const QByteArray latin = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // Qt also takes unpadded text, which here means it was cut short.
    if (text.size() % 4 != 0 || !decoded)
        throw EConvertError(QStringLiteral("{Некорректная запись Base64}"));
    return decoded.decoded;
}
