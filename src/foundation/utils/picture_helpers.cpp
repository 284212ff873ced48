#include "foundation/utils/picture_helpers.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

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
