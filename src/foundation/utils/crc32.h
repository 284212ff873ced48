#pragma once

#include <QByteArrayView>
#include <QString>

// CRC-32 as the system stores it in offer files and beside constructions:
// the reflected table of polynomial EDB88320, start value 0 and no final
// inversion ("abc" gives CA6598D0, no bytes give 0).

quint32 CRC32Update(quint32 crc, quint8 byte);
// The bytes of a buffer, memory stream or blob.
quint32 CRC32OfBuffer(QByteArrayView bytes);
// The text in the Windows-1251 code page.
quint32 CRC32OfString(const QString &text);
// The low byte of each of the first count characters (all when count is 0),
// continuing from start; a count beyond the text stops at its end.
quint32 CRC32OfChars(quint32 start, const QString &text, qsizetype count = 0);
