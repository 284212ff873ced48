// The OBJECT sheet of a catalogue of 2,500 and 5,000 objects with three
// content links each (an object row and three link rows per object, with the
// objects' generic block), written from the catalogue data module through a
// LibreOffice without windows, against the office layer's ExportDataSetToCalc
// of a data set of as many rows (the objects' fields, each object four times)
// in the same run. Every sheet's row count is checked. Target, reported and
// not a gate: within 3 times the data-set export at 5,000 objects, growth
// linear in the rows (the 5,000-object run within 2.5 times the 2,500 one).

#include "bench_support.h"
#include "logged_in_bases.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/record_sheets.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/office/calc_data_set.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <com/sun/star/util/XCloseable.hpp>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace css;

namespace {

// An object therefore takes four rows in both exports, which is what makes them comparable: 20,000
// rows for 5,000 objects.
constexpr int LinksPerObject = 3;

SharedFixture<LoggedInBases> Bases;

// Replaces the whole catalogue and commits it, so the data module must be opened after this call
// to see the new rows.
void Fill(int Objects)
{
    FbTransaction &t = Bases.Get().module->IBTransactionG();
    FbExecute(t, QStringLiteral("delete from links"));
    FbExecute(t, QStringLiteral("delete from goods"));
    FbStatement object(t, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type, params, mat_expr) "
                                         "values (?, 0, ?, ?, ?, 'Длина,Кво', '[Длина]*[Кво]')"));
    for (int id = 1; id <= Objects; ++id) {
        object.SetParam(0, id);
        // The number is padded with zeros to five digits, as in "Объект 00042", so the names sort
        // as text in the order of their ids.
        object.SetParam(1, QStringLiteral("Объект %1").arg(id, 5, 10, QLatin1Char('0')));
        object.SetParam(2, QStringLiteral("A-%1").arg(id));
        // Odd ids get type 1 and even ids type 0, so both types are present in equal numbers.
        object.SetParam(3, id % 2);
        object.Execute();
    }
    FbStatement link(t, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params, confexpr) "
                                       "values (?, ?, ?, 0, 'Длина=[Длина]', '[Кво]>0')"));
    for (int id = 1; id <= Objects * LinksPerObject; ++id) {
        link.SetParam(0, id);
        // Integer division gives links 1 to 3 to object 1 and links 4 to 6 to object 2.
        link.SetParam(1, (id - 1) / LinksPerObject + 1);
        link.SetParam(2, id % Objects + 1);
        link.Execute();
    }
    TBRSRV::CommitTransaction(t);
}

// Throws if the document cannot be closed through this interface. Passing true hands the document
// over to whoever objects to the closing, who then has to close it later.
void Close(const uno::Reference<lang::XComponent> &Document)
{
    uno::Reference<util::XCloseable>(Document, uno::UNO_QUERY_THROW)->close(true);
}

// Names a timing, such as "object/5000"; main rebuilds the same text to find it.
std::string Key(const char *Name, int Objects)
{
    return std::string(Name) + "/" + std::to_string(Objects);
}

// The catalogue data module on the catalogue of that size.
struct Catalogue {
    // Declared before the module, which is constructed with it, so that it is destroyed after the
    // module.
    SettingsValues settings;
    std::unique_ptr<TDMC> module;

    // The order matters: the rows are committed and the configurator hook is in place before the
    // module is constructed, as the module is made only once and serves all the iterations.
    explicit Catalogue(int Objects)
    {
        Fill(Objects);
        TDMC::Hooks().Configurator = [] {
            ConfiguratorValues values;
            values.ShowAllGoods = true;
            return values;
        };
        module = std::make_unique<TDMC>(*Bases.Get().module, settings);
    }
    // The hooks are static and would otherwise carry this configurator into later code. They are
    // cleared before the module itself is destroyed, since members go after the destructor's body.
    ~Catalogue() { TDMC::Hooks() = {}; }
};

void BM_ObjectSheet(benchmark::State &state)
{
    const int objects = int(state.range(0));
    Catalogue catalogue(objects);
    for (auto _ : state) {
        // The list of names is gathered before the timer starts, so its cost is not charged to the
        // sheet.
        QStringList names;
        DataSet &goods = *catalogue.module->goods;
        const int name = goods.FieldByName(QStringLiteral("MAT_NAME"))->Index();
        for (int record = 0; record < goods.RecordCount(); ++record)
            names << goods.ValueAt(record, name).toString();
        CatalogueSheet sheet;
        // Kept outside the timed function so that the document is still there to be closed once
        // the timer has stopped.
        uno::Reference<lang::XComponent> written;
        // Times the whole path: opening an export document, filling the sheet from the module and
        // writing the sheet into the document.
        Timed(state, Key("object", objects).c_str(), [&] {
            const ExportDocument document;
            WriteObjectSheet(sheet, *catalogue.module, names, {});
            document.Write(sheet);
            written = document.Document();
        });
        const int rows = sheet.RowCount();
        Close(written);
        // Four rows come on top of those of the objects and links, whatever the size of the
        // catalogue: 10,004 rows for 2,500 objects.
        if (rows != 4 + objects * (1 + LinksPerObject))
            state.SkipWithError("the objects were not all written");
    }
}

// Builds the data set once, before the loop, so that only its export is timed. The rows come from
// the same catalogue as the OBJECT sheet's.
void BM_DataSetExport(benchmark::State &state)
{
    const int objects = int(state.range(0));
    Catalogue catalogue(objects);
    DataSet &goods = *catalogue.module->goods;
    DataSet rows;
    for (const auto &field : goods.Fields()) {
        // Only stored fields are copied; those of other kinds are left out. A blob gets size 0 and
        // the others 255.
        if (field->Kind() == FieldKind::Data)
            rows.FieldDefs().Add(field->FieldName(), field->DataType(), field->IsBlob() ? 0 : 255);
    }
    rows.CreateDataSet();
    // The goods are walked four times over, once for the object row and three times in place of
    // its links.
    for (int copy = 0; copy < 1 + LinksPerObject; ++copy) {
        for (goods.First(); !goods.Eof(); goods.Next()) {
            rows.Append();
            // Fields are matched by name, because the copy has fewer fields than the goods may
            // have and positions could differ.
            for (const auto &field : rows.Fields())
                field->SetValue(goods.FieldByName(field->FieldName())->Value());
            rows.Post();
        }
    }
    for (auto _ : state) {
        uno::Reference<lang::XComponent> written;
        Timed(state, Key("dataset", objects).c_str(), [&] { written = ExportDataSetToCalc(rows, {}, true); });
        const int used = UsedArea(FirstSheet(written)).EndRow;
        Close(written);
        // The last used row's index must equal the number of records, 20,000 for 5,000 objects;
        // counted from 0, this leaves room for one row besides the records.
        if (used != objects * (1 + LinksPerObject))
            state.SkipWithError("the rows were not all written");
    }
}

BENCHMARK(BM_ObjectSheet)->Arg(2500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// The growth is reported for the OBJECT sheet alone, so the baseline needs just the larger size.
BENCHMARK(BM_DataSetExport)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is made, which picks its platform plugin then. A
    // value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    OfficeOptions options;
    // Set before the office is first used, so that the documents open without windows.
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    if (!OfficeInstalled()) {
        std::printf("soffice is not installed: nothing to measure\n");
        // A machine without the office ends with success, so the missing program does not count as
        // a failed run.
        return 0;
    }
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    const auto at = [&seconds](const std::string &Key) {
        const auto found = seconds.find(Key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double small = at(Key("object", 2500));
    const double large = at(Key("object", 5000));
    const double baseline = at(Key("dataset", 5000));
    // Skips the report when a filter left out one of the three runs, which also keeps zero out of
    // the divisions.
    if (small > 0 && large > 0 && baseline > 0)
        std::printf("OBJECT sheet of 5000 objects with %d links each: %.0f ms, ExportDataSetToCalc of the same %d rows "
                    "%.0f ms, ratio %.2f (target <= 3); growth from 2500 objects %.2f (target: linear, < 2.5)\n",
                    LinksPerObject, large * 1000, 5000 * (1 + LinksPerObject), baseline * 1000, large / baseline,
                    large / small);
    benchmark::Shutdown();
    // The office is shut down and the bases are released while the application object still
    // exists.
    ShutdownOffice();
    Bases.Release();
    return 0;
}
