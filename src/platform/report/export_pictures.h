#pragma once

#include "platform/report/prepared_report.h"

#include <QImage>

class ReportPagePainter;

// Pictures that document formats embed in place of what they cannot draw.

// A line, shape or barcode as the painter draws it, on a transparent
// background; Area is where it stands on the page, a little larger than the
// object so that its pen is whole.
struct DrawnObjectPicture {
    QRectF Area;
    QImage Image;
};
DrawnObjectPicture DrawObjectPicture(ReportPagePainter &painter, const PreparedObject &object);

// A picture's bytes with their format ("png", "jpeg", ...), as they are when
// every reader takes the format, otherwise drawn again as PNG. Empty bytes
// when the picture does not decode.
struct EmbeddedPicture {
    QByteArray Format;
    QByteArray Bytes;
};
EmbeddedPicture EmbedPicture(const PreparedImage &image);
EmbeddedPicture EmbedPicture(const QImage &image);
