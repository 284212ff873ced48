#include "foundation/utils/picture_helpers.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>

namespace {

QImage Decoded(const QByteArray &stream)
{
    QImage image;
    if (!image.loadFromData(stream))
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

} // namespace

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
    QByteArray runs;
    // Rows bottom up, each a list of (count, colour index) runs ended by 0 0.
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(Bitmap.constScanLine(y));
        for (int x = 0; x < width;) {
            const QRgb colour = row[x] | 0xFF000000u;
            int run = 1;
            while (x + run < width && run < MaxRun && (row[x + run] | 0xFF000000u) == colour)
                ++run;
            auto known = index.constFind(colour);
            if (known == index.constEnd()) {
                if (palette.size() == MaxColours) {
                    PlainBitmapToStream(Bitmap, Stream);
                    return;
                }
                known = index.insert(colour, uchar(palette.size()));
                palette.append(colour);
            }
            runs.append(char(run)).append(char(*known));
            x += run;
        }
        runs.append('\0').append('\0');
    }
    runs.append('\0').append('\1');

    constexpr int FileHeader = 14;
    constexpr int InfoHeader = 40;
    const int offset = FileHeader + InfoHeader + 4 * int(palette.size());
    QByteArray bytes;
    bytes.reserve(offset + runs.size());
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + runs.size()) << quint16(0) << quint16(0) << quint32(offset);
    out << quint32(InfoHeader) << qint32(width) << qint32(height) << quint16(1) << quint16(8)
        << quint32(1) // BI_RLE8
        << quint32(runs.size()) << qint32(Bitmap.dotsPerMeterX()) << qint32(Bitmap.dotsPerMeterY())
        << quint32(palette.size()) << quint32(0);
    for (const QRgb colour : palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(runs.constData(), int(runs.size()));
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
