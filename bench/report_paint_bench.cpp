// The 50-page offer report written to PDF through the export filter, against
// painting the same geometry (framed rectangles and their texts) straight into
// QPdfWriter with plain QPainter calls.
#include "bench_support.h"
#include "platform/report/export_pdf.h"
#include "platform/report/report_measure.h"
#include "report_offer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

qint64 ExportPdf(const PreparedReport &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetStream(&buffer);
    pdf.Export(pages);
    return buffer.size();
}

// The bare work: each object's rectangle and text, no styles nor wrapping rules.
qint64 PaintRaw(const PreparedReport &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF());
    writer.setPageSize(QPageSize(pages.Page(0).Size / UnitsPerMillimetre, QPageSize::Millimeter));
    QPainter painter(&writer);
    painter.scale(1200 / 96.0, 1200 / 96.0);
    painter.setFont(ReportQFont(ReportOffer::CellFont()));
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const PreparedObject &object : pages.Page(i).Objects) {
            painter.drawRect(object.Rect);
            painter.drawText(object.Rect.adjusted(2, 2, -2, -2), Qt::TextWordWrap, object.Text);
        }
    }
    painter.end();
    return buffer.size();
}

void BM_ExportPdf(benchmark::State &state)
{
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportPdf(pages));
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_PaintRaw(benchmark::State &state)
{
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintRaw(pages));
}
BENCHMARK(BM_PaintRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    const double pdf = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(ExportPdf(pages)); });
    const double raw = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(PaintRaw(pages)); });
    std::printf("PDF of %d pages: %.1f ms (target < 600 ms), raw paint %.1f ms, ratio %.2f (target <= 2.2)\n",
                pages.PageCount(), pdf / 1e6, raw / 1e6, pdf / raw);
    return 0;
}
