#pragma once

#include "platform/dataset/field.h"

#include <QByteArrayView>
#include <QStringList>

class QImage;

// Picture formats as a blob's first two bytes (little-endian) tell them:
// 0 icon, "BM" bitmap, 89 50 PNG, D7 CD placeable metafile, FF D8 JPEG; a
// standard or enhanced metafile (01 00 or 02 00 and its header) is a
// metafile too.
enum class PictureFormat { None, Icon, Bitmap, Png, Metafile, Jpeg };
PictureFormat PictureFormatOf(QByteArrayView bytes);

// The bytes of a stored picture without the 8-byte bitmap header that may
// stand in front of it (16-bit 1, 16-bit 256, 32-bit length of the rest).
QByteArray StoredPictureBytes(const QByteArray &bytes);
// A stored picture as a picture field shows it: the header skipped, the
// format told by the first bytes; an empty image when the format is not
// recognised or the picture cannot be read.
QImage StoredPicture(const QByteArray &bytes);

// A blob field holding a picture (or text lines) of catalogue records and
// constructions. Bitmaps may be stored behind an 8-byte header: 16-bit 1,
// 16-bit 256, 32-bit length of the rest.
class TEnhBlobField : public BlobField {
public:
    explicit TEnhBlobField(const QString &fieldName, FieldType dataType = FieldType::Graphic,
                           FieldKind kind = FieldKind::Data);

    PictureFormat Format() const;

    // Text lines: a memo's text, or the bytes as text (UTF-8 or UTF-16 with
    // their byte order mark, otherwise Windows-1251).
    void SaveToStrings(QStringList &strings) const;
    // Loads a bitmap, with or without the header. Raises EConvertError when
    // the blob is not one.
    void SaveToBitmap(QImage &bitmap) const;
    // Loads the blob into the image whatever its format, metafiles through
    // their renderer; an empty blob leaves the image as it is. Raises
    // EConvertError when it cannot be read or is damaged (IsShortPicture),
    // saying why for a metafile.
    void SaveToAnyImage(QImage &image) const;
    // The stored picture, or an empty image when its format is not recognised
    // or it cannot be read.
    void SaveToPicture(QImage &picture) const;

    void AssignTo(QStringList &strings) const { SaveToStrings(strings); }
    // Onto a bitmap: a JPEG is drawn at (0, 0) and the bitmap keeps its size;
    // anything else loads as SaveToBitmap.
    void AssignTo(QImage &bitmap) const;
};

// The picture a field holds: a picture field's as SaveToPicture gives it, any
// other field's bytes as they decode; an empty image when there is none that
// can be shown.
QImage PictureOf(const Field &field);
