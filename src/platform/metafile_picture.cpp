/*
 * Recognizes Windows metafiles by their first bytes and turns picture bytes of either sort into a
 * QImage. DecodePicture chooses the way: metafiles go to the renderer kept in a process-wide slot,
 * the rest to LoadWholePicture.
 */
#include "platform/metafile_picture.h"

#include "platform/errors.h"
#include "platform/short_picture.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 EnhancedSignature = 0x464D4520; // " EMF"
constexpr qsizetype EnhancedSignatureAt = 40;

// Reads without a bounds check, as DoubleWord does; callers test the size first.
quint16 Word(QByteArrayView Bytes, qsizetype At)
{
    return qFromLittleEndian<quint16>(Bytes.data() + At);
}

quint32 DoubleWord(QByteArrayView Bytes, qsizetype At)
{
    return qFromLittleEndian<quint32>(Bytes.data() + At);
}

bool IsEnhanced(QByteArrayView Bytes)
{
    // The signature fills bytes 40 to 43, so at least 44 are needed; the size test comes first to
    // guard both reads.
    return Bytes.size() > EnhancedSignatureAt + 3 && DoubleWord(Bytes, 0) == 1 &&
           DoubleWord(Bytes, EnhancedSignatureAt) == EnhancedSignature;
}

MetafileRenderer &Renderer()
{
    static MetafileRenderer renderer;
    return renderer;
}

} // namespace

bool IsMetafile(QByteArrayView Bytes)
{
    if (Bytes.size() < 18)
        return false;
    if (DoubleWord(Bytes, 0) == PlaceableKey || IsEnhanced(Bytes))
        return true;
    // A standard metafile: in memory or on disk, a header of 9 words, version 1 or 3.
    const quint16 type = Word(Bytes, 0);
    // Bytes 01 00 09 00 00 03 read as type 1, header 9, version 0x0300. An enhanced file also
    // starts with 01 00, but its next word is 0, so only IsEnhanced accepts it.
    const quint16 version = Word(Bytes, 4);
    return (type == 1 || type == 2) && Word(Bytes, 2) == 9 && (version == 0x0100 || version == 0x0300);
}

QString MetafileSuffix(QByteArrayView Bytes)
{
    // Does not check for a metafile at all: bytes of another kind also get ".wmf".
    return IsEnhanced(Bytes) ? QStringLiteral(".emf") : QStringLiteral(".wmf");
}

void SetMetafileRenderer(MetafileRenderer NewRenderer)
{
    Renderer() = std::move(NewRenderer);
}

QImage RenderMetafile(const QByteArray &Bytes)
{
    if (!Renderer())
        throw EConvertError(QStringLiteral("{Рисунки в формате метафайла Windows (EMF, WMF) показываются через "
                                           "LibreOffice; установите LibreOffice}"));
    return Renderer()(Bytes);
}

QImage DecodePicture(const QByteArray &Bytes, const char *Format)
{
    // Comes before any use of Format, which therefore has no effect on metafiles.
    if (IsMetafile(Bytes))
        return RenderMetafile(Bytes);
    QImage picture;
    if (!LoadWholePicture(picture, Bytes, Format))
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок}"));
    return picture;
}

QImage LoadPictureFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    // No format is passed, so the file's suffix plays no part in the decoding.
    return DecodePicture(file.readAll());
}
