// An offer-like report of 50 pages (a header and 40 rows of 6 framed Cyrillic
// memos a page) prepared, against laying the same texts out with QTextLayout
// alone; its prepared-pages file saved and loaded, against one
// QXmlStreamReader pass over the same bytes.
#include "bench_support.h"
#include "platform/report/report_measure.h"
#include "report_offer.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace ReportOffer;

// The bare work: every cell's text laid out in its width.
double LayoutAlone()
{
    // Font and width are set once for all 12,000 cells (2000 rows of 6), so the loop spends its
    // time on layout alone.
    const QFont font = ReportQFont(CellFont());
    // The 30 mm column is turned into layout units and narrowed by 4, so the texts wrap in
    // slightly less than the cell's full width.
    const double width = ColumnWidth * UnitsPerMillimetre - 4;
    double height = 0;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            QTextLayout layout(Cell(row, column), font, ReportMeasureDevice());
            layout.beginLayout();
            // createLine gives an invalid line once the text is used up. The width has to be set
            // before the next call, because it decides where this line breaks and so where the
            // next one starts.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                height += line.height();
            }
            layout.endLayout();
        }
    // The summed height gives the callers a result to hand to DoNotOptimize, which keeps the
    // layouts from being dropped as unused.
    return height;
}

qint64 ReadXmlOnce(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    qint64 attributes = 0;
    // atEnd also turns true on a parse error, so malformed bytes end the loop early instead of
    // hanging it.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            attributes += xml.attributes().size();
    return attributes;
}

void BM_PrepareOffer(benchmark::State &state)
{
    // Built outside the loop, so setting up the template and data source is not timed, and each
    // iteration prepares the same object again.
    OfferReport report;
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Prepare().PageCount());
}
BENCHMARK(BM_PrepareOffer)->Unit(benchmark::kMillisecond);

void BM_LayoutAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutAlone());
}
BENCHMARK(BM_LayoutAlone)->Unit(benchmark::kMillisecond);

void BM_PreparedSaveAndLoad(benchmark::State &state)
{
    OfferReport report;
    // The pages belong to the report, which must therefore outlive the loop.
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state) {
        // A new object each time, so every load starts from empty; its destruction falls inside
        // the timing too.
        PreparedReport loaded;
        loaded.FromBytes(pages.ToBytes());
        benchmark::DoNotOptimize(loaded.PageCount());
    }
}
BENCHMARK(BM_PreparedSaveAndLoad)->Unit(benchmark::kMillisecond);

// The two halves of the round trip apart.
void BM_PreparedSave(benchmark::State &state)
{
    OfferReport report;
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(pages.ToBytes().size());
}
BENCHMARK(BM_PreparedSave)->Unit(benchmark::kMillisecond);

void BM_PreparedLoad(benchmark::State &state)
{
    OfferReport report;
    // Serialised once before the loop, which leaves only the loading to be timed.
    const QByteArray bytes = report.Prepare().ToBytes();
    for (auto _ : state) {
        PreparedReport loaded;
        loaded.FromBytes(bytes);
        benchmark::DoNotOptimize(loaded.PageCount());
    }
}
BENCHMARK(BM_PreparedLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so the default has to be
    // in the environment by then. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    // The summary below takes its own medians of five runs and does not reuse the figures of the
    // registered benchmarks.
    OfferReport report;
    const int pageCount = report.Prepare().PageCount();
    const double prepare = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(report.Prepare().PageCount()); });
    const double layout = MedianNanoseconds(5, [] { benchmark::DoNotOptimize(LayoutAlone()); });
    const PreparedReport &pages = report.Prepare();
    const QByteArray bytes = pages.ToBytes();
    const double file = MedianNanoseconds(5, [&] {
        PreparedReport loaded;
        loaded.FromBytes(pages.ToBytes());
        benchmark::DoNotOptimize(loaded.PageCount());
    });
    const double xml = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(ReadXmlOnce(bytes)); });
    // Both times are in nanoseconds, so the ratio needs no conversion: 120 ms of preparing against
    // 80 ms of layout prints 1.50, within the target.
    std::printf("prepare %d pages: %.1f ms, layout alone %.1f ms, ratio %.2f (target <= 2.0)\n", pageCount,
                prepare / 1e6, layout / 1e6, prepare / layout);
    std::printf("prepared-pages file of %.1f MB saved and loaded: %.1f ms (target < 150 ms), one XML pass %.1f ms\n",
                double(bytes.size()) / 1e6, file / 1e6, xml / 1e6);
    return 0;
}
