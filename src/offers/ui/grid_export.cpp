/*
 * Copies the visible part of a grid into a hidden spreadsheet document and saves it under the
 * given name. The whole table, captions first, is built in memory and then written with one call,
 * which avoids a call to the office for each cell. The cell range and the array must have the same
 * size, so every line gets exactly one entry per visible column. After the data come the header
 * style, the column widths and the saving.
 */
#include "offers/ui/grid_export.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>

#include <QFileInfo>

using namespace css;

namespace {

// A lookup field is exported as text even if its type is numeric. Types not listed here, such as
// dates, also go out as the text the grid displays.
bool NumericField(const Field &F)
{
    switch (F.DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return F.Kind() != FieldKind::Lookup;
    default:
        return false;
    }
}

} // namespace

void ExportGridToSpreadsheet(const DBGrid &Grid, const QString &FileName)
{
    QList<const Field *> columns;
    for (int position = 0; position < Grid.ColumnCount(); ++position) {
        const Field *field = Grid.ColumnField(position);
        if (Grid.ColumnVisible(field->FieldName()))
            columns << field;
    }
    const DataSetModel *model = Grid.Model();
    const DataSet *set = Grid.GetDataSet();
    // One line more than the grid has rows, for the captions: 3 visible columns and 10 rows make
    // 11 lines of 3 cells.
    uno::Sequence<uno::Sequence<uno::Any>> rows(Grid.RowCount() + 1);
    auto *out = rows.getArray();
    out[0].realloc(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        out[0].getArray()[c] <<= ToOUString(Grid.ColumnCaption(columns.at(c)->FieldName()));
    for (int row = 0; row < Grid.RowCount(); ++row) {
        // The model translates the grid row into a record number, so the file follows the order of
        // the grid and not that of the dataset.
        const int record = model->RecordOf(row);
        auto &line = out[row + 1];
        line.realloc(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const Field &field = *columns.at(c);
            const QVariant value = set->ValueAt(record, field.Index());
            if (value.isNull())
                line.getArray()[c] <<= rtl::OUString();
            else if (NumericField(field))
                line.getArray()[c] <<= value.toDouble();
            else
                line.getArray()[c] <<= ToOUString(DataSetModel::DisplayText(field, value));
        }
    }

    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    // Created before the first office call below that can throw, so its destructor also runs when
    // the export fails; on success it runs after the saving is finished.
    DocumentCloser closer(params.Calc);
    OfficeCall([&] {
        const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
        // Without visible columns the last index would be -1, which is no valid range; the
        // document is then saved blank.
        if (!columns.isEmpty()) {
            const int lastColumn = int(columns.size()) - 1;
            uno::Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, lastColumn, rows.getLength() - 1),
                                                  uno::UNO_QUERY_THROW)
                ->setDataArray(rows);
            SetCalcHeaderStyle(sheet->getCellRangeByPosition(0, 0, lastColumn, 0));
            // The optimal width depends on the cell contents, so it is set after the data and the
            // header style.
            uno::Reference<beans::XPropertySet>(uno::Reference<table::XColumnRowRange>(sheet, uno::UNO_QUERY_THROW)
                                                    ->getColumns(),
                                                uno::UNO_QUERY_THROW)
                ->setPropertyValue("OptimalWidth", uno::Any(true));
        }
        // The suffix is what follows the last dot, in either case: "Report.v2.XLS" selects the
        // Excel 97 filter.
        const bool excel = QFileInfo(FileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
        uno::Sequence<beans::PropertyValue> store(excel ? 2 : 1);
        store.getArray()[0] = MakeCalcPropertyValue(QStringLiteral("Overwrite"), uno::Any(true));
        if (excel)
            store.getArray()[1] = MakeCalcPropertyValue(QStringLiteral("FilterName"),
                                                        uno::Any(ToOUString(QStringLiteral("MS Excel 97"))));
        // The name is made absolute first, so a relative one is resolved against this program's
        // working directory and not the office's.
        uno::Reference<frame::XStorable>(params.Calc, uno::UNO_QUERY_THROW)
            ->storeToURL(ToOUString(OfficeFileUrl(QFileInfo(FileName).absoluteFilePath())), store);
    });
}
