// Exporting a data set of 10,000 rows and 10 columns to a spreadsheet and
// importing it back, through a LibreOffice without windows: by cell ranges
// (one call for all values, one style call a range), as the helpers do,
// against cell by cell (a call a cell and a style call a row). Every run's
// sheet or imported rows are checked against those of the range way.
// Target: the range way is the faster one.

#include "bench_support.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/office/calc_data_set.h"
#include "foundation/office/calc_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/field.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace css;

namespace {

// Row 0 of the sheet holds the labels, so the data takes rows 1 to 10000 and Rows is also the
// index of the last data row.
constexpr int Rows = 10000;
constexpr int Columns = 10;

// The exported set and the sets imported into all come from here, so their fields agree in order,
// type and label and ValuesOf can compare them value by value.
std::unique_ptr<DataSet> EmptySample()
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(QStringLiteral("BENCH"));
    // Even columns are Float and odd ones text, so both ways of writing and reading a cell are
    // exercised equally.
    for (int column = 0; column < Columns; ++column)
        ds->FieldDefs().Add(QStringLiteral("F%1").arg(column), column % 2 ? FieldType::WideString : FieldType::Float, 60);
    ds->CreateDataSet();
    // The labels become the header row, and ImportCellByCell finds the field of a column by them,
    // so they must be distinct and not empty.
    for (int column = 0; column < Columns; ++column)
        ds->Fields().At(column)->SetDisplayLabel(QStringLiteral("Поле %1").arg(column));
    return ds;
}

// Built once, at the first call, and shared from then on. Prepared makes that call before Run
// times anything, so the filling stays out of the measurements. Callers move its cursor, so each
// pass over it has to begin with First().
DataSet &Sample()
{
    static const std::unique_ptr<DataSet> ds = [] {
        auto sample = EmptySample();
        for (int row = 0; row < Rows; ++row)
            AppendRecord(*sample, [&] {
                for (int column = 0; column < Columns; ++column) {
                    Field *field = sample->Fields().At(column);
                    // Each number is different and its fraction is exact in binary: row 3, column
                    // 4 gives 3 * 10 + 4 + 0.125 = 34.125. A swapped or rounded cell therefore
                    // shows up in the comparison.
                    if (column % 2)
                        field->SetAsString(QStringLiteral("Профиль %1, столбец %2").arg(row).arg(column));
                    else
                        field->SetAsFloat(row * 10 + column + 0.125);
                }
            });
        return sample;
    }();
    return *ds;
}

// UNO_QUERY_THROW turns a missing interface into a uno::Exception here, instead of an empty
// reference that would fail at a later call.
uno::Reference<sheet::XSpreadsheet> FirstSheet(const uno::Reference<lang::XComponent> &document)
{
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(document, uno::UNO_QUERY_THROW)->getSheets(), uno::UNO_QUERY_THROW);
    return uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
}

void Close(const uno::Reference<lang::XComponent> &document)
{
    // With true, whoever vetoes the closing takes over the duty to close the document later.
    uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

// UNO counts cells from zero and takes the column before the row. Every use costs its own calls
// into the office, which is the price the cell-by-cell way is measured for.
uno::Reference<text::XTextRange> TextOf(const uno::Reference<sheet::XSpreadsheet> &sheet, int column, int row)
{
    return uno::Reference<text::XTextRange>(sheet->getCellByPosition(column, row), uno::UNO_QUERY_THROW);
}

// The export as a cell-by-cell writer does it.
uno::Reference<lang::XComponent> ExportCellByCell(DataSet &ds)
{
    // No file name is set; the document comes back in params.Calc and is returned open, so the
    // caller has to close it.
    OfficeParams params;
    OO_RunCalc(params);
    // The cells go to the active sheet, while LookOf reads sheet 0; the two must be the same sheet
    // for the comparison to hold.
    const uno::Reference<sheet::XSpreadsheet> sheet =
        uno::Reference<sheet::XSpreadsheetView>(
            uno::Reference<frame::XModel>(params.Calc, uno::UNO_QUERY_THROW)->getCurrentController(), uno::UNO_QUERY_THROW)
            ->getActiveSheet();
    for (int column = 0; column < ds.FieldCount(); ++column) {
        TextOf(sheet, column, 0)->setString(ToOUString(ds.Fields().At(column)->DisplayLabel()));
        SetCalcHeaderStyle(sheet->getCellByPosition(column, 0));
    }
    int row = 1;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        for (int column = 0; column < ds.FieldCount(); ++column) {
            const Field *field = ds.Fields().At(column);
            // Numbers must be written as numbers: LookOf compares typed values, and the text
            // "34.125" is not equal to the number 34.125.
            if (field->DataType() == FieldType::Float)
                sheet->getCellByPosition(column, row)->setValue(field->AsFloat());
            else
                TextOf(sheet, column, row)->setString(ToOUString(field->AsString()));
        }
        SetCalcThinBorders(sheet->getCellRangeByPosition(0, row, ds.FieldCount() - 1, row));
    }
    // The widths are fitted after all values are in, because they depend on the contents and
    // SheetLook compares them.
    const uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
    uno::Reference<beans::XPropertySet>(lines->getColumns(), uno::UNO_QUERY_THROW)->setPropertyValue("OptimalWidth", uno::Any(true));
    uno::Reference<beans::XPropertySet>(lines->getRows(), uno::UNO_QUERY_THROW)->setPropertyValue("OptimalHeight", uno::Any(true));
    return params.Calc;
}

// The import as a cell-by-cell reader does it.
void ImportCellByCell(DataSet &ds, const QString &fileName)
{
    OfficeParams params;
    params.FileName = fileName;
    params.Hidden = true;
    OO_RunCalc(params);
    const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
    std::vector<std::pair<int, Field *>> columns;
    // The first empty header cell ends the search. For the sample, columns 0 to 9 are matched and
    // the loop stops at column 10; a sheet without such a gap is read up to column 1000.
    for (int column = 0; column <= 1000; ++column) {
        const QString label = ToQString(TextOf(sheet, column, 0)->getString());
        if (label.isEmpty())
            break;
        // The first field with the label wins; a column whose label no field has is left out of
        // the list and its cells are never read.
        for (const auto &field : ds.Fields())
            if (field->DisplayLabel() == label) {
                columns.emplace_back(column, field.get());
                break;
            }
    }
    // The set still holds the rows of an earlier import if it is used again; without this they
    // would be added to.
    ClearClientDataSet(ds);
    // An empty cell in column 0 ends the data. Column 0 of the sample is a number in every row, so
    // reading stops at row 10001, just below the last one.
    for (int row = 1; !TextOf(sheet, 0, row)->getString().isEmpty(); ++row)
        AppendRecord(ds, [&] {
            // Float fields are also set from the cell's displayed text, so the result equals the
            // sample only if that text keeps all digits.
            for (const auto &[column, field] : columns)
                field->SetAsString(ToQString(TextOf(sheet, column, row)->getString()));
        });
    Close(params.Calc);
}

// What two exports must share to count as equal: all values, but styles only at chosen cells,
// since reading them takes a call for each property.
struct SheetLook {
    uno::Sequence<uno::Sequence<uno::Any>> Values;
    std::vector<qint32> Widths;
    std::vector<qint32> Styles; // background, justification and border widths of sampled cells
};

SheetLook LookOf(const uno::Reference<lang::XComponent> &document)
{
    const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(document);
    SheetLook look;
    // The range goes one column and one row past the data, 11 columns by 10002 rows, so that a
    // value written outside the table is noticed too.
    look.Values = uno::Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, Columns, Rows + 1),
                                                        uno::UNO_QUERY_THROW)
                      ->getDataArray();
    const uno::Reference<container::XIndexAccess> columns(
        uno::Reference<table::XColumnRowRange>(sheet, uno::UNO_QUERY_THROW)->getColumns(), uno::UNO_QUERY_THROW);
    for (int column = 0; column <= Columns; ++column)
        look.Widths.push_back(uno::Reference<beans::XPropertySet>(columns->getByIndex(column), uno::UNO_QUERY_THROW)
                                  ->getPropertyValue("Width")
                                  .get<qint32>());
    // Two header cells, the first data row, a middle cell, the last data cell, then one cell to
    // the right of the table and one below it, where no style should have spilled. Each adds six
    // numbers, 42 in all, and SameLook compares them by position.
    for (const auto &[column, row] : {std::pair{0, 0}, {5, 0}, {0, 1}, {4, 77}, {9, Rows}, {10, 5}, {3, Rows + 1}}) {
        const uno::Reference<beans::XPropertySet> cell(sheet->getCellByPosition(column, row), uno::UNO_QUERY_THROW);
        look.Styles.push_back(cell->getPropertyValue("CellBackColor").get<qint32>());
        look.Styles.push_back(qint32(cell->getPropertyValue("HoriJustify").get<table::CellHoriJustify>()));
        for (const char *side : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"})
            look.Styles.push_back(
                cell->getPropertyValue(rtl::OUString::createFromAscii(side)).get<table::BorderLine>().OuterLineWidth);
    }
    return look;
}

bool SameLook(const SheetLook &a, const SheetLook &b)
{
    return a.Values == b.Values && a.Widths == b.Widths && a.Styles == b.Styles;
}

// Flattens the set row by row, 100,000 values for the sample, so a missing or extra row makes the
// vectors unequal. The cursor is left at the end.
std::vector<QVariant> ValuesOf(DataSet &ds)
{
    std::vector<QVariant> values;
    for (ds.First(); !ds.Eof(); ds.Next())
        for (const auto &field : ds.Fields())
            values.push_back(field->Value());
    return values;
}

// Folder must stay declared before Exported, whose initializer uses it. Its destructor removes the
// directory, so the file lasts as long as this object.
struct Files {
    QTemporaryDir Folder;
    QString Exported = Folder.filePath(QStringLiteral("exported.ods"));
    SheetLook Look; // of the export by ranges
    bool Valid = false;
    QString Error;
};

// The sheet that the export by ranges makes, stored for both imports, after
// checking that the import by ranges reads the data set back.
Files &Prepared()
{
    static Files files;
    static bool done = false;
    if (done)
        return files;
    // Set before the work, so a failed preparation is not tried again and every benchmark is
    // skipped with the same error.
    done = true;
    try {
        const uno::Reference<lang::XComponent> ranges = ExportDataSetToCalc(Sample(), {}, true);
        files.Look = LookOf(ranges);
        // calc8 is the filter of Calc's own ODS format, matching the extension of the file name.
        uno::Sequence<beans::PropertyValue> properties(1);
        properties.getArray()[0].Name = "FilterName";
        properties.getArray()[0].Value <<= rtl::OUString("calc8");
        uno::Reference<frame::XStorable>(ranges, uno::UNO_QUERY_THROW)
            ->storeToURL(ToOUString(OfficeFileUrl(files.Exported)), properties);
        Close(ranges);
        auto imported = EmptySample();
        // The import by ranges asks this hook for its file, so the hook answers with the stored
        // sheet and the former one is put back afterwards.
        const CalcImportFileDialog previous = SetCalcImportFileDialog([&] { return files.Exported; });
        ImportCalcSheetToDataSet(*imported, true);
        SetCalcImportFileDialog(previous);
        if (ValuesOf(*imported) != ValuesOf(Sample()))
            files.Error = QStringLiteral("the import by ranges differs from the data set");
        // An exception skips this line, so Valid stays false and Run reports the message caught
        // below.
        files.Valid = files.Error.isEmpty();
    } catch (const Exception &error) {
        files.Error = error.Message();
    } catch (const uno::Exception &error) {
        files.Error = ToQString(error.Message);
    }
    return files;
}

// Times the work; then Same (untimed) tells whether its result is the one
// the range way gives.
template <typename Work, typename Same>
void Run(benchmark::State &state, const char *key, Work work, Same same)
{
    // This first call also does the preparation, outside the timed part.
    if (!Prepared().Valid) {
        state.SkipWithError(Prepared().Error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        Timed(state, key, work);
        // Checked after each iteration, before the next one replaces the result; for the exports
        // this call also closes the document.
        if (!same()) {
            state.SkipWithError("the result differs from the one by ranges");
            return;
        }
    }
    // An item is a cell: three iterations count as 3 * 10000 * 10 = 300,000 items.
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

void BM_ExportByRanges(benchmark::State &state)
{
    uno::Reference<lang::XComponent> document;
    Run(
        state, "export ranges", [&] { document = ExportDataSetToCalc(Sample(), {}, true); },
        [&] {
            // The look is taken before closing, and the document is closed even when it differs,
            // so none stays open between iterations.
            const bool same = SameLook(LookOf(document), Prepared().Look);
            Close(document);
            return same;
        });
}

void BM_ExportCellByCell(benchmark::State &state)
{
    uno::Reference<lang::XComponent> document;
    Run(
        state, "export cells", [&] { document = ExportCellByCell(Sample()); },
        [&] {
            const bool same = SameLook(LookOf(document), Prepared().Look);
            Close(document);
            return same;
        });
}

void BM_ImportByRanges(benchmark::State &state)
{
    // One set serves all iterations, so the check also fails if an import leaves the rows of the
    // one before.
    auto ds = EmptySample();
    const CalcImportFileDialog previous = SetCalcImportFileDialog([] { return Prepared().Exported; });
    Run(
        state, "import ranges", [&] { ImportCalcSheetToDataSet(*ds, true); },
        [&] { return ValuesOf(*ds) == ValuesOf(Sample()); });
    SetCalcImportFileDialog(previous);
}

void BM_ImportCellByCell(benchmark::State &state)
{
    auto ds = EmptySample();
    Run(
        state, "import cells", [&] { ImportCellByCell(*ds, Prepared().Exported); },
        [&] { return ValuesOf(*ds) == ValuesOf(Sample()); });
}

// Manual time reports only what Timed measures, so the comparisons and the closing in Run do not
// count.
BENCHMARK(BM_ExportByRanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCellByCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportByRanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCellByCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The keys must be the strings given to Run. Nothing is printed if either side did not run, for
// example when filtered out on the command line. With 0.5 s by ranges and 20 s by cells the ratio
// is 40.0.
void PrintRatio(const char *what, const char *ranges, const char *cells)
{
    const auto &seconds = TimedSeconds();
    if (seconds.count(ranges) && seconds.count(cells) && seconds.at(ranges) > 0)
        std::printf("%s 10000 x 10: by ranges %.0f ms, cell by cell %.0f ms, ratio %.1f (target: ranges faster)\n", what,
                    seconds.at(ranges) * 1000, seconds.at(cells) * 1000, seconds.at(cells) / seconds.at(ranges));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The options have to be set before the first document starts the office.
    OfficeOptions options;
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    if (!OfficeInstalled()) {
        std::printf("soffice is not installed: nothing to measure\n");
        // A machine without the office ends with success, so its absence does not count as a
        // failed run.
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    PrintRatio("export", "export ranges", "export cells");
    PrintRatio("import", "import ranges", "import cells");
    benchmark::Shutdown();
    // Comes last, since the benchmarks need the office running to open and close their documents.
    ShutdownOffice();
    return 0;
}
