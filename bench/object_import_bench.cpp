// An OBJECT sheet of 2,500 and 5,000 objects with three content links each
// (an object row and three link rows per object, with the objects' generic
// block) imported into an empty catalogue through a LibreOffice without
// windows and written to the embedded catalogue, against the office layer's
// ImportCalcSheetToDataSet reading a sheet of as many rows (the objects'
// fields, each object four times) into a data set in the same run. Each
// run's objects, links and rows are counted afterwards. Target, reported and
// not a gate: within 3 times the data-set import at 5,000 objects, growth
// linear in the rows (the 5,000-object run within 2.5 times the 2,500 one).

#include "bench_support.h"
#include "logged_in_bases.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/record_sheets.h"
#include "catalogue/sheets/sheet_import.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/office/calc_data_set.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace css;

namespace {

// The factor behind both sheets: an object takes 1 + 3 = 4 rows, so 5,000 objects make 20,000.
// BM_DataSetImport copies its records by the same sum, which keeps the two row counts equal when
// this changes.
constexpr int LinksPerObject = 3;

// Held until main releases it by hand, after the office has shut down.
SharedFixture<LoggedInBases> Bases;

// The helpers below delete, insert and count through this one transaction, so a count sees what
// was written here.
FbTransaction &Catalogue()
{
    return Bases.Get().module->IBTransactionG();
}

// Rows go in the order links, goods, goodcat, because links name goods by g_pid and g_id, and
// goods name their category by pid. The other way round, rows would for a time point at deleted
// ones.
void Empty()
{
    FbExecute(Catalogue(), QStringLiteral("delete from links"));
    FbExecute(Catalogue(), QStringLiteral("delete from goods"));
    FbExecute(Catalogue(), QStringLiteral("delete from goodcat"));
    TBRSRV::CommitTransaction(Catalogue());
}

// The table name is joined into the statement because SQL takes no parameter in that place; the
// callers pass literals.
int Count(const char *Table)
{
    return FbSelectValue(Catalogue(), QStringLiteral("select count(*) from ") + QString::fromLatin1(Table)).toInt();
}

// Replaces the whole catalogue with one category and Objects objects whose ids run from 1 without
// gaps, which the link arithmetic below relies on.
void Fill(int Objects)
{
    Empty();
    FbTransaction &t = Catalogue();
    FbExecute(t, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    FbStatement object(t, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type, params, mat_expr) "
                                         "values (?, 1, ?, ?, ?, 'Длина,Кво', '[Длина]*[Кво]')"));
    // The number is padded to five digits: id 42 gives "Объект 00042", so that sorting by name
    // keeps the order of the ids up to 99,999.
    for (int id = 1; id <= Objects; ++id) {
        object.SetParam(0, id);
        object.SetParam(1, QStringLiteral("Объект %1").arg(id, 5, 10, QLatin1Char('0')));
        object.SetParam(2, QStringLiteral("A-%1").arg(id));
        object.SetParam(3, id % 2);
        object.Execute();
    }
    FbStatement link(t, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params, confexpr) "
                                       "values (?, ?, ?, 0, 'Длина=[Длина]', '[Кво]>0')"));
    // Links 1 to 3 belong to object 1 and link 4 to object 2, as (4 - 1) / 3 + 1 = 2. The linked
    // object is the id wrapped into 1..Objects: with 2,500 objects link 1 names object 2 and link
    // 2,500 names object 1. Three consecutive ids thus give an object three different contents.
    for (int id = 1; id <= Objects * LinksPerObject; ++id) {
        link.SetParam(0, id);
        link.SetParam(1, (id - 1) / LinksPerObject + 1);
        link.SetParam(2, id % Objects + 1);
        link.Execute();
    }
    TBRSRV::CommitTransaction(t);
}

// Saves the document as an ODS file and closes it, so the caller must not use the document
// afterwards. A missing interface throws instead of leaving a file unwritten unnoticed.
QString Store(const uno::Reference<lang::XComponent> &Document, const QString &Path)
{
    uno::Sequence<beans::PropertyValue> properties(1);
    properties.getArray()[0].Name = "FilterName";
    properties.getArray()[0].Value <<= rtl::OUString("calc8");
    uno::Reference<frame::XStorable>(Document, uno::UNO_QUERY_THROW)->storeToURL(ToOUString(OfficeFileUrl(Path)), properties);
    uno::Reference<util::XCloseable>(Document, uno::UNO_QUERY_THROW)->close(true);
    return Path;
}

// Key("object", 5000) gives "object/5000". main finds the times by these texts, so a benchmark and
// main must use the same name and size, or the result line is left out.
std::string Key(const char *Name, int Objects)
{
    return std::string(Name) + "/" + std::to_string(Objects);
}

// The catalogue data module on the catalogue as it is.
struct Module {
    // Declared before the module that is built with it, and so destroyed after it.
    SettingsValues settings;
    std::unique_ptr<TDMC> module;

    Module()
    {
        // The hook is set before the module is constructed, so that the constructor already finds
        // it. Hooks are shared by the whole program and cleared by the destructor, so two of these
        // must not live at once.
        TDMC::Hooks().Configurator = [] {
            ConfiguratorValues values;
            values.ShowAllGoods = true;
            return values;
        };
        module = std::make_unique<TDMC>(*Bases.Get().module, settings);
    }
    ~Module() { TDMC::Hooks() = {}; }
};

// The OBJECT sheet of a catalogue of that size, as the export writes it.
QString ObjectSheetFile(int Objects)
{
    // The rows are written and committed before the module opens on them.
    Fill(Objects);
    const Module catalogue;
    DataSet &goods = *catalogue.module->goods;
    // With the filter off the loop below reaches all objects, and the sheet gets the full number
    // of rows.
    goods.SetFiltered(false);
    QStringList names;
    const int name = goods.FieldByName(QStringLiteral("MAT_NAME"))->Index();
    for (int record = 0; record < goods.RecordCount(); ++record)
        names << goods.ValueAt(record, name).toString();
    CatalogueSheet sheet;
    WriteObjectSheet(sheet, *catalogue.module, names, {});
    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    sheet.WriteTo(params.Calc, FirstSheet(params.Calc));
    return Store(params.Calc, Bases.Get().dir.filePath(QStringLiteral("objects_%1.ods").arg(Objects)));
}

// The sheet is written once, before the loop. Each pass then empties the catalogue and opens a new
// module outside the timed part, so that both passes start from the same state and pay for the
// import alone.
void BM_ObjectImport(benchmark::State &state)
{
    const int objects = int(state.range(0));
    const QString file = ObjectSheetFile(objects);
    for (auto _ : state) {
        Empty();
        Module catalogue;
        double loading = 0;
        Timed(state, Key("object", objects).c_str(), [&] {
            CatalogueImportRun run(*catalogue.module);
            run.CreateImportCategory();
            QElapsedTimer opening;
            // Constructing the ImportDocument is timed on its own inside the whole, so that main
            // can tell the loading of the file from the import of its rows.
            opening.start();
            const ImportDocument document(file);
            loading = double(opening.nsecsElapsed()) / 1e9;
            ImportObjectsFromOO(document.Sheet(), 4, false, run);
            run.Commit();
        });
        // Each pass adds its share, which leaves the mean: two passes of 1.0 s and 1.4 s add 0.5
        // and 0.7, giving 1.2 s.
        TimedSeconds()[Key("loading", objects)] += loading / double(state.max_iterations);
        // For 5,000 objects exactly 5,000 goods and 15,000 links must be there; a quick but
        // incomplete import is reported as an error, not as a time.
        if (Count("goods") != objects || Count("links") != objects * LinksPerObject)
            state.SkipWithError("the objects were not all imported");
    }
}

void BM_DataSetImport(benchmark::State &state)
{
    const int objects = int(state.range(0));
    Fill(objects);
    const Module catalogue;
    DataSet &goods = *catalogue.module->goods;
    goods.SetFiltered(false);
    DataSet rows;
    // Blobs and fields that are not plain data are left out, so rows has fewer fields than goods
    // and the copy below must match them by name, not by position.
    for (const auto &field : goods.Fields()) {
        if (field->Kind() == FieldKind::Data && !field->IsBlob())
            rows.FieldDefs().Add(field->FieldName(), field->DataType(), 255);
    }
    rows.CreateDataSet();
    for (int copy = 0; copy < 1 + LinksPerObject; ++copy) {
        for (goods.First(); !goods.Eof(); goods.Next()) {
            rows.Append();
            for (const auto &field : rows.Fields())
                field->SetValue(goods.FieldByName(field->FieldName())->Value());
            rows.Post();
        }
    }
    const QString file = Store(ExportDataSetToCalc(rows, {}, true),
                               Bases.Get().dir.filePath(QStringLiteral("rows_%1.ods").arg(objects)));
    // The import asks for its file through this dialog function. The replacement answers with the
    // path and opens no window; the former one is put back after the loop.
    const CalcImportFileDialog previous = SetCalcImportFileDialog([file] { return file; });
    for (auto _ : state) {
        Timed(state, Key("dataset", objects).c_str(), [&] { ImportCalcSheetToDataSet(rows, true); });
        // The data set still holds its rows when the import starts, so the count is right only if
        // the import replaces them: adding to them would give 40,000 instead of 20,000.
        if (rows.RecordCount() != objects * (1 + LinksPerObject))
            state.SkipWithError("the rows were not all read");
    }
    SetCalcImportFileDialog(previous);
}

// The sizes here must be those main looks up. The data-set import runs at 5,000 only, the one size
// at which the ratio is taken.
BENCHMARK(BM_ObjectImport)->Arg(2500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DataSetImport)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, which picks its platform then; a platform chosen
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    OfficeOptions options;
    // The options must be in place before the first call that may start the office.
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    // A machine without the office ends with success, so that a missing installation does not
    // count as a failed run.
    if (!OfficeInstalled()) {
        std::printf("soffice is not installed: nothing to measure\n");
        return 0;
    }
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    // A benchmark left out by a command line filter has no entry and gives 0, and the conditions
    // below then skip the lines that would divide by it.
    const auto at = [&seconds](const std::string &Key) {
        const auto found = seconds.find(Key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double small = at(Key("object", 2500));
    const double large = at(Key("object", 5000));
    const double baseline = at(Key("dataset", 5000));
    if (small > 0 && large > 0 && baseline > 0)
        std::printf("OBJECT sheet of 5000 objects with %d links each imported: %.0f ms, ImportCalcSheetToDataSet of the "
                    "same %d rows %.0f ms, ratio %.2f (target <= 3): %s; growth from 2500 objects %.2f (target: linear, "
                    "< 2.5): %s\n",
                    LinksPerObject, large * 1000, 5000 * (1 + LinksPerObject), baseline * 1000, large / baseline,
                    Outcome(large / baseline <= 3), large / small, Outcome(large / small < 2.5));
    // What the office takes to load the styled sheet, before a row is imported.
    if (const double loading = at(Key("loading", 5000)); loading > 0 && baseline > 0)
        std::printf("of which the office's loading of the OBJECT sheet alone %.0f ms (%.2f times the data-set import), "
                    "the import of its rows %.0f ms (%.2f times)\n",
                    loading * 1000, loading / baseline, (large - loading) * 1000, (large - loading) / baseline);
    benchmark::Shutdown();
    // The office ends before the fixture is released, because the fixture's directory holds the
    // files the office opened.
    ShutdownOffice();
    Bases.Release();
    return 0;
}
