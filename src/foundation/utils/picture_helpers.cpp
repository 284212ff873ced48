/*
 * Re-encodes pictures between byte streams and QImage, and crops or resizes them in memory.
 * Decoded and Encoded are the two halves that the stream functions combine, and both report
 * failure by raising EConvertError. Results are assigned only after the conversion that yields
 * them has succeeded, so a failed conversion leaves that argument as it was. CompactBitmapToStream
 * is the exception in method: it builds the bitmap file by hand, using RunLength to find the runs,
 * and falls back to the plain encoder for pictures it cannot index.
 */
#include "foundation/utils/picture_helpers.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QImage Decoded(const QByteArray &stream)
{
    QImage image;
    if (!LoadWholePicture(image, stream))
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
    // Only whole groups of eight inside the limit are loaded, so nothing past the row is read; the
    // loads are unaligned because a run may start at any pixel.
    for (; limit - run >= 8; run += 8) {
        const auto *at = reinterpret_cast<const __m128i *>(row + run);
        const __m128i low = _mm_cmpeq_epi32(_mm_or_si128(_mm_loadu_si128(at), alpha), wanted);
        const __m128i high = _mm_cmpeq_epi32(_mm_or_si128(_mm_loadu_si128(at + 1), alpha), wanted);
        const unsigned same = unsigned(_mm_movemask_ps(_mm_castsi128_ps(low)))
            | unsigned(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4;
        // Bit n of the mask stands for pixel n of the group, so the count of low one bits is the
        // number of pixels that still match: 0b00000111 adds 3 to the run.
        if (same != 0xFF)
            return run + std::countr_one(same);
    }
#endif
    // Takes the fewer than eight pixels left over, or the whole row where SSE2 is not available.
    while (run < limit && (row[run] | 0xFF000000u) == colour)
        ++run;
    return run;
}

} // namespace

void ConvertImageToBmp(QImage &Bitmap, const QByteArray &Stream)
{
    // The detour through BMP bytes is what gives the picture the form a bitmap file keeps;
    // assigning the first decoding would skip that.
    Bitmap = Decoded(Encoded(Decoded(Stream), "BMP"));
}

void ConvertBitmapStream(QByteArray &Stream, const QString &Extension)
{
    // Formats are listed in lower case without a dot, so ".PNG" is looked up as "png". The check
    // comes before any decoding.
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
    // The scan below reads four-byte pixels and drops their alpha, which loses nothing only in
    // Format_RGB32. A null image also goes this way, and saving it raises.
    if (Bitmap.isNull() || Bitmap.format() != QImage::Format_RGB32) {
        PlainBitmapToStream(Bitmap, Stream);
        return;
    }
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    QList<QRgb> palette;
    QHash<QRgb, uchar> index;
    std::vector<char> runs;
    // Eight bytes a row hold three runs and the end mark: a one-coloured row of 600 pixels becomes
    // 255 + 255 + 90. It is only a first guess, and the vector grows when rows need more.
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
            // The copied length includes the 0 0 that ends the row. The pointers are taken after
            // the resize, which may move the buffer.
            const std::size_t length = start - previousRuns;
            runs.resize(start + length);
            std::copy_n(runs.data() + previousRuns, length, runs.data() + start);
            previousRuns = start;
            previous = row;
            continue;
        }
        for (int x = 0; x < width;) {
            const QRgb colour = row[x] | 0xFF000000u;
            // A count is stored in one byte, so longer stretches are split at 255; the row's end
            // also ends a run, as each row is encoded separately.
            const int run = RunLength(row + x, std::min(width - x, MaxRun), colour);
            auto known = index.constFind(colour);
            if (known == index.constEnd()) {
                // The 257th colour has no one-byte index. Stream has not been touched yet, so the
                // plain form simply replaces the work done so far.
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
    // 0 1 marks the end of the whole bitmap, after the last row's own 0 0.
    runs.push_back('\0');
    runs.push_back('\1');

    constexpr int FileHeader = 14;
    constexpr int InfoHeader = 40;
    // Pixel data follows both headers and four bytes for each palette entry: with two colours it
    // starts at 14 + 40 + 8 = 62.
    const int offset = FileHeader + InfoHeader + 4 * int(palette.size());
    const int size = int(runs.size());
    QByteArray bytes;
    bytes.reserve(offset + size);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Bitmap files are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + size) << quint16(0) << quint16(0) << quint32(offset);
    // A positive height declares the rows as bottom up, which must match the order of the loop
    // above.
    out << quint32(InfoHeader) << qint32(width) << qint32(height) << quint16(1) << quint16(8)
        << quint32(1) // BI_RLE8
        << quint32(size) << qint32(Bitmap.dotsPerMeterX()) << qint32(Bitmap.dotsPerMeterY())
        << quint32(palette.size()) << quint32(0);
    // Entries go out in the order the colours were first met, which is the order their indexes
    // were given in.
    for (const QRgb colour : palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(runs.data(), size);
    Stream = bytes;
}

void PictureFromBitmapStream(QByteArray &Stream, QImage &Picture)
{
    // Picture also keeps its earlier content here.
    if (Stream.isEmpty())
        return;
    Stream = Encoded(Decoded(Stream), "PNG");
    // Decoded from the new PNG bytes, so the image matches what the stream now holds.
    Picture = Decoded(Stream);
}

void CropBitmap(QImage &Bitmap, int X, int Y, int Width, int Height)
{
    // Parts of the rectangle outside the bitmap are filled with zero pixels, so the result has the
    // requested size.
    Bitmap = Bitmap.copy(X, Y, Width, Height);
}

void StretchBitmap(QImage &Bitmap, int Width, int Height)
{
    Bitmap = Bitmap.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
