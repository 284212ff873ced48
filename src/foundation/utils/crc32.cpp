#include "foundation/utils/crc32.h"

#include "platform/ansi_code_page.h"

#include <zlib.h>

// zlib's crc32 inverts its start value on entry and its result on exit;
// inverting both around the call gives the variant without inversions, with
// zlib's fast table code doing the work.
static quint32 Continue(quint32 crc, const char *bytes, qsizetype length)
{
    // zlib answers a null buffer with its own start value.
    if (length == 0)
        return crc;
    return ~quint32(crc32_z(~crc, reinterpret_cast<const Bytef *>(bytes), size_t(length)));
}

quint32 CRC32Update(quint32 crc, quint8 byte)
{
    return Continue(crc, reinterpret_cast<const char *>(&byte), 1);
}

quint32 CRC32OfBuffer(QByteArrayView bytes)
{
    return Continue(0, bytes.data(), bytes.size());
}

quint32 CRC32OfString(const QString &text)
{
    return CRC32OfBuffer(TextToAnsi(text));
}

quint32 CRC32OfChars(quint32 start, const QString &text, qsizetype count)
{
    const qsizetype length = count <= 0 ? text.size() : qMin(count, text.size());
    QByteArray low(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        low[i] = char(text.at(i).unicode() & 0xFF);
    return Continue(start, low.constData(), length);
}
