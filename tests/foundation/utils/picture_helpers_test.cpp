/*
 * Checks conversions between picture formats, run-coded bitmaps, cropping and stretching, and the
 * refusal of pictures with too little data. Most tests encode a small sample, pass it through a
 * helper and decode the result with QImage to compare pixels. The last test patches header fields
 * and run codes by hand, then expects IsShortPicture and both converters to agree on each stream.
 */
#include "foundation/utils/picture_helpers.h"

#include "common/test_support.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Width and height differ and two opposite corners have their own opaque colours, so a flip, a
// swap of sides or a lost colour shows up. The rest is half transparent.
QImage Sample()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(3, 2, QColor(0, 0, 255));
    return image;
}

QByteArray Signature(const QByteArray &stream)
{
    return stream.left(2);
}

// The run-coded bitmap with other run codes.
QByteArray WithRuns(QByteArray bitmap, const QByteArray &codes)
{
    // The header holds at byte 10 where the pixel data starts; what comes before it, palette
    // included, is kept.
    const qsizetype offset = qFromLittleEndian<quint32>(bitmap.constData() + 10);
    bitmap = bitmap.left(offset) + codes;
    // The file size and the size of the codes must match the new content, so that only the codes
    // themselves are at fault.
    qToLittleEndian<quint32>(quint32(bitmap.size()), bitmap.data() + 2);
    qToLittleEndian<quint32>(quint32(codes.size()), bitmap.data() + 34);
    return bitmap;
}

// The bitmap's header claiming that size.
QByteArray Claiming(QByteArray bitmap, qint32 width, qint32 height)
{
    qToLittleEndian<qint32>(width, bitmap.data() + 18);
    qToLittleEndian<qint32>(height, bitmap.data() + 22);
    return bitmap;
}

} // namespace

TEST(PictureHelpersTest, StreamsChangeFormatAndKeepThePicture)
{
    QByteArray stream = EncodedPicture(Sample(), "PNG");
    const struct {
        const char *extension;
        QByteArray signature;
    } cases[] = {{".bmp", "BM"}, {"jpg", "\xFF\xD8"}, {".PNG", "\x89P"}};
    for (const auto &c : cases) {
        // The stream is rewritten in place, so each case converts the result of the one before:
        // PNG to BMP, to JPG, to PNG. The extension may come without its dot and in either case.
        ConvertBitmapStream(stream, QString::fromLatin1(c.extension));
        EXPECT_EQ(Signature(stream), c.signature) << c.extension;
        EXPECT_EQ(QImage::fromData(stream).size(), QSize(4, 3)) << c.extension;
    }
    EXPECT_THROW(ConvertBitmapStream(stream, QStringLiteral(".xyz")), EConvertError);

    QByteArray png;
    BitmapToStream(Sample(), png);
    EXPECT_EQ(Signature(png), "\x89P");
    // PNG loses nothing, so the whole picture can be compared, transparency included, once it is
    // in the sample's pixel format.
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32), Sample());
    QByteArray bmp;
    PlainBitmapToStream(Sample(), bmp);
    EXPECT_EQ(Signature(bmp), "BM");

    // A bitmap keeps no transparency; the colours stay.
    QImage bitmap;
    ConvertImageToBmp(bitmap, EncodedPicture(Sample(), "PNG"));
    EXPECT_FALSE(bitmap.hasAlphaChannel());
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(bitmap.pixelColor(3, 2), QColor(0, 0, 255));

    QByteArray jpeg = EncodedPicture(Sample(), "JPG");
    QImage picture;
    PictureFromBitmapStream(jpeg, picture);
    // The call replaced the JPEG in the stream with a PNG, besides filling the picture.
    EXPECT_EQ(Signature(jpeg), "\x89P");
    EXPECT_EQ(picture.size(), QSize(4, 3));
    QByteArray empty;
    PictureFromBitmapStream(empty, picture); // nothing to read: the picture stays
    EXPECT_EQ(picture.size(), QSize(4, 3));

    // Starts like a PNG, so recognising the format is not enough; decoding has to fail.
    QByteArray damaged("\x89PNG garbage");
    EXPECT_THROW(PictureFromBitmapStream(damaged, picture), EConvertError);
    EXPECT_THROW(ConvertImageToBmp(bitmap, damaged), EConvertError);
}

// A drawing of few colours, with runs longer than a run can count and
// single pixels, comes back pixel for pixel from a much smaller file; a
// picture of more colours than a palette holds is written plain.
TEST(PictureHelpersTest, CompactBitmapsKeepEveryPixel)
{
    // Four colours in all. White rows of 601 pixels need several runs each, while row 2 changes
    // colour at every third pixel.
    QImage drawing(601, 7, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    for (int x = 0; x < drawing.width(); x += 3)
        drawing.setPixelColor(x, 2, QColor(0, 0, 128));
    drawing.setPixelColor(600, 6, Qt::red);
    drawing.setPixelColor(0, 0, Qt::black);
    QByteArray compact;
    CompactBitmapToStream(drawing, compact);
    QByteArray plain;
    PlainBitmapToStream(drawing, plain);
    EXPECT_EQ(Signature(compact), "BM");
    EXPECT_LT(compact.size(), plain.size() / 4);
    const QImage read = QImage::fromData(compact, "BMP");
    ASSERT_EQ(read.size(), drawing.size());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), drawing);

    // Runs of every length up to past the longest a run counts, ending at
    // every place of a row.
    QImage runs(997, 3, QImage::Format_RGB32);
    int x = 0;
    // x counts pixels through the whole picture, so 997 is column 0 of row 1 and a run may go on
    // across the end of a row. Each run is one pixel longer than the last, and the two colours
    // alternate.
    for (int length = 1, colour = 0; x < runs.width() * runs.height(); length = length % 270 + 1, ++colour) {
        for (int i = 0; i < length && x < runs.width() * runs.height(); ++i, ++x)
            runs.setPixel(x % runs.width(), x / runs.width(), colour % 2 ? qRgb(0, 0, 0) : qRgb(250, 250, 250));
    }
    CompactBitmapToStream(runs, compact);
    EXPECT_EQ(QImage::fromData(compact, "BMP").convertToFormat(QImage::Format_RGB32), runs);

    QImage colourful(20, 20, QImage::Format_RGB32);
    // i % 256 with i / 256 gives 400 different colours, more than the 256 a palette can hold, so
    // the compact writer must give the same bytes as the plain one.
    for (int i = 0; i < 400; ++i)
        colourful.setPixel(i % 20, i / 20, qRgb(i % 256, i / 256, 7));
    CompactBitmapToStream(colourful, compact);
    PlainBitmapToStream(colourful, plain);
    EXPECT_EQ(compact, plain);
}

TEST(PictureHelpersTest, CropAndStretch)
{
    QImage image = Sample();
    // Left 1, top 1, width 3, height 2: the old pixel (3, 2) moves to (2, 1), the new last corner.
    CropBitmap(image, 1, 1, 3, 2);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(0, 0, 255)); // the old corner (3, 2)

    StretchBitmap(image, 30, 4);
    EXPECT_EQ(image.size(), QSize(30, 4));
    // The corner must keep its exact colour, with nothing blended in from its neighbours.
    EXPECT_EQ(image.pixelColor(29, 3), QColor(0, 0, 255));
}

TEST(PictureHelpersTest, PicturesShorterThanTheirHeaderPromisesAreRefused)
{
    const QByteArray plain = EncodedPicture(Sample().convertToFormat(QImage::Format_RGB32), "BMP");
    QByteArray runs;
    CompactBitmapToStream(Sample().convertToFormat(QImage::Format_RGB32), runs);
    QImage drawing(601, 7, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    // Leaves 300 white pixels on each side of the black one, more than the 255 one run can count.
    drawing.setPixelColor(300, 3, Qt::black);
    QByteArray longRuns;
    CompactBitmapToStream(drawing, longRuns);
    // Found by fuzzing: codes that reach the last row of 4095 x 8000 pixels
    // by deltas (255 rows each) or by line ends, painting four pixels.
    QByteArray deltas, lineEnds;
    // Each delta moves 0 columns and 255 rows; 32 of them make 8160, enough to pass the 8000 rows
    // claimed.
    for (int i = 0; i < 32; ++i)
        deltas += QByteArray("\0\2\0\xFF", 4);
    // 7999 line ends lead from the first row to the last of 8000.
    for (int i = 0; i < 7999; ++i)
        lineEnds += QByteArray("\0\0", 2);
    // Four pixels of palette entry 0, then the end of the bitmap. The length is given because the
    // codes contain zero bytes.
    const QByteArray paintFour("\4\0\0\1", 4);
    // A single colour compresses extremely well; a sound JPEG with so few bytes per pixel must not
    // be taken for a short one.
    QImage flat(1024, 1024, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setProgressiveScanWrite(true);
        writer.write(Sample());
    }
    // Short means that the data cannot fill the size in the header, whether bytes were cut, codes
    // skip rows or the size was raised. Claiming 4095 x 8000 over the sample's data promises
    // 32,760,000 pixels where 12 are stored. The sound streams stand beside them to show that the
    // check does not refuse too much.
    const struct {
        const char *Case;
        QByteArray Stream;
        bool Short;
    } cases[] = {
        {"whole plain bitmap", plain, false},
        {"whole run-coded bitmap", runs, false},
        {"PNG", EncodedPicture(Sample(), "PNG"), false},
        {"a plain bitmap's last byte cut", plain.chopped(1), true},
        {"a run-coded bitmap's last byte cut", runs.chopped(1), true},
        {"a small bitmap's header claiming a huge picture", Claiming(plain, 4095, 8000), true},
        {"run codes that end the bitmap at once", WithRuns(runs, QByteArray("\0\1", 2)), true},
        {"run codes that end the bitmap on its second row", WithRuns(runs, QByteArray("\4\0\0\0\0\1", 6)), true},
        {"a run-coded bitmap whose runs cross the longest a run counts", longRuns, false},
        {"run codes that jump over rows to the last", WithRuns(runs, QByteArray("\0\2\0\2\4\0\0\1", 8)), true},
        {"a huge picture's rows skipped by deltas", Claiming(WithRuns(runs, deltas + paintFour), 4095, 8000), true},
        {"a huge picture's rows ended at once", Claiming(WithRuns(runs, lineEnds + paintFour), 4095, 8000), true},
        {"a GIF of one pixel", GifOnScreen(1, 1), false},
        {"a GIF whose screen claims a huge picture", GifOnScreen(4095, 8000), true},
        {"JPEG", EncodedPicture(Sample(), "JPG"), false},
        {"a flat JPEG, the smallest per pixel", EncodedPicture(flat, "JPG"), false},
        {"a progressive JPEG", progressive, false},
        {"a JPEG whose scan data is missing", JpegClaiming(EncodedPicture(Sample(), "JPG"), 4, 3, true), true},
        {"a JPEG claiming a huge picture without scan data", JpegClaiming(EncodedPicture(Sample(), "JPG"), 4095, 8000, true), true},
        {"a JPEG claiming a huge picture over a small one's data", JpegClaiming(EncodedPicture(Sample(), "JPG"), 4095, 8000, false), true},
        // found by fuzzing: 45 bytes that took seconds to convert
        {"a header cut short",
         QByteArray::fromBase64("Qk0gbm////8JYmlCTSRuIEJNOgTwQgEAGAAAAGBAAAEBAAABADsAAAAAAAAA"), true},
    };
    for (const auto &stream : cases) {
        EXPECT_EQ(IsShortPicture(stream.Stream), stream.Short) << stream.Case;
        QImage bitmap;
        // ConvertBitmapStream rewrites its argument, so it gets a copy of the table's stream.
        QByteArray converted = stream.Stream;
        if (stream.Short) {
            // Both ways into the conversion must refuse the stream, not just the check itself.
            EXPECT_THROW(ConvertImageToBmp(bitmap, stream.Stream), EConvertError) << stream.Case;
            EXPECT_THROW(ConvertBitmapStream(converted, QStringLiteral(".png")), EConvertError) << stream.Case;
        }
    }
}
