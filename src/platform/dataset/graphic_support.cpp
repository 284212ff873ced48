#include "platform/dataset/graphic_support.h"
#include "platform/ansi_code_page.h"

#include "platform/errors.h"
#include "platform/metafile_picture.h"
#include "platform/short_picture.h"

#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr int BitmapHeaderSize = 8;

bool HasBitmapHeader(const QByteArray &bytes)
{
    return bytes.size() > BitmapHeaderSize - 1 && qFromLittleEndian<quint16>(bytes.constData()) == 1 &&
           qFromLittleEndian<quint16>(bytes.constData() + 2) == 256 &&
           qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - BitmapHeaderSize);
}

const char *QtFormat(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Icon: return "ICO";
    case PictureFormat::Bitmap: return "BMP";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPG";
    default: return nullptr;
    }
}

} // namespace

QByteArray StoredPictureBytes(const QByteArray &bytes)
{
    return HasBitmapHeader(bytes) ? bytes.mid(BitmapHeaderSize) : bytes;
}

QImage StoredPicture(const QByteArray &stored)
{
    const QByteArray bytes = StoredPictureBytes(stored);
    const PictureFormat format = PictureFormatOf(bytes);
    if (format == PictureFormat::None)
        return QImage();
    try {
        return DecodePicture(bytes, QtFormat(format));
    } catch (const EConvertError &) {
        return QImage();
    }
}

QImage PictureOf(const Field &field)
{
    if (const auto *picture = dynamic_cast<const TEnhBlobField *>(&field)) {
        QImage shown;
        picture->SaveToPicture(shown);
        return shown;
    }
    if (field.IsNull())
        return QImage();
    try {
        return DecodePicture(field.AsBytes());
    } catch (const EConvertError &) {
        return QImage();
    }
}

PictureFormat PictureFormatOf(QByteArrayView bytes)
{
    if (bytes.size() < 2)
        return PictureFormat::None;
    switch (qFromLittleEndian<qint16>(bytes.data())) {
    case 0: return PictureFormat::Icon;
    case 19778: return PictureFormat::Bitmap;
    case 20617: return PictureFormat::Png;
    case -12841: return PictureFormat::Metafile;
    case -9985: return PictureFormat::Jpeg;
    // Standard and enhanced metafiles begin with a small number of their own.
    default: return IsMetafile(bytes) ? PictureFormat::Metafile : PictureFormat::None;
    }
}

TEnhBlobField::TEnhBlobField(const QString &fieldName, FieldType dataType, FieldKind kind)
    : BlobField(fieldName, dataType, kind)
{
}

PictureFormat TEnhBlobField::Format() const
{
    return PictureFormatOf(AsBytes());
}

void TEnhBlobField::SaveToStrings(QStringList &strings) const
{
    QString text;
    if (IsTextType(DataType())) {
        text = AsString();
    } else {
        const QByteArray bytes = AsBytes();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            text = QString::fromUtf8(bytes.mid(3));
        else if (bytes.startsWith("\xFF\xFE"))
            text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
        else
            text = AnsiToText(bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    strings = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TEnhBlobField::SaveToBitmap(QImage &bitmap) const
{
    if (!LoadWholePicture(bitmap, StoredPictureBytes(AsBytes()), "BMP"))
        throw EConvertError(QStringLiteral("{Поле %s не содержит точечного рисунка}"), {FieldName()});
}

void TEnhBlobField::SaveToAnyImage(QImage &image) const
{
    const QByteArray bytes = StoredPictureBytes(AsBytes());
    if (bytes.isEmpty())
        return;
    // A metafile that cannot be drawn says why.
    if (IsMetafile(bytes)) {
        image = RenderMetafile(bytes);
        return;
    }
    if (!LoadWholePicture(image, bytes, QtFormat(PictureFormatOf(bytes))))
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок поля %s}"), {FieldName()});
}

void TEnhBlobField::SaveToPicture(QImage &picture) const
{
    picture = QImage();
    if (PictureFormatOf(StoredPictureBytes(AsBytes())) == PictureFormat::None)
        return;
    try {
        SaveToAnyImage(picture);
    } catch (const Exception &) {
        picture = QImage(); // a damaged picture shows as none
    }
}

void TEnhBlobField::AssignTo(QImage &bitmap) const
{
    const QByteArray bytes = AsBytes();
    if (PictureFormatOf(bytes) != PictureFormat::Jpeg) {
        SaveToBitmap(bitmap);
        return;
    }
    QImage jpeg;
    if (!LoadWholePicture(jpeg, bytes, "JPG"))
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок поля %s}"), {FieldName()});
    if (bitmap.isNull())
        return;
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, jpeg);
}
