/*
 * Paints the prepared pages one after another through a single painter onto a QPdfWriter, at a
 * scale that turns page units into the writer's dots.
 */
#include "platform/report/export_pdf.h"

#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_measure.h"
#include "platform/report/report_painter.h"

#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int Resolution = 1200; // dots an inch the writer places text and lines on

QPageSize PageSize(const PreparedPage &page)
{
    // ExactMatch keeps a size close to a standard one, such as A4, from being snapped to it.
    return QPageSize(page.Size / UnitsPerMillimetre, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

void PdfExportFilter::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title)
{
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Brelmox"));
    writer.setResolution(Resolution);
    writer.setPageMargins(QMarginsF());
    // begin opens the first page, so its size has to be set before; later pages get theirs before
    // newPage.
    if (pages.PageCount() > 0)
        writer.setPageSize(PageSize(pages.Page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EFileError(QStringLiteral("{Не удалось записать документ PDF}"), {}, device.errorString());
    ReportPagePainter pagePainter;
    for (int i = 0; i < pages.PageCount(); ++i) {
        const PreparedPage &page = pages.Page(i);
        if (i > 0) {
            writer.setPageSize(PageSize(page));
            writer.newPage();
        }
        // 1200 / 96 is 12.5 dots a unit, so 96 units span one inch.
        pagePainter.Paint(painter, page, Resolution / 96.0);
        Progress(i + 1, pages.PageCount());
    }
    painter.end();
}
