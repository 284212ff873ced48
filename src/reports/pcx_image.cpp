/*
 * Reads and writes PCX pictures of 1, 8 and 24 bits a pixel and converts them to and from QImage,
 * for files, streams and the clipboard. TPCXFile holds the raw parts, namely header, coded data
 * and palette, and checks them on loading. TPCXImage turns those parts into a bitmap in Decode and
 * builds them again in Encoded. The load and save methods are thin paths around these two. Loading
 * works on local objects and replaces the members at the end, so a refused file leaves the old
 * picture in place.
 */
#include "reports/pcx_image.h"

#include "platform/whole_file.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int MaxWidth = 4095;
// Limits one plane line on saving, not the whole pixel row: a 24-bit row has three such lines.
constexpr int MaxLineBytes = 4096;
// The length of a run has six bits.
constexpr int MaxRun = 63;
// The two top bits mark a run, the lower six hold its length.
constexpr uchar RunMark = 0xC0;

// Raised when data runs short or a value lies outside what the format can hold; Fail serves for
// contents that are recognised and refused.
[[noreturn]] void RangeError()
{
    throw ERangeError(QStringLiteral("Range check error"));
}

[[noreturn]] void Fail(const char *message)
{
    throw EPCXError(QString::fromLatin1(message));
}

// Words are little-endian in the file whatever the machine; the caller sees to it that offset + 1
// is inside the data.
quint16 Word(const char *bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes + offset);
}

void PutWord(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Bytes of one plane line: a bit a pixel in 1-bit pictures, else a byte.
int LineBytes(int pixelFormat, int width)
{
    // Rounds up to whole bytes: 10 pixels of 1 bit take 2 bytes.
    return pixelFormat == 1 ? (width + 7) / 8 : width;
}

// The fewest coded bytes that fill a line of that many bytes: runs of 63,
// the rest as one literal or one more run.
qint64 FewestCodedBytes(qint64 lineBytes)
{
    // A line of 100 bytes is one run of 63 and one of 37, so 4 bytes; a line of 64 is a run and a
    // literal, so 3.
    const qint64 rest = lineBytes % MaxRun;
    return lineBytes / MaxRun * 2 + (rest == 0 ? 0 : rest == 1 ? 1 : 2);
}

// Decodes plane lines from the coded data in turn; a run past a line's end
// is cut there.
class LineDecoder {
public:
    // Keeps a reference, so the data must outlive the decoder.
    explicit LineDecoder(const QByteArray &data) : FData(data) {}

    // Writes exactly size bytes, continuing in the data where the previous call stopped; lines
    // must therefore be asked for in file order.
    void Fill(uchar *line, int size)
    {
        int filled = 0;
        while (filled < size) {
            const uchar code = Next();
            // 0xC0 itself would be a run of length zero and is taken as a literal, so every run
            // has at least one byte.
            if (code <= RunMark) {
                line[filled++] = code;
                continue;
            }
            const uchar value = Next();
            // With 3 bytes left, a run of 5 writes 3, and the other 2 do not carry over to the
            // next line.
            const int count = std::min(code & 0x3F, size - filled);
            std::memset(line + filled, value, std::size_t(count));
            filled += count;
        }
    }

private:
    uchar Next()
    {
        // Coded data that ends in the middle of a line raises instead of reading past the buffer.
        if (FPos >= FData.size())
            RangeError();
        return uchar(FData[FPos++]);
    }

    const QByteArray &FData;
    qsizetype FPos = 0;
};

// Runs of equal bytes, at most 63, as 0xC0 + length and the value; a single
// byte as itself, or after 0xC1 when it would read as a run.
void EncodeLine(const uchar *line, int size, QByteArray &out)
{
    for (int i = 0; i < size;) {
        const uchar value = line[i];
        int run = 1;
        while (i + run < size && run < MaxRun && line[i + run] == value)
            ++run;
        // Three bytes 0x05 become 0xC3 0x05, a single 0x20 stays as it is, and a single 0xC0
        // becomes 0xC1 0xC0.
        if (run > 1 || value >= RunMark)
            out.append(char(RunMark + run));
        out.append(char(value));
        i += run;
    }
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {fileName, file.errorString()});
    return file.readAll();
}

void WriteAll(QIODevice &stream, const QByteArray &bytes)
{
    // A partial write counts as a failure too.
    if (stream.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {stream.objectName()}, stream.errorString());
}

// Reads the device from its position to its end and hands the bytes on; a
// failure puts the device back where it was.
template <typename Load>
void LoadRest(QIODevice &stream, Load load)
{
    const qint64 start = stream.pos();
    const QByteArray bytes = stream.readAll();
    try {
        load(bytes);
    } catch (...) {
        // Lets the caller try another reader on the same bytes; this needs a device that can seek.
        stream.seek(start);
        throw;
    }
}

// The application's clipboard; none in a program without a screen.
QClipboard *Clipboard()
{
    // The cast fails for a plain QCoreApplication as well as for no application at all, and both
    // give null.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

// Writes each field at its fixed offset, so neither the padding of the struct nor the machine's
// byte order reaches the file.
QByteArray TPCXImageHeader::ToBytes() const
{
    QByteArray bytes(Size, '\0');
    bytes[0] = char(fID);
    bytes[1] = char(fVersion);
    bytes[2] = char(fCompressed);
    bytes[3] = char(fBitsPerPixel);
    PutWord(bytes, 4, fWindow.wLeft);
    PutWord(bytes, 6, fWindow.wTop);
    PutWord(bytes, 8, fWindow.wRight);
    PutWord(bytes, 10, fWindow.wBottom);
    PutWord(bytes, 12, fHorzResolution);
    PutWord(bytes, 14, fVertResolution);
    std::memcpy(bytes.data() + 16, fColorMap.data(), fColorMap.size());
    bytes[64] = char(fReserved);
    bytes[65] = char(fPlanes);
    PutWord(bytes, 66, fBytesPerLine);
    PutWord(bytes, 68, fPaletteInfo);
    std::memcpy(bytes.data() + 70, fFiller.data(), fFiller.size());
    return bytes;
}

// The mirror of ToBytes, with the same offsets; bytes must hold at least Size bytes. The values
// are not checked here but in LoadFromBytes.
TPCXImageHeader TPCXImageHeader::FromBytes(const char *bytes)
{
    TPCXImageHeader header;
    header.fID = quint8(bytes[0]);
    header.fVersion = quint8(bytes[1]);
    header.fCompressed = quint8(bytes[2]);
    header.fBitsPerPixel = quint8(bytes[3]);
    header.fWindow = {Word(bytes, 4), Word(bytes, 6), Word(bytes, 8), Word(bytes, 10)};
    header.fHorzResolution = Word(bytes, 12);
    header.fVertResolution = Word(bytes, 14);
    std::memcpy(header.fColorMap.data(), bytes + 16, header.fColorMap.size());
    header.fReserved = quint8(bytes[64]);
    header.fPlanes = quint8(bytes[65]);
    header.fBytesPerLine = Word(bytes, 66);
    header.fPaletteInfo = Word(bytes, 68);
    std::memcpy(header.fFiller.data(), bytes + 70, header.fFiller.size());
    return header;
}

QByteArray TPCXPalette::ToBytes() const
{
    QByteArray bytes(Size, '\0');
    bytes[0] = char(fSignature);
    std::memcpy(bytes.data() + 1, fPalette.data(), fPalette.size());
    return bytes;
}

// Takes the signature as it is; LoadFromBytes compares it.
TPCXPalette TPCXPalette::FromBytes(const char *bytes)
{
    TPCXPalette palette;
    palette.fSignature = quint8(bytes[0]);
    std::memcpy(palette.fPalette.data(), bytes + 1, palette.fPalette.size());
    return palette;
}

// Splits the bytes into header, coded data and palette and checks each. All of it goes into a
// local object that replaces this one at the end, so an exception leaves the previous contents
// untouched. The pixels are not decoded here.
void TPCXFile::LoadFromBytes(const QByteArray &bytes)
{
    if (bytes.size() < TPCXImageHeader::Size)
        RangeError();
    TPCXFile file;
    file.fPCXHeader = TPCXImageHeader::FromBytes(bytes.constData());
    const TPCXImageHeader &header = file.fPCXHeader;
    if (header.fID != 10)
        Fail("Illegal identification byte in PCX file header");
    if (header.fVersion != 5)
        Fail("Only PC Paintbrush (plus) V3.0 and higher are supported");
    // The window's borders are inclusive: 0 to 99 is a width of 100. A right border one below the
    // left gives 0, which passes as an empty picture.
    file.fWidth = int(header.fWindow.wRight) - int(header.fWindow.wLeft) + 1;
    if (file.fWidth < 0)
        Fail("Illegal width entry in PCX file header");
    file.fHeight = int(header.fWindow.wBottom) - int(header.fWindow.wTop) + 1;
    if (file.fHeight < 0)
        Fail("Illegal height entry in PCX file header");
    if (file.fWidth > MaxWidth)
        Fail("Width of PCX image is too large to handle");
    // Bits a pixel in all planes together: 8 bits in 3 planes make 24.
    const int pixelFormat = int(header.fBitsPerPixel) * int(header.fPlanes);
    // Beyond the range of the one-byte field that takes the value below.
    if (pixelFormat >= 256)
        RangeError();
    if (pixelFormat != 1 && pixelFormat != 8 && pixelFormat != 24)
        Fail("Unsupported PCX format");
    file.fPixelFormat = quint8(pixelFormat);
    file.fColorDepth = 1 << pixelFormat;
    const QByteArray rest = bytes.mid(TPCXImageHeader::Size);
    // A 24-bit file has no palette, so everything after the header is coded data.
    if (pixelFormat == 24) {
        file.fPCXData = rest;
        file.fCurrentPos = qint32(rest.size());
    } else {
        // The palette is the file's tail, and at least one byte of coded data must come before it.
        if (rest.size() <= TPCXPalette::Size)
            RangeError();
        // The data ends where the palette starts, counted back from the end of the file.
        file.fPCXData = rest.first(rest.size() - TPCXPalette::Size);
        file.fCurrentPos = qint32(file.fPCXData.size());
        file.fPCXPalette = TPCXPalette::FromBytes(rest.constData() + file.fPCXData.size());
        if (file.fPCXPalette.fSignature != 12)
            Fail("Invalid palette signature found");
        file.fHasPalette = true;
    }
    *this = std::move(file);
}

void TPCXFile::LoadFromStream(QIODevice &stream)
{
    LoadRest(stream, [this](const QByteArray &bytes) { LoadFromBytes(bytes); });
}

// The same order as LoadFromBytes expects, with the palette left out for 24 bits.
QByteArray TPCXFile::ToBytes() const
{
    QByteArray bytes = fPCXHeader.ToBytes() + fPCXData;
    if (fPixelFormat != 24)
        bytes += fPCXPalette.ToBytes();
    return bytes;
}

void TPCXFile::SaveToStream(QIODevice &stream) const
{
    WriteAll(stream, ToBytes());
}

void TPCXFile::LoadFromFile(const QString &fileName)
{
    LoadFromBytes(ReadAll(fileName));
}

void TPCXFile::SaveToFile(const QString &fileName) const
{
    SaveWholeFile(fileName, ToBytes());
}

// Gives 0 for a bitmap in another layout, such as a 32-bit one taken over by Assign; Encoded
// converts such a bitmap to 24 bits.
int TPCXImage::PixelFormat() const
{
    switch (FBitmap.format()) {
    case QImage::Format_Mono: return 1;
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB888: return 24;
    default: return 0;
    }
}

// Tells beforehand whether Encoded would accept a picture of this size. The height must stay below
// 65536 because the header stores the last row as a 16-bit word.
bool TPCXImage::Saves(const QSize &size, int pixelFormat)
{
    const int width = size.width();
    // The width is capped so that rounding up to bytes cannot overflow; 65536 pixels of 1 bit are
    // 8192 bytes and still refused.
    return width >= (pixelFormat == 24 ? 2 : 1) && size.height() >= 1 && size.height() < 65536 &&
           LineBytes(pixelFormat, std::min(width, 65536)) <= MaxLineBytes;
}

// Crops at the right or widens the bitmap without scaling it; a negative value is ignored.
void TPCXImage::SetWidth(int value)
{
    if (value < 0)
        return;
    FBitmap = FBitmap.copy(0, 0, value, FBitmap.height());
    FPCXFile.fWidth = value;
}

void TPCXImage::SetHeight(int value)
{
    if (value < 0)
        return;
    FBitmap = FBitmap.copy(0, 0, FBitmap.width(), value);
    FPCXFile.fHeight = value;
}

// Takes the picture in whatever layout it has and starts a fresh file record, so nothing of an
// earlier file's header or palette remains.
void TPCXImage::Assign(const QImage &source)
{
    FBitmap = source;
    FPCXFile = TPCXFile();
    FPCXFile.fWidth = source.width();
    FPCXFile.fHeight = source.height();
}

// Makes the bitmap from a checked file. The members change only after the last line is decoded, so
// a failure keeps the current picture.
void TPCXImage::Decode(const TPCXFile &file)
{
    const int format = file.fPixelFormat;
    const int lineBytes = LineBytes(format, file.fWidth);
    // An 8-bit picture of 100 by 50 needs at least 50 times 4, or 200, coded bytes.
    const int planes = format == 24 ? 3 : 1;
    // A header may claim far more pixels than its data can fill: refuse such a
    // file before making the picture.
    if (file.fPCXData.size() < qint64(file.fHeight) * planes * FewestCodedBytes(lineBytes))
        RangeError();
    QImage image;
    if (file.fWidth > 0 && file.fHeight > 0) {
        const QImage::Format imageFormat = format == 1 ? QImage::Format_Mono
                                           : format == 8 ? QImage::Format_Indexed8
                                                         : QImage::Format_RGB888;
        // A 1-bit bitmap is as wide as its whole bytes: 10 pixels give 16. The file record keeps
        // the width of 10.
        image = QImage(format == 1 ? lineBytes * 8 : file.fWidth, file.fHeight, imageFormat);
        if (image.isNull())
            RangeError();
    }
    if (format != 24) {
        QList<QRgb> colors;
        const auto &entries = file.fPCXPalette.fPalette;
        // The table always has the full 2 or 256 entries, so no index in the data can fall outside
        // it.
        for (int i = 0; i < (format == 1 ? 2 : 256); ++i)
            colors.append(qRgb(entries[std::size_t(3 * i)], entries[std::size_t(3 * i + 1)], entries[std::size_t(3 * i + 2)]));
        image.setColorTable(colors);
    }
    LineDecoder decoder(file.fPCXData);
    std::array<QByteArray, 3> plane;
    for (QByteArray &line : plane)
        line.resize(lineBytes);
    for (int y = 0; y < image.height(); ++y) {
        if (format != 24) {
            // One and eight bit lines have the same layout in QImage, so they are decoded straight
            // into the bitmap.
            decoder.Fill(image.scanLine(y), lineBytes);
            continue;
        }
        // The file stores a row as a whole red line, then green, then blue; all three must be read
        // before the first pixel can be put together.
        for (QByteArray &line : plane)
            decoder.Fill(reinterpret_cast<uchar *>(line.data()), lineBytes);
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < lineBytes; ++x)
            for (int c = 0; c < 3; ++c)
                *pixel++ = uchar(plane[std::size_t(c)][x]);
    }
    FBitmap = image;
    FPCXFile = file;
    if (format == 24)
        FPCXFile.fPCXData.clear();
}

// Builds a complete file from the bitmap. It may convert FBitmap itself to the layout it saves,
// which is why the save methods are not const.
TPCXFile TPCXImage::Encoded()
{
    if (Empty())
        Fail("The bitmap is empty");
    const int width = FBitmap.width();
    const int height = FBitmap.height();
    const QImage::Format source = FBitmap.format();
    const bool mono = source == QImage::Format_Mono || source == QImage::Format_MonoLSB;
    // Bitmaps neither 1-bit nor indexed are saved with 24 bits.
    const int format = mono ? 1 : source == QImage::Format_Indexed8 ? 8 : 24;
    if (!Saves(FBitmap.size(), format))
        RangeError();
    // PCX puts the leftmost pixel in the highest bit, as Format_Mono does.
    if (source == QImage::Format_MonoLSB)
        FBitmap = FBitmap.convertToFormat(QImage::Format_Mono);
    else if (format == 24)
        FBitmap = FBitmap.convertToFormat(QImage::Format_RGB888);
    const int lineBytes = LineBytes(format, width);

    TPCXFile file;
    file.fWidth = width;
    file.fHeight = height;
    file.fPixelFormat = quint8(format);
    file.fColorDepth = 1 << format;
    TPCXImageHeader &header = file.fPCXHeader;
    header.fBitsPerPixel = format == 1 ? 1 : 8;
    header.fPlanes = format == 24 ? 3 : 1;
    // The borders are inclusive, so a width of 100 is stored as 0 to 99.
    header.fWindow = {0, 0, quint16(width - 1), quint16(height - 1)};
    header.fBytesPerLine = quint16(lineBytes);
    // The worst case, in which each byte takes two: a row of 24-bit pixels has 3 times width
    // bytes, hence 6.
    file.fPCXData.reserve(format == 24 ? 6 * qsizetype(width) * height : 2 * qsizetype(lineBytes) * height);
    std::array<QByteArray, 3> plane;
    for (QByteArray &line : plane)
        line.resize(lineBytes);
    for (int y = 0; y < height; ++y) {
        const uchar *scan = FBitmap.constScanLine(y);
        if (format != 24) {
            EncodeLine(scan, lineBytes, file.fPCXData);
            continue;
        }
        // Parts the interleaved RGB bytes into the three lines that are coded one after another;
        // no run crosses from one line into the next.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                plane[std::size_t(c)][x] = char(scan[3 * x + c]);
        for (const QByteArray &line : plane)
            EncodeLine(reinterpret_cast<const uchar *>(line.constData()), lineBytes, file.fPCXData);
    }
    file.fCurrentPos = qint32(file.fPCXData.size());
    if (format != 24) {
        auto &entries = file.fPCXPalette.fPalette;
        // A colour table may be shorter than the format allows, so the loop stops at its end.
        for (int i = 0; i < std::min(format == 1 ? 2 : 256, int(FBitmap.colorCount())); ++i) {
            const QRgb color = FBitmap.color(i);
            entries[std::size_t(3 * i)] = quint8(qRed(color));
            entries[std::size_t(3 * i + 1)] = quint8(qGreen(color));
            entries[std::size_t(3 * i + 2)] = quint8(qBlue(color));
        }
        file.fHasPalette = true;
    }
    return file;
}

void TPCXImage::LoadFromStream(QIODevice &stream)
{
    // Parsing and decoding both run inside LoadRest, so a failure of either returns the stream to
    // its starting position.
    LoadRest(stream, [this](const QByteArray &bytes) {
        TPCXFile file;
        file.LoadFromBytes(bytes);
        Decode(file);
    });
}

void TPCXImage::LoadFromFile(const QString &fileName)
{
    TPCXFile file;
    file.LoadFromFile(fileName);
    Decode(file);
}

void TPCXImage::SaveToStream(QIODevice &stream)
{
    TPCXFile file = Encoded();
    file.SaveToStream(stream);
    // The record is replaced only after the write succeeded.
    KeepHeader(std::move(file));
}

void TPCXImage::SaveToFile(const QString &fileName)
{
    // Coded in full before the file is touched, so a picture that cannot be saved leaves an
    // existing file alone.
    TPCXFile file = Encoded();
    file.SaveToFile(fileName);
    KeepHeader(std::move(file));
}

void TPCXImage::SaveToMemoryStream(QBuffer &stream)
{
    // The old contents go first, so the buffer holds nothing but this picture; afterwards its
    // position is at the end, and a reader has to rewind.
    stream.buffer().clear();
    stream.seek(0);
    SaveToStream(stream);
}

// Keeps header, palette and sizes of what was saved but not the coded data, which would repeat the
// bitmap.
void TPCXImage::KeepHeader(TPCXFile file)
{
    file.fPCXData.clear();
    file.fCurrentPos = 0;
    FPCXFile = std::move(file);
}

const QString &TPCXImage::ClipboardFormat()
{
    // Qt's way of naming a custom Windows clipboard format; on Windows other programs see it as
    // "PCX Image".
    static const QString format = QStringLiteral("application/x-qt-windows-mime;value=\"PCX Image\"");
    return format;
}

// Reads the given data, or the clipboard when it is null. PCX bytes are preferred; a plain image
// is taken only when there are none.
void TPCXImage::LoadFromClipboardFormat(const QMimeData *data)
{
    if (!data) {
        const QClipboard *clipboard = Clipboard();
        data = clipboard ? clipboard->mimeData() : nullptr;
    }
    if (data && data->hasFormat(ClipboardFormat())) {
        TPCXFile file;
        file.LoadFromBytes(data->data(ClipboardFormat()));
        Decode(file);
        return;
    }
    const QImage picture = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (picture.isNull())
        Fail("Loading from clipboard failed");
    Assign(picture);
}

void TPCXImage::SaveToClipboardFormat()
{
    // An empty picture leaves the clipboard as it is, without an error.
    if (Empty())
        return;
    QClipboard *clipboard = Clipboard();
    if (!clipboard)
        Fail("Saving to clipboard failed");
    TPCXFile file = Encoded();
    auto data = std::make_unique<QMimeData>();
    // Set after Encoded, so the plain image has the same layout as the coded one; programs that do
    // not know PCX can paste it.
    data->setImageData(FBitmap);
    data->setData(ClipboardFormat(), file.ToBytes());
    KeepHeader(std::move(file));
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(data.release());
    // Setting the data reports no result, so the clipboard is read back to see whether the format
    // arrived.
    const QMimeData *placed = clipboard->mimeData();
    if (!placed || !placed->hasFormat(ClipboardFormat()))
        Fail("Saving to clipboard failed");
}
