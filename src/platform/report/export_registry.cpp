/*
 * Keeps one list of export formats, with names compared regardless of case, from which filters are
 * created by name.
 */
#include "platform/report/export_registry.h"

#include "platform/report/export_html.h"
#include "platform/report/export_image.h"
#include "platform/report/export_pdf.h"
#include "platform/report/export_tiff.h"

namespace {

QList<ReportExportFilterEntry> &Registry()
{
    // Built at the first call, so code that registers a format during static initialisation finds
    // the list ready, whatever the order of source files.
    static QList<ReportExportFilterEntry> filters{
        {QStringLiteral("PDF"), QStringLiteral("{Документ PDF}"), [] { return std::make_unique<PdfExportFilter>(); }},
        {QStringLiteral("JPEG"), QStringLiteral("{Рисунки JPEG}"),
         [] { return std::make_unique<ImageExportFilter>(ImageExportFilter::Format::Jpeg); }},
        {QStringLiteral("PNG"), QStringLiteral("{Рисунки PNG}"),
         [] { return std::make_unique<ImageExportFilter>(ImageExportFilter::Format::Png); }},
        {QStringLiteral("TIFF"), QStringLiteral("{Многостраничный рисунок TIFF}"), [] { return std::make_unique<TiffExport>(); }},
        {QStringLiteral("HTML"), QStringLiteral("{Веб-страница HTML}"), [] { return std::make_unique<HtmlExport>(); }},
    };
    return filters;
}

} // namespace

// This is the live list: a later registration can move its entries, so keep no references to them
// across one.
const QList<ReportExportFilterEntry> &ReportExportFilters()
{
    return Registry();
}

void RegisterReportExportFilter(ReportExportFilterEntry entry)
{
    QList<ReportExportFilterEntry> &filters = Registry();
    for (ReportExportFilterEntry &held : filters)
        if (held.Name.compare(entry.Name, Qt::CaseInsensitive) == 0) {
            // Registering "pdf" thus takes over the "PDF" entry and keeps its place in the order.
            held = std::move(entry);
            return;
        }
    filters.append(std::move(entry));
}

// A match makes a new filter that belongs to the caller.
std::unique_ptr<ReportExportFilter> CreateReportExportFilter(const QString &name)
{
    for (const ReportExportFilterEntry &entry : Registry())
        if (entry.Name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.Create();
    return nullptr;
}
