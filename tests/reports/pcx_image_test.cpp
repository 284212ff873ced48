/*
 * Checks the PCX coder by sending pictures through TPCXImage and back, comparing bitmaps, header
 * fields and, for 8-bit lines, the exact coded bytes. Saved and Loaded turn a picture into file
 * bytes and bytes into a picture; Patched and File8 make files that the coder itself would not
 * write. Refused input must raise EPCXError or ERangeError and leave the picture and stream
 * untouched. The last tests reach the same format through Qt's image classes and the clipboard.
 */
#include "reports/pcx_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtPlugin>

#include <gtest/gtest.h>

// A statically linked Qt plugin has to be imported by name; without this the reader and writer
// tests would not find the pcx format.
Q_IMPORT_PLUGIN(PcxImagePlugin)

namespace {

// An 8-bit picture of one line holding these palette indexes.
QImage IndexLine(const QByteArray &indexes)
{
    QImage image(int(indexes.size()), 1, QImage::Format_Indexed8);
    QList<QRgb> colors;
    // Red equals the index, so no two indexes share a colour and a comparison by colour also tells
    // the indexes apart.
    for (int i = 0; i < 256; ++i)
        colors.append(qRgb(i, 255 - i, i / 2));
    image.setColorTable(colors);
    std::memcpy(image.scanLine(0), indexes.constData(), std::size_t(indexes.size()));
    return image;
}

QByteArray Saved(const QImage &image)
{
    TPCXImage pcx;
    pcx.Assign(image);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    pcx.SaveToMemoryStream(buffer);
    return buffer.data();
}

// Exceptions from the load pass through to the caller, and the stream is read from its start.
TPCXImage Loaded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TPCXImage pcx;
    pcx.LoadFromStream(buffer);
    return pcx;
}

// The coded data of an 8-bit file: between the header and the palette block.
QByteArray CodedData(const QByteArray &file)
{
    // This holds only for files that end in a palette block; on a 24-bit file it would cut into
    // the picture data.
    return file.mid(TPCXImageHeader::Size, file.size() - TPCXImageHeader::Size - TPCXPalette::Size);
}

struct LineCase {
    const char *name;
    QByteArray line;
    QByteArray coded;
};

TEST(PCXImage, CodesRunsWithinALine)
{
    // A byte with both top bits set is a count in its low six bits, followed by the value, so FF
    // means 63. 64 fives become FF 05 and a lone 05. A single C0 would read as a count and is
    // written C1 C0, while BF stands for itself. Lines of one and three bytes get no padding. The
    // last case gives its length because a zero byte would otherwise end the string.
    const LineCase cases[] = {
        {"64 equal", QByteArray(64, 5), QByteArray("\xFF\x05\x05")},
        {"63 equal and one", QByteArray(63, 5) + '\x07', QByteArray("\xFF\x05\x07")},
        {"C0 at the end", QByteArray("\x01\xC0"), QByteArray("\x01\xC1\xC0")},
        {"BF", QByteArray("\xBF"), QByteArray("\xBF")},
        {"two of C5", QByteArray("\xC5\xC5\x00", 3), QByteArray("\xC2\xC5\x00", 3)},
    };
    for (const LineCase &c : cases) {
        const QImage image = IndexLine(c.line);
        const QByteArray file = Saved(image);
        EXPECT_EQ(CodedData(file).toHex(' '), c.coded.toHex(' ')) << c.name;
        // Loading the same bytes guards against a coder and decoder that agree with the table in
        // only one direction.
        EXPECT_EQ(Loaded(file).Bitmap(), image) << c.name;
    }
}

// Hand-made 8-bit files of two pixels a line.
QByteArray File8(quint16 width, quint16 height, const QByteArray &data)
{
    TPCXImageHeader header;
    header.fBitsPerPixel = 8;
    header.fPlanes = 1;
    // The window's right and bottom edges are inclusive: a width of 2 is stored as 0 to 1. Width
    // and height must therefore be at least 1, or the subtraction wraps round in 16 bits.
    header.fWindow = {0, 0, quint16(width - 1), quint16(height - 1)};
    header.fBytesPerLine = width;
    return header.ToBytes() + data + TPCXPalette().ToBytes();
}

// A run that passes a line's end is cut there; the next line starts after it.
TEST(PCXImage, RunsStopAtTheLineEnd)
{
    // C3 09 claims three nines but a line holds two. The third is dropped instead of spilling
    // over, so 05 and 06 fill the second line.
    const TPCXImage pcx = Loaded(File8(2, 2, QByteArray("\xC3\x09\x05\x06")));
    ASSERT_EQ(pcx.Bitmap().size(), QSize(2, 2));
    EXPECT_EQ(pcx.Bitmap().pixelIndex(0, 0), 9);
    EXPECT_EQ(pcx.Bitmap().pixelIndex(1, 0), 9);
    EXPECT_EQ(pcx.Bitmap().pixelIndex(0, 1), 5);
    EXPECT_EQ(pcx.Bitmap().pixelIndex(1, 1), 6);
    EXPECT_EQ(pcx.PixelFormat(), 8);
}

TEST(PCXImage, OneBitPicturesGrowToWholeBytes)
{
    // Ten one-bit pixels need two bytes a line, which is room for 16. The loaded bitmap has the
    // full 16 columns, while Width still reports the 10 from the header.
    QImage image(10, 3, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    // Pixel 9 falls in the second byte of its line and pixel 0 in the first, so both bytes and the
    // bit order are covered.
    image.setPixel(9, 1, 1);
    image.setPixel(0, 2, 1);
    const QByteArray file = Saved(image);
    const TPCXImageHeader header = TPCXImageHeader::FromBytes(file.constData());
    EXPECT_EQ(header.fBytesPerLine, 2);
    EXPECT_EQ(header.fBitsPerPixel, 1);

    const TPCXImage pcx = Loaded(file);
    EXPECT_EQ(pcx.Width(), 10);
    EXPECT_EQ(pcx.Bitmap().width(), 16);
    EXPECT_EQ(pcx.Bitmap().format(), QImage::Format_Mono);
    EXPECT_EQ(pcx.Bitmap().pixel(9, 1), qRgb(255, 255, 255));
    EXPECT_EQ(pcx.Bitmap().pixel(0, 2), qRgb(255, 255, 255));
    EXPECT_EQ(pcx.Bitmap().pixel(1, 2), qRgb(0, 0, 0));
}

// Pictures neither 1- nor 8-bit are saved as 24-bit colour and left 24-bit themselves.
TEST(PCXImage, OtherFormatsSaveAsColour)
{
    // RGB444 keeps only four bits a channel, so the expected result is the source converted to
    // RGB888, not the colour values written below.
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB444}) {
        QImage image(3, 2, format);
        image.fill(qRgb(0x10, 0x20, 0x30));
        image.setPixel(2, 1, qRgb(0xF0, 0xE0, 0xD0));
        TPCXImage pcx;
        pcx.Assign(image);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        pcx.SaveToStream(buffer);
        EXPECT_EQ(pcx.PixelFormat(), 24) << format;
        const QByteArray &file = buffer.data();
        EXPECT_EQ(TPCXImageHeader::FromBytes(file.constData()).fPlanes, 3);
        const TPCXImage loaded = Loaded(file);
        EXPECT_EQ(loaded.Bitmap().format(), QImage::Format_RGB888);
        EXPECT_EQ(loaded.Bitmap(), image.convertToFormat(QImage::Format_RGB888)) << format;
    }
}

struct BadFile {
    const char *name;
    QByteArray bytes;
    const char *message; // null: the range error
};

// Replaces as many bytes as it is given, so the file keeps its length and later offsets stay
// valid. A patch containing a zero byte needs an explicit length, as a plain literal would stop
// there.
QByteArray Patched(QByteArray bytes, int offset, const QByteArray &with)
{
    bytes.replace(offset, with.size(), with);
    return bytes;
}

// A 1-bit picture whose lines are 100 literal bytes, so its data outlasts a palette block.
QByteArray LongOneBit()
{
    QImage image(800, 20, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // 2A and 55 alternate and both lie below C0, so no run forms and no byte needs a count. The 20
    // lines give 2000 bytes of data, and the place where a palette signature is looked for falls
    // on picture bytes once the end is cut off.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 100; ++x)
            image.scanLine(y)[x] = x % 2 ? 0x55 : 0x2A;
    return Saved(image);
}

// Every damaged file is refused with its message, and the picture and stream stay as they were.
TEST(PCXImage, RefusesDamagedFiles)
{
    const QByteArray good = Saved(IndexLine(QByteArray("\x01\x02\x03\x04")));
    // Base for the cases that need a file without a palette block. ClaimsMillions sets the right
    // edge to 0FFE and the bottom to FFFF, which makes 4095 by 65536 pixels, sets 4095 bytes a
    // line, and keeps 138 bytes: the 128 of the header and ten of data.
    const QByteArray colour = Saved(QImage(4, 4, QImage::Format_RGB32));
    // Offsets 0, 1 and 3 hold identification, version and bits per pixel; 4 to 11 the window as
    // little-endian left, top, right, bottom; 65 the planes. Width puts left at 5 with right still
    // 3. Height puts top at 5 over a bottom of 0. Width4096 sets right to 4095, which is 4096
    // pixels counted from 0. PlanesPast255 gives 16 bits times 16 planes, 256.
    const BadFile files[] = {
        {"Identification", Patched(good, 0, "\x0B"), "Illegal identification byte in PCX file header"},
        {"Version", Patched(good, 1, "\x04"), "Only PC Paintbrush (plus) V3.0 and higher are supported"},
        {"Width", Patched(good, 4, QByteArray("\x05\x00\x03\x00", 4)), "Illegal width entry in PCX file header"},
        {"Height", Patched(good, 6, QByteArray("\x05\x00\x03\x00", 4)), "Illegal height entry in PCX file header"},
        {"Width4096", Patched(good, 8, QByteArray("\xFF\x0F", 2)), "Width of PCX image is too large to handle"},
        {"FourBits", Patched(good, 3, "\x04"), "Unsupported PCX format"},
        {"PlanesPast255", Patched(Patched(good, 3, "\x10"), 65, "\x10"), nullptr},
        {"PaletteSignature", Patched(good, good.size() - TPCXPalette::Size, "\x0D"), "Invalid palette signature found"},
        {"OneBitWithoutPalette", LongOneBit().chopped(TPCXPalette::Size), "Invalid palette signature found"},
        {"ShortHeader", good.left(100), nullptr},
        {"NoDataBeforePalette", File8(2, 2, {}), nullptr},
        {"DataCutShort", colour.left(colour.size() - 1), nullptr},
        // 4095 × 65536 pixels of colour claimed by ten bytes: refused before the picture is made.
        {"ClaimsMillions", Patched(Patched(colour, 8, QByteArray("\xFE\x0F\xFF\xFF", 4)), 66, QByteArray("\xFF\x0F", 2)).left(138),
         nullptr},
    };
    for (const BadFile &file : files) {
        TPCXImage pcx;
        // A known one-pixel picture goes in first, so a load that fails half-way would show as a
        // changed bitmap.
        pcx.Assign(IndexLine("\x07"));
        QBuffer buffer;
        // The four leading bytes put the file at offset 4. A refused load must return there, and a
        // rewind to 0 would fail the check.
        buffer.setData(QByteArray("lead") + file.bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(4);
        try {
            pcx.LoadFromStream(buffer);
            ADD_FAILURE() << file.name << " read";
        } catch (const EPCXError &error) {
            EXPECT_EQ(error.RawMessage(), QString::fromLatin1(file.message ? file.message : "")) << file.name;
        } catch (const ERangeError &) {
            // Reaching this with a message set means the wrong kind of exception came, and the
            // case fails.
            EXPECT_EQ(file.message, nullptr) << file.name;
        }
        EXPECT_EQ(buffer.pos(), 4) << file.name;
        EXPECT_EQ(pcx.Bitmap(), IndexLine("\x07")) << file.name;
    }
}

struct UnsavedPicture {
    const char *name;
    QImage image;
    const char *message; // null: the range error
};

TEST(PCXImage, RefusesPicturesItCannotSave)
{
    // The last three are real pictures refused for their size: too narrow for colour, too wide,
    // and too high.
    const UnsavedPicture pictures[] = {
        {"Empty", QImage(), "The bitmap is empty"},
        {"OnePixelWideColour", QImage(1, 5, QImage::Format_RGB32), nullptr},
        {"LineOf4097", QImage(4097, 1, QImage::Format_Indexed8), nullptr},
        {"Height65536", QImage(1, 65536, QImage::Format_Mono), nullptr},
    };
    for (const UnsavedPicture &picture : pictures) {
        TPCXImage pcx;
        pcx.Assign(picture.image);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        try {
            pcx.SaveToStream(buffer);
            ADD_FAILURE() << picture.name << " saved";
        } catch (const EPCXError &error) {
            EXPECT_EQ(error.RawMessage(), QString::fromLatin1(picture.message ? picture.message : "")) << picture.name;
        } catch (const ERangeError &) {
            EXPECT_EQ(picture.message, nullptr) << picture.name;
        }
        // The checks come before the first byte is written, so a refusal leaves no partial file
        // behind.
        EXPECT_TRUE(buffer.data().isEmpty()) << picture.name;
    }
}

// Qt's image readers and writers know the format by name and by content.
TEST(PCXImage, ReadsAndWritesThroughQtImages)
{
    QImage image(5, 4, QImage::Format_RGB888);
    image.fill(qRgb(1, 2, 3));
    image.setPixel(4, 3, qRgb(200, 100, 50));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("drawing.pcx"));
    QImageWriter writer(fileName, "pcx");
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();

    QImageReader byName(fileName, "pcx");
    EXPECT_EQ(byName.read(), image);
    // No format is given, so the reader has to work it out itself, as the QImage constructor below
    // does too.
    QImageReader byContent(fileName);
    EXPECT_EQ(byContent.format(), QByteArray("pcx"));
    EXPECT_EQ(QImage(fileName), image);

    TPCXImage pcx;
    pcx.LoadFromFile(fileName);
    EXPECT_EQ(pcx.Bitmap(), image);
    const QString copy = folder.filePath(QStringLiteral("copy.pcx"));
    pcx.SaveToFile(copy);
    // Compares the file from Qt's writer with the one TPCXImage saves after loading it; equal
    // bytes mean the trip through TPCXImage changes nothing.
    TPCXFile first;
    TPCXFile second;
    first.LoadFromFile(fileName);
    second.LoadFromFile(copy);
    EXPECT_EQ(first.ToBytes(), second.ToBytes());
    EXPECT_THROW(pcx.LoadFromFile(folder.filePath(QStringLiteral("none.pcx"))), EFileError);
}

// A picture saved to the clipboard reads back the same from its PCX file;
// another program's picture reads as it is; anything else is refused and an
// empty picture leaves the clipboard alone.
TEST(PCXImage, SavesToTheClipboardAndReadsBack)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // 16 pixels fill whole bytes, so the bitmap does not grow on loading and can be compared
    // directly; a width of 10 would come back as 16.
    QImage mono(16, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(3, 1, 1);
    QImage colour(5, 4, QImage::Format_RGB888);
    colour.fill(qRgb(1, 2, 3));
    colour.setPixel(4, 3, qRgb(200, 100, 50));
    for (const QImage &image : {mono, IndexLine(QByteArray("\x00\x05\xC0\xFF\xFF", 5)), colour}) {
        SCOPED_TRACE(image.depth());
        TPCXImage saved;
        saved.Assign(image);
        saved.SaveToClipboardFormat();
        ASSERT_TRUE(clipboard->mimeData()->hasFormat(TPCXImage::ClipboardFormat()));
        // Besides the PCX data the clipboard carries an ordinary image, which other programs can
        // paste.
        EXPECT_EQ(clipboard->image().convertToFormat(image.format()), image);
        TPCXImage read;
        read.LoadFromClipboardFormat();
        EXPECT_EQ(read.Bitmap(), image);
        EXPECT_EQ(read.PixelFormat(), saved.PixelFormat());
    }

    // Setting an image replaces the whole clipboard, PCX data included, so this load has to fall
    // back on the ordinary image. Its depth may differ, hence the conversion before comparing.
    clipboard->setImage(colour);
    TPCXImage pcx;
    pcx.LoadFromClipboardFormat();
    EXPECT_EQ(pcx.Bitmap().convertToFormat(QImage::Format_RGB888), colour);

    clipboard->setText(QStringLiteral("no picture"));
    try {
        pcx.LoadFromClipboardFormat();
        ADD_FAILURE() << "text was read as a picture";
    } catch (const EPCXError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Loading from clipboard failed"));
    }
    // The refused load leaves the picture from the previous step in place.
    EXPECT_EQ(pcx.Bitmap().convertToFormat(QImage::Format_RGB888), colour);
    TPCXImage().SaveToClipboardFormat();
    EXPECT_EQ(clipboard->text(), QStringLiteral("no picture"));

    QMimeData damaged;
    // 200 bytes are more than a header needs, so the refusal comes from the content: 0B is not the
    // identification byte.
    damaged.setData(TPCXImage::ClipboardFormat(), QByteArray(200, '\x0B'));
    EXPECT_THROW(pcx.LoadFromClipboardFormat(&damaged), EPCXError);
}

} // namespace
