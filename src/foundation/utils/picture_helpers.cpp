#include "foundation/utils/picture_helpers.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QImage Decoded(const QByteArray &stream)
{
    QImage image;
    if (IsShortPicture(stream) || !image.loadFromData(stream))
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок}"));
    return image;
}

QByteArray Encoded(const QImage &image, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format.constData()))
        throw EConvertError(QStringLiteral("{Не удалось записать рисунок в формате %s}"), {QString::fromLatin1(format)});
    return bytes;
}

// Pixels from row[0] on that show colour (alpha ignored), at most limit (at
// least 1: row[0] is of that colour). Report drawings are mostly one colour,
// so runs are long and the scan goes eight pixels at a time.
int RunLength(const QRgb *row, int limit, QRgb colour)
{
    int run = 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(colour));
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; limit - run >= 8; run += 8) {
        const auto *at = reinterpret_cast<const __m128i *>(row + run);
        const __m128i low = _mm_cmpeq_epi32(_mm_or_si128(_mm_loadu_si128(at), alpha), wanted);
        const __m128i high = _mm_cmpeq_epi32(_mm_or_si128(_mm_loadu_si128(at + 1), alpha), wanted);
        const unsigned same = unsigned(_mm_movemask_ps(_mm_castsi128_ps(low)))
            | unsigned(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4;
        if (same != 0xFF)
            return run + std::countr_one(same);
    }
#endif
    while (run < limit && (row[run] | 0xFF000000u) == colour)
        ++run;
    return run;
}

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

} // namespace

bool IsShortPicture(const QByteArray &Stream)
{
    return IsShortBitmap(Stream) || IsShortJpeg(Stream);
}

void ConvertImageToBmp(QImage &Bitmap, const QByteArray &Stream)
{
    Bitmap = Decoded(Encoded(Decoded(Stream), "BMP"));
}

void ConvertBitmapStream(QByteArray &Stream, const QString &Extension)
{
    QByteArray format = Extension.toLower().toLatin1();
    if (format.startsWith('.'))
        format.remove(0, 1);
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw EConvertError(QStringLiteral("{Не удалось записать рисунок в формате %s}"), {Extension});
    Stream = Encoded(Decoded(Stream), format);
}

void BitmapToStream(const QImage &Bitmap, QByteArray &Stream)
{
    Stream = Encoded(Bitmap, "PNG");
}

void PlainBitmapToStream(const QImage &Bitmap, QByteArray &Stream)
{
    Stream = Encoded(Bitmap, "BMP");
}

void CompactBitmapToStream(const QImage &Bitmap, QByteArray &Stream)
{
    constexpr int MaxColours = 256;
    constexpr int MaxRun = 255;
    if (Bitmap.isNull() || Bitmap.format() != QImage::Format_RGB32) {
        PlainBitmapToStream(Bitmap, Stream);
        return;
    }
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    QList<QRgb> palette;
    QHash<QRgb, uchar> index;
    std::vector<char> runs;
    runs.reserve(std::size_t(height) * 8);
    const std::size_t rowBytes = std::size_t(width) * sizeof(QRgb);
    const QRgb *previous = nullptr;
    std::size_t previousRuns = 0;
    // Rows bottom up, each a list of (count, colour index) runs ended by 0 0.
    // A row like the one before it (a drawing's blank rows) repeats its runs.
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(Bitmap.constScanLine(y));
        const std::size_t start = runs.size();
        if (previous && std::memcmp(row, previous, rowBytes) == 0) {
            const std::size_t length = start - previousRuns;
            runs.resize(start + length);
            std::copy_n(runs.data() + previousRuns, length, runs.data() + start);
            previousRuns = start;
            previous = row;
            continue;
        }
        for (int x = 0; x < width;) {
            const QRgb colour = row[x] | 0xFF000000u;
            const int run = RunLength(row + x, std::min(width - x, MaxRun), colour);
            auto known = index.constFind(colour);
            if (known == index.constEnd()) {
                if (palette.size() == MaxColours) {
                    PlainBitmapToStream(Bitmap, Stream);
                    return;
                }
                known = index.insert(colour, uchar(palette.size()));
                palette.append(colour);
            }
            runs.push_back(char(run));
            runs.push_back(char(*known));
            x += run;
        }
        runs.push_back('\0');
        runs.push_back('\0');
        previousRuns = start;
        previous = row;
    }
    runs.push_back('\0');
    runs.push_back('\1');

    constexpr int FileHeader = 14;
    constexpr int InfoHeader = 40;
    const int offset = FileHeader + InfoHeader + 4 * int(palette.size());
    const int size = int(runs.size());
    QByteArray bytes;
    bytes.reserve(offset + size);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + size) << quint16(0) << quint16(0) << quint32(offset);
    out << quint32(InfoHeader) << qint32(width) << qint32(height) << quint16(1) << quint16(8)
        << quint32(1) // BI_RLE8
        << quint32(size) << qint32(Bitmap.dotsPerMeterX()) << qint32(Bitmap.dotsPerMeterY())
        << quint32(palette.size()) << quint32(0);
    for (const QRgb colour : palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(runs.data(), size);
    Stream = bytes;
}

void PictureFromBitmapStream(QByteArray &Stream, QImage &Picture)
{
    if (Stream.isEmpty())
        return;
    Stream = Encoded(Decoded(Stream), "PNG");
    Picture = Decoded(Stream);
}

void CropBitmap(QImage &Bitmap, int X, int Y, int Width, int Height)
{
    Bitmap = Bitmap.copy(X, Y, Width, Height);
}

void StretchBitmap(QImage &Bitmap, int Width, int Height)
{
    Bitmap = Bitmap.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
