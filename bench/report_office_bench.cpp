// The 50-page offer report exported to XLS and ODS through a LibreOffice
// without windows, its start left out (target: each export under 5 s); and a
// script writing a 10,000 x 10 variant array into a sheet with one
// setDataArray call against the same call from C++ on the same cells
// (target: the script within 2x of C++). Each run checks a cell of its result.

#include "bench_support.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/report_office_export.h"
#include "foundation/office/uno_dispatch.h"
#include "foundation/office/uno_support.h"
#include "platform/script/script_engine.h"
#include "report_offer.h"

#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace css;

namespace {

constexpr int Rows = 10000;
constexpr int Columns = 10;

// Prepared on the first call and kept until the program ends. main calls it before the benchmarks
// run, so the preparation falls into no export's time.
const PreparedReport &OfferPages()
{
    static ReportOffer::OfferReport report;
    static const PreparedReport &pages = report.Prepare();
    return pages;
}

// Created on first use; the exported files are deleted with it at program exit.
QTemporaryDir &Folder()
{
    static QTemporaryDir folder;
    return folder;
}

template <typename Filter>
void BM_SheetExport(benchmark::State &state, const char *key)
{
    // Shared by both formats: the filter type decides what is written, and the key names the entry
    // under which main later looks up the time.
    const PreparedReport &pages = OfferPages();
    Filter filter;
    filter.SetShowDialog(false);
    // The filter's own extension keeps the two formats in separate files, while the iterations of
    // one format write over the same file.
    filter.SetFileName(Folder().filePath(QStringLiteral("offer") + filter.Extension()));
    for (auto _ : state)
        Timed(state, key, [&] { filter.Export(pages); });
    // The size is 0 for a missing file as well as for an empty one, so one test covers both.
    if (QFileInfo(filter.FileName()).size() == 0)
        state.SkipWithError("no file written");
}

void BM_XlsExport(benchmark::State &state)
{
    BM_SheetExport<XlsExport>(state, "xls");
}

void BM_OdsExport(benchmark::State &state)
{
    BM_SheetExport<OdsExport>(state, "ods");
}

// Opens a new hidden spreadsheet and returns it in the Calc member. The caller has to close it,
// which both benchmarks do through DocumentCloser.
OfficeParams NewSheet()
{
    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    return params;
}

QString LastCell(const uno::Reference<lang::XComponent> &document)
{
    // UNO positions are zero-based with the column first, so this is column 9, row 9999, the far
    // corner of the written range. A cell without the text interface throws.
    return ToQString(uno::Reference<text::XTextRange>(FirstSheet(document)->getCellByPosition(Columns - 1, Rows - 1),
                                                      uno::UNO_QUERY_THROW)
                         ->getString());
}

// Gives "строка 9999, столбец 9". Both writers must form their texts exactly this way, or the
// check after each run fails.
const QString ExpectedLast = QStringLiteral("строка %1, столбец %2").arg(Rows - 1).arg(Columns - 1);

void BM_CppDataArray(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const OfficeParams params = NewSheet();
        state.ResumeTiming();
        Timed(state, "cpp", [&] {
            // Building the nested sequences is timed together with the call, because the script
            // has to fill its array within its own timing too.
            uno::Sequence<uno::Sequence<uno::Any>> rows(Rows);
            for (int r = 0; r < Rows; ++r) {
                uno::Sequence<uno::Any> row(Columns);
                for (int c = 0; c < Columns; ++c)
                    row.getArray()[c] <<= ToOUString(QStringLiteral("строка %1, столбец %2").arg(r).arg(c));
                rows.getArray()[r] = row;
            }
            // The range ends are inclusive, so 0 to 9 and 0 to 9999 match the array's 10 columns
            // and 10,000 rows; setDataArray requires the two sizes to agree.
            uno::Reference<sheet::XCellRangeData>(
                FirstSheet(params.Calc)->getCellRangeByPosition(0, 0, Columns - 1, Rows - 1), uno::UNO_QUERY_THROW)
                ->setDataArray(rows);
        });
        if (LastCell(params.Calc) != ExpectedLast)
            state.SkipWithError("the C++ writer lost cells");
        // Made after the check has read the cell; it closes the document as the iteration ends, so
        // sheets do not pile up.
        DocumentCloser closer(params.Calc);
    }
}

void BM_ScriptDataArray(benchmark::State &state)
{
    ScriptEngine engine;
    // %1 becomes 9999 and %2 becomes 9, the inclusive upper bounds of the array and the loops. The
    // range call takes %2 first because UNO puts the column before the row.
    engine.SetLines(QStringLiteral(R"(
var Data: variant;
    r, c: integer;
begin
  Data := VarArrayCreate([0, %1, 0, %2], varVariant);
  for r := 0 to %1 do
    for c := 0 to %2 do
      Data[r, c] := 'строка ' + IntToStr(r) + ', столбец ' + IntToStr(c);
  Calc.getSheets.getByIndex(0).getCellRangeByPosition(0, 0, %2, %1).setDataArray(Data);
end.
)")
                        .arg(Rows - 1)
                        .arg(Columns - 1)
                        .split(QLatin1Char('\n')));
    // Gives the name Calc a value before the script is compiled; each iteration then replaces it
    // with its own document.
    engine.SetVariable(QStringLiteral("Calc"), ScriptValue::Null());
    // Compiled once, so the timings cover setting the variable and running the script, not
    // compiling it.
    if (!engine.Compile()) {
        state.SkipWithError(engine.ErrorMessage().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const OfficeParams params = NewSheet();
        state.ResumeTiming();
        bool ran = false;
        Timed(state, "script", [&] {
            engine.SetVariable(QStringLiteral("Calc"), ScriptValue(std::make_shared<UnoDispatch>(uno::Any(params.Calc))));
            ran = engine.Execute();
        });
        if (!ran || LastCell(params.Calc) != ExpectedLast)
            state.SkipWithError("the script lost cells");
        // Replaces the engine's reference to the document before the closer closes it.
        engine.SetVariable(QStringLiteral("Calc"), ScriptValue());
        DocumentCloser closer(params.Calc);
    }
}

// The iterations are fixed at three, as each takes long and the library would otherwise choose the
// number itself.
BENCHMARK(BM_XlsExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OdsExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CppDataArray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScriptDataArray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OfficeOptions options;
    options.HeadlessOnly = true;
    // The options have to be in place before OfficeContext starts the office below.
    SetOfficeOptions(options);
    // A machine without the office ends with 0, so a missing installation does not count as a
    // failure.
    if (!OfficeInstalled()) {
        std::printf("soffice is not installed: nothing to measure\n");
        return 0;
    }
    OfficeContext(true); // the start stays out of the timings
    OfferPages();
    benchmark::RunSpecifiedBenchmarks();
    // A filter on the command line can leave benchmarks out, so each key is looked for before at,
    // which throws on a missing one.
    const auto &seconds = TimedSeconds();
    for (const char *key : {"xls", "ods"})
        if (seconds.count(key))
            std::printf("%s export of %d pages: %.2f s (target: under 5 s)\n", key, OfferPages().PageCount(),
                        seconds.at(key));
    // The ratio needs both times and a divisor above zero: 0.9 s for the script against 0.5 s for
    // C++ prints 1.80.
    if (seconds.count("cpp") && seconds.count("script") && seconds.at("cpp") > 0)
        std::printf("setDataArray %d x %d: script %.0f ms, C++ %.0f ms, ratio %.2f (target: within 2)\n", Rows, Columns,
                    seconds.at("script") * 1000, seconds.at("cpp") * 1000, seconds.at("script") / seconds.at("cpp"));
    benchmark::Shutdown();
    // The office is stopped last, after the benchmarks have closed their documents.
    ShutdownOffice();
    return 0;
}
