// An offer-like report of 50 pages (a header and 40 rows of 6 framed Cyrillic
// memos a page) prepared, against laying the same texts out with QTextLayout
// alone; its prepared-pages file saved and loaded, against one
// QXmlStreamReader pass over the same bytes.
#include "bench_support.h"
#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_measure.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Rows = 2000;
constexpr int Columns = 6;
const double ColumnWidth = 30; // millimetres

QString Cell(int row, int column)
{
    static const QString Words[] = {QStringLiteral("Окно ПВХ"),  QStringLiteral("Профиль"),    QStringLiteral("Стекло"),
                                    QStringLiteral("Фурнитура"), QStringLiteral("Подоконник"), QStringLiteral("Монтаж")};
    return Words[column] + QStringLiteral(" %1").arg(row * Columns + column);
}

ReportFont CellFont()
{
    ReportFont font;
    font.Family = QStringLiteral("DejaVu Sans");
    font.Size = 8;
    return font;
}

ReportTemplate Offer()
{
    ReportPage page;
    ReportBand header;
    header.Kind = ReportBandKind::PageHeader;
    header.Name = QStringLiteral("Header");
    header.Height = 10;
    ReportObject title;
    title.Name = QStringLiteral("Title");
    title.Rect = QRectF(0, 0, 180, 10);
    title.Text = QStringLiteral("Коммерческое предложение, лист [PageNo]");
    header.Objects = {title};
    ReportBand data;
    data.Name = QStringLiteral("Rows");
    data.DataSet = QStringLiteral("Items");
    data.Height = 6.5;
    data.CanGrow = true;
    for (int column = 0; column < Columns; ++column) {
        ReportObject memo;
        memo.Name = QStringLiteral("Cell%1").arg(column);
        memo.Rect = QRectF(column * ColumnWidth, 0, ColumnWidth, 6.5);
        memo.Text = QStringLiteral("[Items.\"C%1\"]").arg(column);
        memo.Font = CellFont();
        memo.Frame.Sides = FrameAll;
        data.Objects.append(memo);
    }
    page.Bands = {header, data};
    ReportTemplate report;
    report.Pages = {page};
    return report;
}

class OfferReport {
public:
    OfferReport()
    {
        FItems.SetRecordCount(Rows);
        FItems.SetOnMove([this](int record) { FRow = record; });
        FItems.SetOnValue([this](const QString &field) { return Cell(FRow, field.mid(1).toInt()); });
        FReport.AddDataSource(&FItems);
        FReport.SetTemplate(Offer());
    }
    const PreparedReport &Prepare()
    {
        FReport.PrepareReport();
        return FReport.Prepared();
    }

private:
    UserDataSource FItems{QStringLiteral("Items")};
    int FRow = 0;
    Report FReport;
};

// The bare work: every cell's text laid out in its width.
double LayoutAlone()
{
    const QFont font = ReportQFont(CellFont());
    const double width = ColumnWidth * UnitsPerMillimetre - 4;
    double height = 0;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            QTextLayout layout(Cell(row, column), font, ReportMeasureDevice());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                height += line.height();
            }
            layout.endLayout();
        }
    return height;
}

qint64 ReadXmlOnce(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    qint64 attributes = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            attributes += xml.attributes().size();
    return attributes;
}

void BM_PrepareOffer(benchmark::State &state)
{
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
    const PreparedReport &pages = report.Prepare();
    for (auto _ : state) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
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
    std::printf("prepare %d pages: %.1f ms, layout alone %.1f ms, ratio %.2f (target <= 2.0)\n", pageCount,
                prepare / 1e6, layout / 1e6, prepare / layout);
    std::printf("prepared-pages file of %.1f MB saved and loaded: %.1f ms (target < 150 ms), one XML pass %.1f ms\n",
                double(bytes.size()) / 1e6, file / 1e6, xml / 1e6);
    return 0;
}
