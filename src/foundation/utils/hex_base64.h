#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Byte blocks (memory streams, blobs, pictures) as text. The readers raise
// EConvertError on a text that is not a whole, valid encoding, so a damaged
// value is never taken for shorter or different data.

// Two upper-case hexadecimal digits per byte.
QString StreamToHex(QByteArrayView bytes);
// Reads digits of either case, an odd last digit as a byte of its own; a
// non-digit raises.
QByteArray HexToStream(QStringView text);

// Standard alphabet with "=" padding, without line breaks.
QString StreamToBase64(QByteArrayView bytes);
// Accepts only padded text of that form.
QByteArray Base64ToStream(QStringView text);
