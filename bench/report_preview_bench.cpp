// The 50-page offer report painted into the preview at 96 dots an inch, and
// the time from prepared pages to the first page on screen, against painting
// the same geometry (framed rectangles and their texts) straight into QImage.
#include "bench_support.h"
#include "platform/report/report_measure.h"
#include "platform/ui/report/report_page_view.h"
#include "platform/ui/report/report_preview.h"
#include "report_offer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

SharedFixture<ReportOffer::OfferReport> Offer;

// The preview may correct the pages it shows, so it gets a copy of its own.
PreparedReport &Pages()
{
    static PreparedReport pages = Offer.Get().Prepare();
    return pages;
}

// Every page as the preview paints it, none from its cache.
qint64 PaintPreview(const PreparedReport &pages)
{
    ReportPageView view;
    view.SetPages(&pages);
    qint64 pixels = 0;
    for (int i = 0; i < pages.PageCount(); ++i)
        pixels += view.PageImage(i).width();
    return pixels;
}

// The bare work: each object's rectangle and text, no styles nor wrapping rules.
qint64 PaintRaw(const PreparedReport &pages)
{
    qint64 pixels = 0;
    const QFont font = ReportQFont(ReportOffer::CellFont());
    for (int i = 0; i < pages.PageCount(); ++i) {
        QImage image(pages.Page(i).Size.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        for (const PreparedObject &object : pages.Page(i).Objects) {
            painter.drawRect(object.Rect);
            painter.drawText(object.Rect.adjusted(2, 2, -2, -2), Qt::TextWordWrap, object.Text);
        }
        pixels += image.width();
    }
    return pixels;
}

// From prepared pages to the first page painted in a new preview window.
void ShowFirstPage(PreparedReport &pages)
{
    ReportPreviewForm form;
    form.Preview->SetPages(&pages);
    form.show();
    benchmark::DoNotOptimize(form.grab());
}

// Every page painted one way, with the time a page as a counter.
void BM_Paint(benchmark::State &state, qint64 (*paint)(const PreparedReport &))
{
    const PreparedReport &pages = Pages();
    for (auto _ : state)
        benchmark::DoNotOptimize(paint(pages));
    state.counters["page"] = benchmark::Counter(pages.PageCount(), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Paint, Preview, PaintPreview)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paint, Raw, PaintRaw)->Unit(benchmark::kMillisecond);

void BM_FirstPageOnScreen(benchmark::State &state)
{
    PreparedReport &pages = Pages();
    for (auto _ : state)
        ShowFirstPage(pages);
}
BENCHMARK(BM_FirstPageOnScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    PreparedReport &pages = Pages();
    const double preview = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(PaintPreview(pages)); });
    const double raw = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(PaintRaw(pages)); });
    const double first = MedianNanoseconds(5, [&] { ShowFirstPage(pages); });
    std::printf("Preview of %d pages: %.2f ms a page (target <= 8 ms), raw paint %.2f ms a page, ratio %.2f; "
                "first page on screen %.1f ms (target <= 150 ms)\n",
                pages.PageCount(), preview / 1e6 / pages.PageCount(), raw / 1e6 / pages.PageCount(), preview / raw,
                first / 1e6);
    Offer.Release();
    return 0;
}
