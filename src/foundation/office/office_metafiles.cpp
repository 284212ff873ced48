/*
 * Turns metafile bytes into a bitmap by having the office without windows read them from a
 * temporary file and store them as PNG, which Qt then loads. The entry point checks that the
 * office can be found and that the caller is on the application's thread, then consults a cache
 * keyed by a hash of the bytes and draws only on a miss.
 */
#include "foundation/office/office_metafiles.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"
#include "platform/errors.h"
#include "platform/metafile_picture.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>

#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using namespace css;

namespace {

// Drawings are inserted at the default cost of 1, so this limits their number, not their bytes.
constexpr int KeptDrawings = 64;

// A text argument of an office call.
beans::PropertyValue Property(const QString &Name, const QString &Value)
{
    return MakeCalcPropertyValue(Name, uno::Any(ToOUString(Value)));
}

QString FileUrl(const QString &Path)
{
    return QUrl::fromLocalFile(Path).toString(QUrl::FullyEncoded);
}

QImage Draw(const QByteArray &Bytes)
{
    // Removed with both files on return or throw; by then the bitmap is in memory.
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("picture") + MetafileSuffix(Bytes));
    const QString target = folder.filePath(QStringLiteral("picture.png"));
    QFile file(source);
    // The flush pushes buffered bytes out, so a write failure shows here and not as an unreadable
    // drawing in the office.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.flush())
        throw EConvertError(QStringLiteral("{Не удалось записать файл %s: %s}"), {source, file.errorString()});
    file.close();
    OfficeCall([&] {
        const uno::Reference<graphic::XGraphicProvider> provider = graphic::GraphicProvider::create(OfficeContext(true));
        const uno::Reference<graphic::XGraphic> drawing =
            provider->queryGraphic(PropertyList({Property(QStringLiteral("URL"), FileUrl(source))}));
        if (!drawing.is())
            throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок}"));
        provider->storeGraphic(drawing, PropertyList({Property(QStringLiteral("URL"), FileUrl(target)),
                                                    Property(QStringLiteral("MimeType"), QStringLiteral("image/png"))}));
    });
    QImage picture(target);
    if (picture.isNull())
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок}"));
    return picture;
}

} // namespace

QImage OfficeMetafilePicture(const QByteArray &Bytes)
{
    if (!OfficeInstalled())
        throw EConvertError(QStringLiteral("{Рисунки в формате метафайла Windows (EMF, WMF) показываются через "
                                           "LibreOffice; установите LibreOffice}"));
    // The office is driven from the main thread only.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        throw EConvertError(QStringLiteral("{Не удалось прочитать рисунок}"));
    // The cache has no lock of its own and relies on the thread check above.
    static QCache<QByteArray, QImage> drawings(KeptDrawings);
    const QByteArray key = QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256);
    if (const QImage *kept = drawings.object(key))
        return *kept;
    const QImage picture = Draw(Bytes);
    // The cache owns this copy, which shares its pixels with the returned one. A failed drawing
    // throws earlier, so it is tried again next time.
    drawings.insert(key, new QImage(picture));
    return picture;
}

void InstallOfficeMetafileRenderer()
{
    SetMetafileRenderer(OfficeMetafilePicture);
}
