/*
 * Renders pages to pixels: one JPEG or PNG file a page when exporting to a file, the first page
 * alone when exporting to a stream. Both routes end in WritePage, which paints and encodes one
 * page. The export loop takes its names from FilesWritten, so the two agree, and a failure part
 * way removes the pages already saved.
 */
#include "platform/report/export_image.h"

#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_painter.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int JpegQuality = 90;

} // namespace

ImageExportFilter::ImageExportFilter(Format format)
    : FFormat(format)
{
}

QString ImageExportFilter::Name() const
{
    return FFormat == Format::Jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG");
}

QString ImageExportFilter::Extension() const
{
    return FFormat == Format::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
}

QString ImageExportFilter::PageFileName(const QString &fileName, int page) const
{
    // The suffix given stays, even if it differs from the format: "out.png" and page 2 give
    // "out_2.png", while a bare "out" takes Extension().
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? Extension() : QLatin1Char('.') + info.suffix();
    const QString stem = info.suffix().isEmpty() ? fileName : fileName.chopped(suffix.size());
    return stem + QLatin1Char('_') + QString::number(page) + suffix;
}

QStringList ImageExportFilter::FilesWritten(const QString &fileName, int pageCount) const
{
    QStringList files;
    for (int page = 1; page <= pageCount; ++page)
        files << PageFileName(fileName, page);
    return files;
}

void ImageExportFilter::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &)
{
    ReportPagePainter painter;
    if (pages.PageCount() > 0)
        WritePage(device, painter, pages, 0);
}

void ImageExportFilter::ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &)
{
    ReportPagePainter painter;
    QStringList written;
    try {
        const QStringList files = FilesWritten(fileName, pages.PageCount());
        for (int i = 0; i < pages.PageCount(); ++i) {
            const QString &pageFile = files.at(i);
            SaveFile(pageFile, [&](QIODevice &device) { WritePage(device, painter, pages, i); });
            // Noted once saved, so the clean-up deletes finished files; an exception from Progress
            // ends up there too.
            written.append(pageFile);
            Progress(i + 1, pages.PageCount());
        }
    } catch (...) {
        // The pages belong together: none stays when one cannot be written.
        for (const QString &file : written)
            QFile::remove(file);
        throw;
    }
}

// One pixel a page unit, on white.
void ImageExportFilter::WritePage(QIODevice &device, ReportPagePainter &pagePainter, const PreparedReport &pages,
                                  int index) const
{
    const PreparedPage &page = pages.Page(index);
    QImage image(page.Size.toSize(), QImage::Format_RGB32);
    // 96 / 0.0254 rounds to 3780 dots a metre, so a page 794 pixels wide prints about 210 mm wide.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    // A new QImage holds uninitialised pixels, so it is filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    pagePainter.Paint(painter, page, 1);
    painter.end();
    // A bare device has no file name to tell the format from, so it is named here.
    QImageWriter writer(&device, FFormat == Format::Jpeg ? "jpeg" : "png");
    if (FFormat == Format::Jpeg)
        writer.setQuality(JpegQuality);
    if (!writer.write(image))
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {PageFileName(FileName(), index + 1)},
                         writer.errorString());
}
