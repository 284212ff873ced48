#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QImage>

#include <array>

class QBuffer;
class QIODevice;
class QMimeData;

// PCX pictures of version 5 for label printers and production devices: one
// plane of 1 bit, one plane of 8 bits with a 256-colour palette, or three
// planes of 8 bits (24-bit colour), run-length coded. Header faults raise
// EPCXError with their English message; data that is cut short or
// inconsistent raises ERangeError.
BRELMOX_DECLARE_EXCEPTION(EPCXError, Exception)

struct TPCXWindow {
    quint16 wLeft = 0;
    quint16 wTop = 0;
    quint16 wRight = 0;
    quint16 wBottom = 0;
};

// The 128-byte file header, little-endian.
struct TPCXImageHeader {
    static constexpr int Size = 128;

    quint8 fID = 10;
    quint8 fVersion = 5;
    quint8 fCompressed = 1;
    quint8 fBitsPerPixel = 0;
    TPCXWindow fWindow;
    quint16 fHorzResolution = 72;
    quint16 fVertResolution = 72;
    std::array<quint8, 48> fColorMap{};
    quint8 fReserved = 0;
    quint8 fPlanes = 0;
    quint16 fBytesPerLine = 0;
    quint16 fPaletteInfo = 1;
    std::array<quint8, 58> fFiller{};

    QByteArray ToBytes() const;
    // bytes holds at least Size bytes.
    static TPCXImageHeader FromBytes(const char *bytes);
};

// The palette block that ends a 1- or 8-bit file: signature 12, then 256
// entries of red, green and blue.
struct TPCXPalette {
    static constexpr int Size = 769;

    quint8 fSignature = 12;
    std::array<quint8, 768> fPalette{};

    QByteArray ToBytes() const;
    static TPCXPalette FromBytes(const char *bytes);
};

using TPCXData = QByteArray;

// The file as it is stored: header, coded data and palette, neither coded
// nor decoded here.
struct TPCXFile {
    qint32 fHeight = 0;
    qint32 fWidth = 0;
    TPCXImageHeader fPCXHeader;
    TPCXData fPCXData;
    TPCXPalette fPCXPalette;
    qint32 fColorDepth = 0;
    quint8 fPixelFormat = 0;
    qint32 fCurrentPos = 0; // coded bytes written into fPCXData
    bool fHasPalette = false;

    // Reads from the device's position to its end; a file that fails leaves
    // this container and the device's position as they were.
    void LoadFromStream(QIODevice &stream);
    void LoadFromBytes(const QByteArray &bytes);
    void SaveToStream(QIODevice &stream) const;
    QByteArray ToBytes() const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
};

// A picture held decoded as a QImage: 1 bit as Format_Mono (its width a
// multiple of 8), 8 bits as Format_Indexed8, 24 bits as Format_RGB888.
class TPCXImage {
public:
    const QImage &Bitmap() const { return FBitmap; }
    int Width() const { return FPCXFile.fWidth; }
    int Height() const { return FPCXFile.fHeight; }
    // 1, 8 or 24 after a load; 0 for another picture.
    int PixelFormat() const;
    bool Empty() const { return FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0; }
    // Negative sizes are ignored.
    void SetWidth(int value);
    void SetHeight(int value);
    // Whether a picture of that size saves in that pixel format (1, 8 or 24).
    static bool Saves(const QSize &size, int pixelFormat);

    void Assign(const QImage &source);
    void AssignTo(QImage &dest) const { dest = FBitmap; }

    // A file that fails leaves the picture as it was.
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);
    // Codes the picture: a bitmap neither 1- nor 8-bit is first made 24-bit in place.
    void SaveToStream(QIODevice &stream);
    void SaveToFile(const QString &fileName);
    // The buffer holds the file alone afterwards.
    void SaveToMemoryStream(QBuffer &stream);

    // The clipboard format "PCX Image": Qt's name for a format of the
    // program's own, registered under that name where the system keeps a
    // register of clipboard formats.
    static const QString &ClipboardFormat();
    // Reads the data, or the clipboard's when none is given: a PCX file of
    // the format "PCX Image" as LoadFromStream does, else a picture as Assign
    // does. Anything else fails with "Loading from clipboard failed", the
    // picture left as it was.
    void LoadFromClipboardFormat(const QMimeData *data = nullptr);
    // Places the picture on the clipboard, as a picture and as its PCX file
    // under "PCX Image"; an empty picture places nothing. A clipboard that
    // does not take it fails with "Saving to clipboard failed".
    void SaveToClipboardFormat();

private:
    void Decode(const TPCXFile &file);
    TPCXFile Encoded();
    // The coded data is not kept once written.
    void KeepHeader(TPCXFile file);

    QImage FBitmap;
    TPCXFile FPCXFile;
};
