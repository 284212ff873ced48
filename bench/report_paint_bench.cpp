// The 50-page offer report written to PDF through the export filter, against
// a plain QPainter drawing of the same page into QPdfWriter: each object's
// text in its font, wrapped in its padded box, and its frame. The benchmark
// first renders page 1 of both files and compares the pictures, so that the
// baseline cannot draw less (or something else) than the export does.
// Target: the export within 1.5 times the plain drawing.
#include "bench_support.h"
#include "platform/report/export_pdf.h"
#include "platform/report/report_measure.h"
#include "report_offer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Resolution = 1200;

QByteArray ExportPdf(const PreparedReport &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetStream(&buffer);
    pdf.Export(pages);
    return buffer.data();
}

// The same texts, fonts and frames with QPainter's own calls, in device
// units of the writer (a font's points resolve at its resolution).
QByteArray PaintPlain(const PreparedReport &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(Resolution);
    writer.setPageMargins(QMarginsF());
    writer.setPageSize(QPageSize(pages.Page(0).Size / UnitsPerMillimetre, QPageSize::Millimeter));
    QPainter painter(&writer);
    const double scale = Resolution / 96.0;
    const double padding = ReportMemoPadding * scale;
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const PreparedObject &object : pages.Page(i).Objects) {
            static const PreparedStyle unstyled;
            const PreparedStyle &style = object.Style ? *object.Style : unstyled;
            const QRectF rect(object.Rect.topLeft() * scale, object.Rect.size() * scale);
            painter.setFont(ReportQFont(style.Font));
            painter.setPen(style.Font.Color);
            painter.drawText(rect.adjusted(padding, padding, -padding, -padding), int(style.Alignment) | Qt::TextWordWrap,
                             object.Text);
            if (style.Frame.Sides == FrameAll) {
                painter.setPen(QPen(style.Frame.Color, style.Frame.Width * UnitsPerPoint * scale));
                painter.drawRect(rect);
            }
        }
    }
    painter.end();
    return buffer.data();
}

// Page 1 of the document at 50 dots an inch, as poppler renders it; null
// when pdftoppm is missing or fails.
QImage FirstPage(const QByteArray &pdf, const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name + QStringLiteral(".pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), file.fileName(),
                                               dir.filePath(name)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QImage(dir.filePath(name + QStringLiteral(".png"))).convertToFormat(QImage::Format_Grayscale8);
}

// Whether the two documents' first pages look alike. Glyphs placed a
// fraction of a pixel apart differ pixel by pixel, so the pages are compared
// in squares of 4 by 4 pixels (2 mm): at most 1 % of the squares may differ
// by more than 32 levels of grey on average.
bool SameFirstPage(const QByteArray &exported, const QByteArray &plain)
{
    QTemporaryDir dir;
    const QImage a = FirstPage(exported, dir, QStringLiteral("export"));
    const QImage b = FirstPage(plain, dir, QStringLiteral("plain"));
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        std::fprintf(stderr, "page 1 could not be rendered by pdftoppm, or the pages differ in size\n");
        return false;
    }
    constexpr int Square = 4;
    const auto squares = [](const QImage &image) {
        return image.scaled(image.width() / Square, image.height() / Square, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    };
    const QImage p = squares(a);
    const QImage q = squares(b);
    qint64 differing = 0;
    qint64 inked = 0;
    for (int y = 0; y < p.height(); ++y) {
        const uchar *u = p.constScanLine(y);
        const uchar *v = q.constScanLine(y);
        for (int x = 0; x < p.width(); ++x) {
            differing += qAbs(int(u[x]) - int(v[x])) > 32;
            inked += u[x] < 224;
        }
    }
    const qint64 count = qint64(p.width()) * p.height();
    std::printf("page 1 at 50 dpi in squares of 2 mm: %lld of %lld differ between the export and the plain drawing "
                "(%lld inked in the export; allowed 1 %%)\n",
                differing, count, inked);
    if (differing * 100 > count || inked == 0) {
        a.save(QDir::temp().filePath(QStringLiteral("report_paint_export.png")));
        b.save(QDir::temp().filePath(QStringLiteral("report_paint_plain.png")));
        std::fprintf(stderr, "the pages differ; both are kept in %s as report_paint_*.png\n",
                     qPrintable(QDir::tempPath()));
        return false;
    }
    return true;
}

void BM_ExportPdf(benchmark::State &state)
{
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportPdf(pages));
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_PrepareAndExportPdf(benchmark::State &state)
{
    ReportOffer::OfferReport report;
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportPdf(report.Prepare()));
}
BENCHMARK(BM_PrepareAndExportPdf)->Unit(benchmark::kMillisecond);

void BM_PaintPlain(benchmark::State &state)
{
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintPlain(pages));
}
BENCHMARK(BM_PaintPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    {
        ReportOffer::OfferReport report;
        const PreparedReport &pages = report.Prepare();
        const QByteArray exported = ExportPdf(pages);
        const QByteArray plain = PaintPlain(pages);
        std::printf("files: export %.2f MB, plain drawing %.2f MB\n", exported.size() / 1e6, plain.size() / 1e6);
        if (!SameFirstPage(exported, plain))
            return 1;
    }
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    ReportOffer::OfferReport report;
    const PreparedReport &pages = report.Prepare();
    const double pdf = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(ExportPdf(pages)); });
    const double plain = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(PaintPlain(pages)); });
    const double exportRatio = MedianPairedRatio(7, [&] { benchmark::DoNotOptimize(ExportPdf(pages)); },
                                                 [&] { benchmark::DoNotOptimize(PaintPlain(pages)); });
    ReportOffer::OfferReport again;
    const double wholeRatio = MedianPairedRatio(7, [&] { benchmark::DoNotOptimize(ExportPdf(again.Prepare())); },
                                                [&] { benchmark::DoNotOptimize(PaintPlain(pages)); });
    std::printf("PDF of %d pages: export %.1f ms (target < 600 ms): %s; plain drawing %.1f ms\n", pages.PageCount(),
                pdf / 1e6, Outcome(pdf < 600e6), plain / 1e6);
    std::printf("export against the plain drawing, paired ratio %.2f (target within 1.5): %s; prepare and export "
                "%.2f\n",
                exportRatio, Outcome(exportRatio <= 1.5), wholeRatio);
    return 0;
}
