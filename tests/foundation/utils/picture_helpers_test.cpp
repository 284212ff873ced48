#include "foundation/utils/picture_helpers.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage Sample()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(3, 2, QColor(0, 0, 255));
    return image;
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Signature(const QByteArray &stream)
{
    return stream.left(2);
}

} // namespace

TEST(PictureHelpersTest, StreamsChangeFormatAndKeepThePicture)
{
    QByteArray stream = Encoded(Sample(), "PNG");
    const struct {
        const char *extension;
        QByteArray signature;
    } cases[] = {{".bmp", "BM"}, {"jpg", "\xFF\xD8"}, {".PNG", "\x89P"}};
    for (const auto &c : cases) {
        ConvertBitmapStream(stream, QString::fromLatin1(c.extension));
        EXPECT_EQ(Signature(stream), c.signature) << c.extension;
        EXPECT_EQ(QImage::fromData(stream).size(), QSize(4, 3)) << c.extension;
    }
    EXPECT_THROW(ConvertBitmapStream(stream, QStringLiteral(".xyz")), EConvertError);

    QByteArray png;
    BitmapToStream(Sample(), png);
    EXPECT_EQ(Signature(png), "\x89P");
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32), Sample());
    QByteArray bmp;
    PlainBitmapToStream(Sample(), bmp);
    EXPECT_EQ(Signature(bmp), "BM");

    // A bitmap keeps no transparency; the colours stay.
    QImage bitmap;
    ConvertImageToBmp(bitmap, Encoded(Sample(), "PNG"));
    EXPECT_FALSE(bitmap.hasAlphaChannel());
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(bitmap.pixelColor(3, 2), QColor(0, 0, 255));

    QByteArray jpeg = Encoded(Sample(), "JPG");
    QImage picture;
    PictureFromBitmapStream(jpeg, picture);
    EXPECT_EQ(Signature(jpeg), "\x89P");
    EXPECT_EQ(picture.size(), QSize(4, 3));
    QByteArray empty;
    PictureFromBitmapStream(empty, picture); // nothing to read: the picture stays
    EXPECT_EQ(picture.size(), QSize(4, 3));

    QByteArray damaged("\x89PNG garbage");
    EXPECT_THROW(PictureFromBitmapStream(damaged, picture), EConvertError);
    EXPECT_THROW(ConvertImageToBmp(bitmap, damaged), EConvertError);
}

TEST(PictureHelpersTest, CropAndStretch)
{
    QImage image = Sample();
    CropBitmap(image, 1, 1, 3, 2);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(0, 0, 255)); // the old corner (3, 2)

    StretchBitmap(image, 30, 4);
    EXPECT_EQ(image.size(), QSize(30, 4));
    EXPECT_EQ(image.pixelColor(29, 3), QColor(0, 0, 255));
}
