/*
 * Checks how picture bytes kept in blob fields are recognised, decoded and refused. Small images
 * are encoded in memory through Qt, in some cases put behind an eight-byte header, stored in a
 * data set's row and read back as a QImage through the field's methods or through PictureOf and
 * StoredPicture. Two answers to undecodable bytes are told apart: SaveToPicture, PictureOf and
 * StoredPicture give a null image, while SaveToAnyImage and AssignTo onto an image raise
 * EConvertError. Each test builds its own data set, so their order does not matter.
 */
#include "platform/dataset/graphic_support.h"

#include "common/test_support.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A format Qt cannot write fails here under its own name, not later as a puzzling mismatch. The
// expectation does not stop the test, so the caller goes on with whatever was written.
QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Red left of width / 2 and blue from there on, so one pixel tells which part of the image was
// drawn: at width 200 columns 0 to 99 are red, at width 3 only column 0 is.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// The header is little-endian: 1 and 256 in two bytes each, then the length of what follows in
// four. It therefore begins 01 00 00 01, and an empty bitmap gives a header with length 0.
QByteArray WithHeader(const QByteArray &bitmap)
{
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(256, header.data() + 2);
    qToLittleEndian<quint32>(quint32(bitmap.size()), header.data() + 4);
    return header + bitmap;
}

// A data set with one appended row, ready to take a value. The data set owns the field, so img is
// valid only as long as the table. Store may be called repeatedly; each call replaces the value
// before it.
struct PictureTable {
    DataSet ds;
    TEnhBlobField *img;
    PictureTable()
    {
        ds.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
        img = static_cast<TEnhBlobField *>(ds.AddField(std::make_unique<TEnhBlobField>(QStringLiteral("IMG"))));
        ds.CreateDataSet();
        ds.Append();
    }
    void Store(const QByteArray &bytes) { img->SetAsBytes(bytes); }
};

} // namespace

TEST(GraphicSupportTest, RecognisesTheFiveFormats)
{
    const QImage image = Pattern(16, 16);
    // Being recognised and being shown are separate answers. The bitmap behind its header has no
    // format of its own but is shown, whereas the metafile is recognised by its first bytes and
    // not shown.
    const struct {
        QByteArray bytes;
        PictureFormat format;
        bool shown;
    } cases[] = {
        {Encode(image, "ICO"), PictureFormat::Icon, true},
        {Encode(image, "BMP"), PictureFormat::Bitmap, true},
        {WithHeader(Encode(image, "BMP")), PictureFormat::None, true}, // a bitmap behind its header shows too
        {Encode(image, "PNG"), PictureFormat::Png, true},
        {QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(40, '\0'), PictureFormat::Metafile, false},
        {Encode(image, "JPG"), PictureFormat::Jpeg, true},
        {QByteArray("GIF89a"), PictureFormat::None, false},
        {QByteArray("B"), PictureFormat::None, false},
        {QByteArray(), PictureFormat::None, false},
    };
    PictureTable table;
    for (const auto &c : cases) {
        table.Store(c.bytes);
        EXPECT_EQ(table.img->Format(), c.format);
        // Starting from a null image would let the cases that show nothing pass even if
        // SaveToPicture never touched its argument.
        QImage picture = Pattern(4, 4); // an earlier picture
        table.img->SaveToPicture(picture);
        EXPECT_EQ(!picture.isNull(), c.shown) << int(c.format);
        if (c.shown) {
            EXPECT_EQ(picture.size(), QSize(16, 16));
        }
    }
}

TEST(GraphicSupportTest, BitmapsAndJpegOntoABitmap)
{
    PictureTable table;
    const QImage image = Pattern(200, 150);
    for (const QByteArray &bytes : {Encode(image, "BMP"), WithHeader(Encode(image, "BMP"))}) {
        table.Store(bytes);
        QImage bitmap;
        table.img->SaveToBitmap(bitmap);
        EXPECT_EQ(bitmap.size(), QSize(200, 150));
        // Column 10 lies in the red half. Bitmaps lose nothing, so the colour must match exactly;
        // the JPEG below needs limits instead.
        EXPECT_EQ(bitmap.pixel(10, 10), qRgb(255, 0, 0));
    }

    table.Store(Encode(image, "JPG"));
    QImage bitmap(100, 100, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    table.img->AssignTo(bitmap);
    EXPECT_EQ(bitmap.size(), QSize(100, 100)); // keeps its size: the upper-left part is drawn
    // Column 50 tells drawing from scaling: unscaled it is source column 50, which is red, but
    // squeezed from 200 to 100 columns it would be source column 100, which is blue. The limit on
    // blue also rules out the white background.
    EXPECT_GT(qRed(bitmap.pixel(50, 50)), 200);
    EXPECT_LT(qBlue(bitmap.pixel(50, 50)), 60);
    EXPECT_THROW(table.img->SaveToBitmap(bitmap), EConvertError); // a JPEG is no bitmap

    QImage kept = Pattern(3, 3);
    table.Store(QByteArray());
    table.img->SaveToAnyImage(kept); // an empty blob leaves the image alone
    EXPECT_EQ(kept.size(), QSize(3, 3));
    // Unlike the empty blob, bytes that are there but cannot be decoded are an error.
    table.Store(QByteArray("\x89PNG broken"));
    EXPECT_THROW(table.img->SaveToAnyImage(kept), EConvertError);

    // Both kinds of line end split the text, and the one at the end adds no empty fourth line.
    table.Store(QByteArray("first\r\nsecond\nthird\r\n"));
    QStringList lines;
    table.img->AssignTo(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST(GraphicSupportTest, GraphicDefinitionsMakePictureFieldsThatShowHeaderedBitmaps)
{
    DataSet ds;
    ds.FieldDefs().Add(QStringLiteral("IMG"), FieldType::Graphic);
    ds.FieldDefs().Add(QStringLiteral("DATA"), FieldType::Blob);
    ds.CreateDataSet();
    ds.Append();
    Field &picture = *ds.FieldByName(QStringLiteral("IMG"));
    Field &plain = *ds.FieldByName(QStringLiteral("DATA"));
    ASSERT_NE(dynamic_cast<TEnhBlobField *>(&picture), nullptr);
    EXPECT_EQ(dynamic_cast<TEnhBlobField *>(&plain), nullptr);

    const QByteArray bitmap = Encode(Pattern(12, 6), "BMP");
    picture.SetAsBytes(WithHeader(bitmap));
    plain.SetAsBytes(WithHeader(bitmap));
    // The same stored bytes give a picture through one field and none through the other: the
    // field's class decides whether the header is skipped.
    EXPECT_EQ(PictureOf(picture).size(), QSize(12, 6));
    EXPECT_TRUE(PictureOf(plain).isNull()); // a plain blob is decoded as it stands
    plain.SetAsBytes(bitmap);
    EXPECT_EQ(PictureOf(plain).size(), QSize(12, 6));
    picture.Clear();
    EXPECT_TRUE(PictureOf(picture).isNull());

    // Only a header whose length matches the rest is skipped.
    QByteArray wrongLength = WithHeader(bitmap);
    // Byte 4 is the lowest byte of the length, so the header now claims a length that the rest
    // does not have. The bytes must then come back whole, header included.
    wrongLength[4] = char(wrongLength[4] + 1);
    const struct {
        QByteArray stored;
        QByteArray bytes;
    } cases[] = {
        {WithHeader(bitmap), bitmap},
        {bitmap, bitmap},
        {wrongLength, wrongLength},
        {WithHeader(QByteArray()), QByteArray()},
        {QByteArray("\x01\x00\x00\x01", 4), QByteArray("\x01\x00\x00\x01", 4)},
    };
    // The 24 hex digits shown on failure are the first 12 bytes: the header and the start of the
    // picture.
    for (const auto &c : cases)
        EXPECT_EQ(StoredPictureBytes(c.stored), c.bytes) << c.stored.toHex().left(24).constData();
    EXPECT_EQ(StoredPicture(WithHeader(bitmap)).size(), QSize(12, 6));
    EXPECT_TRUE(StoredPicture(wrongLength).isNull());
}

// Damaged files whose readers would make up a picture of 4095 x 8000 pixels
// (some seconds and hundreds of megabytes each time) from a few hundred
// bytes: a JPEG file without its scan data and a bitmap whose rows are
// missing, stored behind its header. Every way a stored picture is shown
// shows none, and loading one raises.
TEST(GraphicSupportTest, DamagedPicturesShowAsNone)
{
    QByteArray rowsMissing = Encode(Pattern(4, 3), "BMP");
    // A BMP file keeps its width at byte 18 and its height at byte 22. Only these change, so the
    // file still has the rows of a 4 x 3 picture. Its size stays the same too, so the header put
    // before it matches and is skipped, and it is the bitmap itself that gets refused.
    qToLittleEndian<qint32>(4095, rowsMissing.data() + 18);
    qToLittleEndian<qint32>(8000, rowsMissing.data() + 22);
    const struct {
        const char *Case;
        QByteArray Stored;
    } cases[] = {
        {"a JPEG without scan data", JpegClaiming(Encode(Pattern(4, 3), "JPG"), 4095, 8000, true)},
        {"a headered bitmap without its rows", WithHeader(rowsMissing)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        PictureTable table;
        table.Store(c.Stored);
        QImage shown = Pattern(4, 4);
        table.img->SaveToPicture(shown);
        EXPECT_TRUE(shown.isNull());
        EXPECT_TRUE(PictureOf(*table.img).isNull());
        EXPECT_TRUE(StoredPicture(c.Stored).isNull());
        // The refusal must come before the target is touched: the earlier image keeps its size.
        QImage kept = Pattern(3, 3);
        EXPECT_THROW(table.img->SaveToAnyImage(kept), EConvertError);
        EXPECT_EQ(kept.size(), QSize(3, 3));
        QImage bitmap(100, 100, QImage::Format_RGB32);
        EXPECT_THROW(table.img->AssignTo(bitmap), EConvertError);
    }
}
