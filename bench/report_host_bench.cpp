// One queue run of three 20-page reports, each writing its pages as a
// prepared-pages file and as a PDF with post-processing, against the engine
// preparing and exporting the same pages in one run by itself.
#include "bench_support.h"

#include "platform/report/export_pdf.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "reports/page_markers.h"
#include "reports/report_host.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Reports = 3;
constexpr int PagesPerReport = 20;
constexpr int MemosPerPage = 60;

// A report of 20 pages of 60 Cyrillic memos each; with Output set its script
// registers a prepared-pages file and a PDF of its own.
QByteArray Template(int Number, const QString &Folder)
{
    // The template is built as text, page by page, with the page and memo numbers in the names to
    // keep them unique within the report.
    QString bands;
    for (int page = 0; page < PagesPerReport; ++page) {
        // One template page a printed page.
        bands += QStringLiteral(" <Page name=\"Page%1\" width=\"210\" height=\"297\">\n"
                                "  <Band kind=\"Title\" name=\"Title%1\" height=\"270\">\n")
                     .arg(page + 1);
        // Memos fill a grid of 3 columns, 62 apart, and 20 rows, 12 apart. The last one, 59, lands
        // at left 124 and top 228, so it ends at 236, inside the band's height of 270, and no page
        // overflows into a second one.
        for (int memo = 0; memo < MemosPerPage; ++memo)
            bands += QStringLiteral("   <Memo name=\"M%1_%2\" left=\"%3\" top=\"%4\" width=\"60\" height=\"8\" "
                                    "text=\"Позиция %2, окно ПВХ 1300 x 1400\"/>\n")
                         .arg(page)
                         .arg(memo)
                         .arg((memo % 3) * 62)
                         .arg((memo / 3) * 12);
        bands += QStringLiteral("  </Band>\n </Page>\n");
    }
    QString script;
    // An empty folder leaves the script out. EngineRun and FiftyPages rely on that: the same bands
    // are prepared, but no output file is registered.
    if (!Folder.isEmpty())
        script = QStringLiteral(" <Script>begin AddReportFileToSave('', '%1/r%2.fp3', true); "
                                "AddReportFileToSave('', '%1/r%2.pdf', true); end.</Script>\n")
                     .arg(Folder)
                     .arg(Number);
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrelmoxReport version=\"1\">\n") + script +
            bands + QStringLiteral("</BrelmoxReport>\n"))
        .toUtf8();
}

// The session around a run, silent.
class BenchContext : public ReportHostContext {
public:
    // The folder is kept for LoadTemplate, which writes it into each report's script.
    explicit BenchContext(QString Folder) : FFolder(std::move(Folder)) {}
    bool LoadTemplate(int ID, Report &Target, int, const QString &) override
    {
        // An ID of 10001 gives Number 1, whose script names r1.fp3 and r1.pdf. The template text
        // is built anew at each call, a cost EngineRun pays as well.
        Target.LoadTemplate(Template(ID - 10000, FFolder));
        return true;
    }
    // From here down the answers are empty and the actions do nothing, except that the group check
    // passes, so a run needs neither windows nor a database.
    std::optional<ReportListRow> ReportRow(int) override { return std::nullopt; }
    bool UserInGroups(const QString &) override { return true; }
    QString ExportTemplate() override { return {}; }
    QList<std::pair<QString, QString>> OrderFields() override { return {}; }
    QString ClientEmail() override { return {}; }
    QString CurrencySign() override { return {}; }
    bool OptMode() override { return false; }
    QString BatchName() override { return {}; }
    void BeginRun() override {}
    void EndRun() override {}
    void RunCommand(const QString &) override {}
    void ShowPages(PreparedReport &, const QString &) override {}
    void ShowPagesFile(const QString &, const QString &) override {}
    void OpenFile(const QString &) override {}
    void RecordOfferChange(int, const QString &) override {}

private:
    QString FFolder;
};

// A whole queue run from nothing: context, host and queue are made anew on each call, so no state
// carries over between timed runs, and their setup counts in the time. A wrong page count aborts
// the program, since the time of an incomplete run would mean nothing.
void HostRun(const QString &Folder)
{
    // Declared before the host, so it is destroyed after the host that uses it.
    BenchContext context(Folder);
    ReportHost host(context);
    host.SetSilentReports(true);
    // The queue takes the report numbers as text: "1", "2" and "3".
    for (int report = 1; report <= Reports; ++report)
        host.ReportQueue().append(QString::number(report));
    host.ExecuteReportsQuery(true);
    // Each report's outputs clear the pages before it, so the run keeps the last one's.
    if (host.BrelmoxReport().Prepared().PageCount() != PagesPerReport)
        std::abort();
}

// The engine alone: each report prepared, saved and exported once.
void EngineRun(const QString &Folder)
{
    for (int report = 1; report <= Reports; ++report) {
        Report engine;
        // No folder, hence no script; the two outputs the script would register are written by
        // hand below, to keep the work comparable with HostRun.
        engine.LoadTemplate(Template(report, QString()));
        engine.PrepareReport();
        if (engine.Prepared().PageCount() != PagesPerReport)
            std::abort();
        // The prefix e keeps these files apart from the queue run's r files, as main gives both
        // runs the same folder.
        engine.Prepared().SaveToFile(QStringLiteral("%1/e%2.fp3").arg(Folder).arg(report));
        PdfExportFilter pdf;
        pdf.SetShowDialog(false);
        pdf.SetShowProgress(false);
        pdf.SetFileName(QStringLiteral("%1/e%2.pdf").arg(Folder).arg(report));
        pdf.Export(engine.Prepared());
    }
}

// Builds fifty pages from a template of 20: the first preparation gives 20, the two with false add
// to them and make 60, and dropping the first 10 leaves 50.
PreparedReport FiftyPages()
{
    Report engine;
    QByteArray text = Template(1, QString());
    engine.LoadTemplate(text);
    engine.PrepareReport();
    engine.PrepareReport(false);
    engine.PrepareReport(false);
    // The pages are gathered in an object of their own, because the engine that made them ends
    // with this function.
    PreparedReport pages;
    pages.AppendPages(engine.Prepared());
    pages.DeleteFirstPages(10);
    return pages;
}

void BM_HostRun(benchmark::State &state)
{
    // One folder serves all iterations, so later ones write over the files of earlier ones. It is
    // removed with its contents when the benchmark ends.
    QTemporaryDir folder;
    for (auto _ : state)
        Timed(state, "host", [&] { HostRun(folder.path()); });
}
// With manual time the library uses the time reported for each iteration instead of its own clock,
// so the body has to go through Timed.
BENCHMARK(BM_HostRun)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineRun(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state)
        Timed(state, "engine", [&] { EngineRun(folder.path()); });
}
BENCHMARK(BM_EngineRun)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PostProcess50Pages(benchmark::State &state)
{
    const PreparedReport source = FiftyPages();
    for (auto _ : state) {
        // ProcessReportPages takes the pages by a reference it can change, so each iteration works
        // on a fresh copy, made while the clock is stopped. The source stays as it was.
        state.PauseTiming();
        PreparedReport pages;
        pages.AppendPages(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ProcessReportPages(pages, 0, QStringLiteral("Предложение")));
    }
}
BENCHMARK(BM_PostProcess50Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    // Shared by both timed runs below and deleted with all their outputs when main returns.
    QTemporaryDir folder;
    const double host = MedianNanoseconds(3, [&] { HostRun(folder.path()); });
    const double engine = MedianNanoseconds(3, [&] { EngineRun(folder.path()); });
    const PreparedReport source = FiftyPages();
    // The first callable makes a copy of the fifty pages and the second processes it, so no run
    // meets pages that were already processed.
    const double post = MedianNanoseconds(
        5, [&] { return std::make_unique<PreparedReport>(source); },
        [](std::unique_ptr<PreparedReport> &pages) { benchmark::DoNotOptimize(ProcessReportPages(*pages, 0, QString())); });
    // For example, 390 ms for the queue against 300 ms for the engine prints a ratio of 1.30, just
    // within the target.
    std::printf("queue run of %d x %d pages with outputs: %.1f ms, engine alone %.1f ms, ratio %.2f (target <= 1.3)\n",
                Reports, PagesPerReport, host / 1e6, engine / 1e6, host / engine);
    std::printf("post-processing of %d pages: %.1f ms (target < 50 ms)\n", source.PageCount(), post / 1e6);
    return 0;
}
