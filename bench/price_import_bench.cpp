// Importing a supplier price sheet of 5,000 and 10,000 rows into a catalogue
// of 5,000 objects with their price rows, matching by name exactly and as a
// part of the text ("Поиск в файле"), against the bare import of the same file
// into a plain data set (ImportCalcSheetToDataSet), through a LibreOffice
// without windows. Half of the rows name an object, half name none. Every
// run is checked: the bare import reads every row, the exact run prices
// every object its rows name.
// Target, reported and not a gate: the exact run within 3 times the bare
// import; the substring run reported beside it; both linear in rows.

#include "bench_support.h"
#include "priced_catalogue.h"

#include "catalogue/price_import.h"
#include "data/dmc/dmc.h"
#include "foundation/office/calc_data_set.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/process_flags.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace css;

namespace {

// The order here fixes the column numbers used elsewhere: the name is at index 2 and the price at
// index 7, which the import options give counted from one as 3 and 8.
const QStringList Header = {QStringLiteral("Код"),        QStringLiteral("Группа"), QStringLiteral("Наименование"),
                            QStringLiteral("Ед."),        QStringLiteral("Примечание"), QStringLiteral("Склад"),
                            QStringLiteral("Отход"),      QStringLiteral("Цена")};

// The price sheet of Rows rows below its header: every even row names an
// object, spread evenly over the catalogue, every odd row one it lacks.
QString WriteSheet(const QString &Folder, int Rows)
{
    const QString path = Folder + QStringLiteral("/prices%1.ods").arg(Rows);
    // A vector keeps the rows contiguous, so they can be handed to a UNO sequence in one piece
    // below.
    std::vector<uno::Sequence<uno::Any>> rows;
    uno::Sequence<uno::Any> header(Header.size());
    for (int c = 0; c < Header.size(); ++c)
        header.getArray()[c] <<= ToOUString(Header.at(c));
    rows.push_back(header);
    for (int n = 1; n <= Rows; ++n) {
        uno::Sequence<uno::Any> row(Header.size());
        uno::Any *cells = row.getArray();
        cells[0] <<= double(n);
        cells[1] <<= rtl::OUString("Профили");
        // The step between named objects is 2 * 5000 / Rows. For 10,000 rows it is 1, so rows 2, 4
        // and 10000 name objects 1, 2 and 5000. For 5,000 rows it is 2, so they name objects 1, 3
        // and so on up to 4999. No object is named twice at these sizes; above 10,000 rows the
        // integer step would become 0 and every even row would name object 1.
        const int object = (n / 2 - 1) * (2 * PricedCatalogue::Objects / Rows) % PricedCatalogue::Objects + 1;
        cells[2] <<= ToOUString(n % 2 == 0 ? QStringLiteral("Объект %1").arg(object)
                                           : QStringLiteral("Нет в каталоге %1").arg(n));
        cells[3] <<= rtl::OUString("м");
        cells[4] <<= rtl::OUString();
        cells[5] <<= 0.0;
        cells[6] <<= 0.0;
        cells[7] <<= n * 0.25 + 1;
        rows.push_back(row);
    }
    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    DocumentCloser closer(params.Calc);
    OfficeCall([&] {
        // setDataArray needs an array of exactly the range's size. The last row index is Rows, not
        // Rows - 1, because the header takes row 0 and makes Rows + 1 rows in all.
        uno::Reference<sheet::XCellRangeData>(
            FirstSheet(params.Calc)->getCellRangeByPosition(0, 0, Header.size() - 1, Rows), uno::UNO_QUERY_THROW)
            ->setDataArray(uno::Sequence<uno::Sequence<uno::Any>>(rows.data(), int(rows.size())));
        uno::Sequence<beans::PropertyValue> properties(1);
        properties.getArray()[0].Name = "FilterName";
        // Names LibreOffice's filter for the ODS format, so the stored format does not depend on a
        // default.
        properties.getArray()[0].Value <<= rtl::OUString("calc8");
        uno::Reference<frame::XStorable>(params.Calc, uno::UNO_QUERY_THROW)
            ->storeToURL(ToOUString(OfficeFileUrl(path)), properties);
    });
    return path;
}

// One catalogue for all the benchmarks, with the sheets written into its own directory as they are
// first asked for.
struct World {
    PricedCatalogue Catalogue;
    std::map<int, QString> Sheets;

    const QString &Sheet(int Rows)
    {
        // Indexing the map adds an empty path for a new size, and an empty path means the sheet is
        // not written yet. Each size is therefore written once, and later benchmarks reuse the
        // file.
        QString &path = Sheets[Rows];
        if (path.isEmpty())
            path = WriteSheet(Catalogue.dir.path(), Rows);
        return path;
    }
};

SharedFixture<World> Shared;

void BM_BareImport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString file = Shared.Get().Sheet(rows);
    // The import asks this callback for its file, so a fixed answer replaces the dialog. The
    // earlier callback is put back after the loop.
    const CalcImportFileDialog previous = SetCalcImportFileDialog([file] { return file; });
    for (auto _ : state) {
        DataSet plain;
        plain.FieldDefs().Add(QStringLiteral("KOD"), FieldType::Integer);
        plain.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 80);
        plain.FieldDefs().Add(QStringLiteral("PRICE"), FieldType::Float);
        plain.CreateDataSet();
        // The labels repeat three of the sheet's eight headings; the other five columns have no
        // field in this data set.
        plain.FieldByName(QStringLiteral("KOD"))->SetDisplayLabel(Header.at(0));
        plain.FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(Header.at(2));
        plain.FieldByName(QStringLiteral("PRICE"))->SetDisplayLabel(Header.at(7));
        Timed(state, QStringLiteral("bare %1").arg(rows).toUtf8().constData(), [&] { ImportCalcSheetToDataSet(plain, true); });
        // The header row is not a record, so the count must equal rows and not rows + 1.
        if (plain.RecordCount() != rows)
            state.SkipWithError("the bare import did not read every row");
    }
    SetCalcImportFileDialog(previous);
}

// Body of both matching benchmarks. Key becomes the first part of the timing label, for example
// "exact 5000", and must match the key that main looks up.
void Import(benchmark::State &state, PriceImportOptions::Mode Mode, const char *Key)
{
    const int rows = int(state.range(0));
    World &world = Shared.Get();
    const QString file = world.Sheet(rows);
    Flags().ObjectPrices = true;
    PriceImportOptions options;
    options.MatchMode = Mode;
    // Columns are counted from one here: 3 is the name and 8 the price in Header. The other two
    // price columns stay at 0, as the sheet has a single price.
    options.SearchColumn = 3;
    options.PriceColumns[0] = 8;
    options.PriceColumns[1] = 0;
    options.PriceColumns[2] = 0;
    PriceImportContext context;
    context.ClientID = 1;
    for (auto _ : state) {
        // A new module for each iteration, opened before the clock starts, so its data sets carry
        // no pending edits over from the previous run.
        TDMC module(*world.Catalogue.module, world.Catalogue.settings);
        QStringList left;
        // The timed part covers the whole job: opening the document, reading the sheets, matching,
        // and applying the changes of both data sets. The closer is destroyed at the end of this
        // lambda, so that falls within the time too.
        Timed(state, QStringLiteral("%1 %2").arg(QLatin1String(Key)).arg(rows).toUtf8().constData(), [&] {
            OfficeParams document;
            document.FileName = file;
            document.Hidden = true;
            OO_RunCalc(document);
            DocumentCloser closer(document.Calc);
            const std::vector<PriceSheet> sheets = ReadPriceSheets(document.Calc, file, options, false);
            PriceImport run(module, options, context);
            for (const PriceSheet &sheet : sheets)
                run.ImportSheet(sheet);
            // Finish comes after the last sheet and before the updates are applied, so whatever it
            // changes in the data sets is still written.
            run.Finish();
            module.MatPrices->ApplyUpdates(-1);
            module.goods->ApplyUpdates(-1);
            left = run.NotImported();
        });
        // Even rows name distinct objects, so rows / 2 objects get a price: 10,000 rows must leave
        // 0 of the 5000 objects, and 5,000 rows must leave 2500.
        const int named = rows / 2;
        if (Mode == PriceImportOptions::Mode::Exact && left.size() != PricedCatalogue::Objects - named)
            state.SkipWithError("the exact run did not price the objects its rows name");
        // The substring run gets only this weaker check, because one name can be part of another:
        // "Объект 1" is also found in "Объект 10".
        if (left.size() == PricedCatalogue::Objects)
            state.SkipWithError("the run priced nothing");
    }
    Flags().ObjectPrices = false;
}

void BM_ImportExact(benchmark::State &state)
{
    Import(state, PriceImportOptions::Mode::Exact, "exact");
}

void BM_ImportInFile(benchmark::State &state)
{
    Import(state, PriceImportOptions::Mode::InFile, "in file");
}

// Every benchmark runs at both sizes because main divides the two times to judge the growth.
BENCHMARK(BM_BareImport)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportExact)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportInFile)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Builds the same "key rows" label that the benchmarks pass to Timed. It returns 0 for a run that
// did not take place, and main tests for that before dividing.
double Seconds(const char *Key, int Rows)
{
    const auto &seconds = TimedSeconds();
    const auto found = seconds.find(QStringLiteral("%1 %2").arg(QLatin1String(Key)).arg(Rows).toStdString());
    return found == seconds.end() ? 0 : found->second;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfficeOptions options;
    // Set before anything starts the office, so that the option is in place for the first start.
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    // A machine without the office ends with exit code 0, so the lack of it does not count as a
    // failure.
    if (!OfficeInstalled()) {
        std::printf("soffice is not installed: nothing to measure\n");
        return 0;
    }
    if (!RunBenchmarks(argc, argv))
        return 1;
    const double bare = Seconds("bare", 10000);
    const double exact = Seconds("exact", 10000);
    const double inFile = Seconds("in file", 10000);
    if (bare > 0 && exact > 0)
        std::printf("price import of 10000 rows against %d objects: exact %.0f ms, bare import %.0f ms, ratio %.2f "
                    "(target <= 3): %s\n",
                    PricedCatalogue::Objects, exact * 1000, bare * 1000, exact / bare, Outcome(exact / bare <= 3));
    if (bare > 0 && inFile > 0)
        std::printf("price import of 10000 rows, \"Поиск в файле\": %.0f ms, ratio to the bare import %.2f\n",
                    inFile * 1000, inFile / bare);
    // Doubling the rows should double the time: 3 s for 5,000 rows and 6 s for 10,000 would print
    // 2.00.
    for (const char *key : {"bare", "exact", "in file"})
        if (Seconds(key, 5000) > 0 && Seconds(key, 10000) > 0)
            std::printf("%s: 10000 rows take %.2f times 5000 rows (linear: 2)\n", key,
                        Seconds(key, 10000) / Seconds(key, 5000));
    benchmark::Shutdown();
    // Shared is a namespace-scope object, so it is released by hand here, while the application
    // object and the office are still there.
    Shared.Release();
    ShutdownOffice();
    return 0;
}
