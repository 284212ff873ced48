#include "platform/short_picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace {

// Whether the run codes of a bitmap leave part of it unpainted: they stop
// (at its end-of-bitmap code or at the data's end) before its last row, or
// their runs paint fewer pixels than it has, line ends and deltas skipping
// the rest. The reader would make up what is missing, and two bytes of runs
// paint at most 255 pixels, so a few bytes cannot claim a huge picture.
bool RunsPaintLess(const uchar *codes, qint64 size, qint64 width, qint64 height, bool fourBits)
{
    constexpr uchar Escape = 0, EndOfLine = 0, EndOfBitmap = 1, Delta = 2;
    const qint64 area = width * height;
    qint64 row = 0, pixels = 0;
    for (qint64 at = 0; at + 1 < size && (row < height - 1 || pixels < area);) {
        const uchar count = codes[at], code = codes[at + 1];
        at += 2;
        if (count != Escape) {
            pixels += count;
        } else if (code == EndOfLine) {
            ++row;
        } else if (code == EndOfBitmap) {
            break;
        } else if (code == Delta) {
            if (at + 1 < size)
                row += codes[at + 1];
            at += 2;
        } else { // that many pixels as they are, padded to a whole word
            pixels += code;
            const qint64 bytes = fourBits ? (code + 1) / 2 : code;
            at += (bytes + 1) / 2 * 2;
        }
    }
    return row < height - 1 || pixels < area;
}

bool IsShortBitmap(const QByteArray &Stream)
{
    constexpr qsizetype FileHeader = 14;
    constexpr qsizetype CoreHeader = 12;
    constexpr qsizetype InfoHeader = 40;
    if (!Stream.startsWith("BM"))
        return false;
    // Qt's reader takes a cut header too, its missing fields as zeros.
    if (Stream.size() < FileHeader + 4)
        return true;
    const char *bytes = Stream.constData();
    const qint64 headerSize = qFromLittleEndian<quint32>(bytes + 14);
    const bool core = headerSize == CoreHeader;
    if (Stream.size() < FileHeader + (core ? CoreHeader : InfoHeader))
        return true;
    if (!core && headerSize < InfoHeader)
        return false;
    const qint64 width = core ? qFromLittleEndian<quint16>(bytes + 18) : qFromLittleEndian<qint32>(bytes + 18);
    const qint64 height = core ? qFromLittleEndian<quint16>(bytes + 20) : qFromLittleEndian<qint32>(bytes + 22);
    const qint64 bitCount = qFromLittleEndian<quint16>(bytes + (core ? 24 : 28));
    const quint32 compression = core ? 0 : qFromLittleEndian<quint32>(bytes + 30);
    // Run-coded pixels promise the size the header gives them; plain rows
    // promise every row, each padded to four bytes.
    constexpr quint32 Plain = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
    const qint64 offset = std::max<qint64>(qFromLittleEndian<quint32>(bytes + 10), FileHeader + headerSize);
    const qint64 data = Stream.size() - offset;
    if (compression == Rle8 || compression == Rle4)
        return data < qint64(qFromLittleEndian<quint32>(bytes + 34))
            || RunsPaintLess(reinterpret_cast<const uchar *>(bytes) + offset, data, std::abs(width), std::abs(height),
                             compression == Rle4);
    if (compression != Plain && compression != BitFields && compression != AlphaBitFields)
        return false;
    const qint64 rowBytes = (std::abs(width) * bitCount + 31) / 32 * 4;
    return data < 0 || (rowBytes > 0 && std::abs(height) > data / rowBytes);
}

// The blocks of 8 x 8 samples of a JPEG frame, from its frame header.
qint64 FrameBlocks(const uchar *frame, qint64 size)
{
    if (size < 6)
        return 0;
    const qint64 height = qFromBigEndian<quint16>(frame + 1);
    const qint64 width = qFromBigEndian<quint16>(frame + 3);
    const qint64 components = std::min<qint64>(frame[5], (size - 6) / 3);
    const auto sampling = [frame](qint64 c) { return frame[6 + 3 * c + 1]; };
    int maxH = 1, maxV = 1;
    for (qint64 c = 0; c < components; ++c) {
        maxH = std::max(maxH, sampling(c) >> 4);
        maxV = std::max(maxV, sampling(c) & 15);
    }
    const auto blocks = [](qint64 samples, int factor, int max) { return ((samples * factor + max - 1) / max + 7) / 8; };
    qint64 total = 0;
    for (qint64 c = 0; c < components; ++c)
        total += blocks(width, sampling(c) >> 4, maxH) * blocks(height, sampling(c) & 15, maxV);
    return total;
}

// Whether the coded data of a JPEG file's scans has fewer bits than its
// frame has blocks. Huffman coding spends at least one bit on every block,
// so such a file lacks data its reader would make up (a scan header with
// nothing behind it, say). Arithmetic coding can spend less, but pictures
// are not stored that way.
bool IsShortJpeg(const QByteArray &Stream)
{
    if (!Stream.startsWith("\xFF\xD8"))
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(Stream.constData());
    const qint64 size = Stream.size();
    // A marker other than a restart, which a scan's data may hold.
    const auto segmentAt = [&](qint64 at) {
        return bytes[at] == 0xFF && bytes[at + 1] != 0 && bytes[at + 1] != 0xFF
            && (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7);
    };
    constexpr uchar HuffmanTables = 0xC4, Extension = 0xC8, ArithmeticTables = 0xCC;
    constexpr uchar Start = 0xD8, End = 0xD9, Scan = 0xDA, Temporary = 0x01;
    qint64 blocks = 0, coded = 0;
    bool framed = false;
    for (qint64 at = 2; at + 3 < size;) {
        if (!segmentAt(at)) {
            ++at; // fill bytes and stray bytes, which readers skip
            continue;
        }
        const uchar marker = bytes[at + 1];
        if (marker == End)
            break;
        if (marker == Start || marker == Temporary) { // markers without a length
            at += 2;
            continue;
        }
        const qint64 start = at + 4;
        const qint64 end = std::min(size, at + 2 + qFromBigEndian<quint16>(bytes + at + 2));
        if (!framed && (marker & 0xF0) == 0xC0 && marker != HuffmanTables && marker != Extension
            && marker != ArithmeticTables) {
            framed = true;
            blocks = FrameBlocks(bytes + start, end - start);
        }
        at = std::max(end, start);
        if (marker != Scan)
            continue;
        const qint64 data = at;
        while (at + 1 < size && !segmentAt(at))
            ++at;
        coded += (at + 1 < size ? at : size) - data;
    }
    return coded * 8 < blocks;
}

// No coding packs more pixels into a byte than this (deflate or LZW codes
// of a one-colour, one-bit picture come nearest, at about half of it).
constexpr qint64 MaxPixelsPerByte = 16384;

// The pixels a stream's reader makes: a GIF's reader fills its logical
// screen whatever its frames cover; the others the size their header gives.
qint64 ClaimedPixels(const QByteArray &Stream)
{
    QBuffer buffer;
    buffer.setData(Stream);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if ((Stream.startsWith("GIF87a") || Stream.startsWith("GIF89a")) && Stream.size() >= 10) {
        const char *screen = Stream.constData() + 6;
        pixels = std::max(pixels, qint64(qFromLittleEndian<quint16>(screen)) * qFromLittleEndian<quint16>(screen + 2));
    }
    return pixels;
}

} // namespace

bool IsShortPicture(const QByteArray &Stream)
{
    return IsShortBitmap(Stream) || IsShortJpeg(Stream) || ClaimedPixels(Stream) > MaxPixelsPerByte * Stream.size();
}

bool LoadWholePicture(QImage &Picture, const QByteArray &Stream, const char *Format)
{
    QImage loaded;
    if (IsShortPicture(Stream) || !loaded.loadFromData(Stream, Format))
        return false;
    Picture = loaded;
    return true;
}
