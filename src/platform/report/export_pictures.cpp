/*
 * Turns report objects into picture bytes for embedding: drawn objects are painted alone on a
 * small page, and stored images pass through unchanged when their format is common, otherwise by
 * way of QImage to PNG.
 */
#include "platform/report/export_pictures.h"

#include "platform/report/report_painter.h"
#include "platform/short_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

const QList<QByteArray> CommonFormats{"png", "jpeg", "gif", "bmp"};
// Twice the page's resolution, and a margin for the pen that reaches out of
// the rectangle.
constexpr double DrawnScale = 2;
constexpr double DrawnMargin = 4;

} // namespace

DrawnObjectPicture DrawObjectPicture(ReportPagePainter &pagePainter, const PreparedObject &object)
{
    // normalized copes with a line drawn backwards. A rectangle at 10,20 sized 100 by 0 gives an
    // area at 6,16 sized 108 by 8 and an image of 216 by 16 pixels.
    const QRectF area = object.Rect.normalized().adjusted(-DrawnMargin, -DrawnMargin, DrawnMargin, DrawnMargin);
    PreparedPage alone;
    alone.Size = area.size();
    alone.Objects.append(object);
    alone.Objects.first().Rect.translate(-area.topLeft());
    QImage image((area.size() * DrawnScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    pagePainter.Paint(painter, alone, DrawnScale);
    painter.end();
    return {area, image};
}

EmbeddedPicture EmbedPicture(const PreparedImage &image)
{
    QBuffer buffer;
    buffer.setData(image.Data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (CommonFormats.contains(format))
        return {format, image.Data};
    QImage decoded;
    LoadWholePicture(decoded, image.Data);
    return EmbedPicture(decoded);
}

EmbeddedPicture EmbedPicture(const QImage &image)
{
    // Ends the route for a picture that did not decode: no bytes.
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return {"png", bytes};
}
