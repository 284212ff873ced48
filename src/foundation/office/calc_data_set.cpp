/*
 * Moves records between a data set and a Calc sheet in both directions. Export collects the header
 * and the records in memory, then writes them to a new sheet in one call and formats it. Import
 * matches header labels to fields, converts all rows into pending values and only then changes the
 * data set, so a bad cell stops it before any record is removed or added. Both directions use the
 * display label as the column's identity and Base64 for binary fields, which lets an exported
 * sheet be read back.
 */
#include "foundation/office/calc_data_set.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/office/uno_support.h"
#include "foundation/utils/hex_base64.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_value.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QSet>

#include <vector>

using namespace css;

namespace {

// Columns of the header row an import looks at.
constexpr int HeaderColumns = 1001;
// Rows read from the office in one call.
constexpr int RowsPerRead = 1024;

// Holds the replaceable file dialog. It starts empty, and an import without a dialog ends without
// doing anything.
CalcImportFileDialog &ImportFileDialog()
{
    static CalcImportFileDialog dialog;
    return dialog;
}

bool IsBinaryBlob(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic;
}

// Gives only strings and doubles, which setDataArray accepts as cell contents. Numbers stay
// numeric so that the sheet can calculate with them, and null becomes an empty string.
uno::Any CellValue(const Field &field)
{
    if (field.IsNull())
        return uno::Any(rtl::OUString());
    if (IsNumberType(field.DataType()))
        return uno::Any(field.AsFloat());
    if (IsBinaryBlob(field.DataType()))
        return uno::Any(ToOUString(StreamToBase64(field.AsBytes())));
    return uno::Any(ToOUString(field.AsString()));
}

// The labels written here are what MapColumns later compares with.
uno::Sequence<uno::Any> HeaderRow(const std::vector<Field *> &fields)
{
    uno::Sequence<uno::Any> row(int(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i)
        row.getArray()[i] <<= ToOUString(fields[i]->DisplayLabel());
    return row;
}

// The header and the chosen records as the rows of a sheet.
uno::Sequence<uno::Sequence<uno::Any>> SheetRows(DataSet &DS, const std::vector<Field *> &fields,
                                                 const QList<Bookmark> &bookmarks)
{
    // An empty choice means every record. The set keeps the test in the loop cheap when many
    // records are chosen.
    const QSet<Bookmark> chosen(bookmarks.begin(), bookmarks.end());
    std::vector<uno::Sequence<uno::Any>> rows{HeaderRow(fields)};
    // Walking the records moves the data set's cursor, so attached controls are switched off for
    // the duration.
    DS.DisableControls();
    EnableControlsOnExit enable(DS);
    // 0 stands for "no position to return to", as in an empty data set.
    const Bookmark current = DS.IsEmpty() ? 0 : DS.GetBookmark();
    for (DS.First(); !DS.Eof(); DS.Next()) {
        if (!chosen.isEmpty() && !chosen.contains(DS.GetBookmark()))
            continue;
        uno::Sequence<uno::Any> row(int(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i)
            row.getArray()[i] = CellValue(*fields[i]);
        rows.push_back(row);
    }
    if (current != 0 && DS.BookmarkValid(current))
        DS.GotoBookmark(current);
    return uno::Sequence<uno::Sequence<uno::Any>>(rows.data(), int(rows.size()));
}

// A sheet column and the field it fills.
struct ColumnMap {
    // Counted from 0. It also indexes a row read by ReadRows directly, because those blocks start
    // at column 0.
    int Index;
    Field *Target;
};

// One value an imported row gives a field.
struct PendingValue {
    // For a lookup column this is the key field behind it, not the field the column is mapped to.
    Field *Target;
    QVariant Value;
};
using PendingRow = std::vector<PendingValue>;

// Matches labels exactly, including case. A label without a field is skipped, but an empty header
// cell ends the search, so columns to its right are never imported.
std::vector<ColumnMap> MapColumns(const SheetReader &reader, DataSet &DS)
{
    std::vector<ColumnMap> columns;
    // Index of the last header column to read: a sheet whose last column is 4 gives 4, one whose
    // last column is 2000 gives 1000.
    const int last = std::min(HeaderColumns, reader.LastColumn() + 1) - 1;
    const uno::Sequence<uno::Any> header = reader.Block(0, 0, last, 0)[0];
    for (int column = 0; column <= last; ++column) {
        const QString label = reader.Text(header[column], column, 0);
        if (label.isEmpty())
            break;
        for (const auto &field : DS.Fields()) {
            if (field->DisplayLabel() == label) {
                columns.push_back({column, field.get()});
                break;
            }
        }
    }
    return columns;
}

// What one cell gives its field: the converted value, the key of the
// located lookup record, or nothing.
void AddValue(PendingRow &row, Field &field, const SheetReader &reader, const uno::Any &cell, int column,
              int sheetRow)
{
    // A lookup field stores nothing itself. The cell's text is searched in the lookup data set,
    // ignoring case, and the found record's integer key goes to the key field. Text that is not
    // found adds no value.
    if (field.Kind() == FieldKind::Lookup) {
        DataSet *lookup = field.LookupDataSet();
        if (lookup &&
            lookup->Locate(field.LookupResultField(), reader.Text(cell, column, sheetRow), LocateOption::CaseInsensitive))
            row.push_back({field.Owner()->FieldByName(field.KeyFields()),
                           lookup->FieldByName(field.LookupKeyFields())->AsInteger()});
        return;
    }
    // Fields that are neither lookup nor data take nothing from the sheet.
    if (field.Kind() != FieldKind::Data)
        return;
    double number = 0;
    // A numeric cell is taken as a number, without a detour through text. If the cell holds text,
    // the extraction fails and the text conversion below decides.
    if (IsNumberType(field.DataType()) && (cell >>= number)) {
        row.push_back({&field, ToFieldValue(field.DataType(), number)});
        return;
    }
    const QString text = reader.Text(cell, column, sheetRow);
    if (IsBinaryBlob(field.DataType()))
        row.push_back({&field, text.isEmpty() ? QVariant() : QVariant(Base64ToStream(text))});
    else
        row.push_back({&field, TextToFieldValue(field.DataType(), text)});
}

// The rows below the header up to the first one whose first cell is empty.
std::vector<PendingRow> ReadRows(const SheetReader &reader, const std::vector<ColumnMap> &columns)
{
    // Reading stops at the rightmost mapped column. Column 0 is included even when unmapped,
    // because its cells decide where the data ends.
    int lastColumn = 0;
    for (const ColumnMap &column : columns)
        lastColumn = std::max(lastColumn, column.Index);
    std::vector<PendingRow> rows;
    // Row 0 is the header. With a last row of 1500 the blocks are rows 1 to 1024 and 1025 to 1500,
    // and a sheet with only a header skips the loop.
    for (int first = 1; first <= reader.LastRow(); first += RowsPerRead) {
        const uno::Sequence<uno::Sequence<uno::Any>> block =
            reader.Block(0, first, lastColumn, std::min(reader.LastRow(), first + RowsPerRead - 1));
        for (int i = 0; i < block.getLength(); ++i) {
            const uno::Sequence<uno::Any> &cells = block[i];
            const int sheetRow = first + i;
            // Ends the whole import, not just this block: rows after a gap in the first column are
            // ignored.
            if (IsEmptyCell(cells[0]))
                return rows;
            PendingRow row;
            for (const ColumnMap &column : columns) {
                try {
                    AddValue(row, *column.Target, reader, cells[column.Index], column.Index, sheetRow);
                } catch (const EConvertError &failure) {
                    // Adds the cell's name to the conversion error, so the user can find the cell
                    // in the sheet.
                    throw EConvertError(QStringLiteral("{Ошибка в ячейке %s}\n%s"),
                                        {CalcCellName(column.Index, sheetRow), failure.Message()});
                }
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace

// Writes the given records, or all of them when the list is empty, and returns the document still
// open. Hidden fields are left out unless allFields is set.
uno::Reference<lang::XComponent> ExportDataSetToCalc(DataSet &DS, const QList<Bookmark> &bookmarks, bool allFields)
{
    std::vector<Field *> fields;
    for (const auto &field : DS.Fields())
        if (allFields || field->Visible())
            fields.push_back(field.get());
    // Collected before the office is started, so a failure while reading the records leaves no
    // half-filled document behind.
    const uno::Sequence<uno::Sequence<uno::Any>> rows = SheetRows(DS, fields, bookmarks);

    OfficeParams params;
    params.Hidden = false;
    OO_RunCalc(params);
    OfficeCall([&] {
        const uno::Reference<sheet::XSpreadsheet> sheet =
            uno::Reference<sheet::XSpreadsheetView>(
                uno::Reference<frame::XModel>(params.Calc, uno::UNO_QUERY_THROW)->getCurrentController(),
                uno::UNO_QUERY_THROW)
                ->getActiveSheet();
        if (!fields.empty()) {
            const int lastColumn = int(fields.size()) - 1;
            // The range must have exactly the size of the data. Three records and the header make
            // four rows, so lastRow is 3.
            const int lastRow = rows.getLength() - 1;
            uno::Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, lastColumn, lastRow),
                                                  uno::UNO_QUERY_THROW)
                ->setDataArray(rows);
            SetCalcHeaderStyle(sheet->getCellRangeByPosition(0, 0, lastColumn, 0));
            // Without records there is no range below the header to draw borders on.
            if (lastRow > 0)
                SetCalcThinBorders(sheet->getCellRangeByPosition(0, 1, lastColumn, lastRow));
        }
        const uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
        // Widths and heights are fitted last, as they depend on the contents and the header style.
        uno::Reference<beans::XPropertySet>(lines->getColumns(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalWidth", uno::Any(true));
        uno::Reference<beans::XPropertySet>(lines->getRows(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalHeight", uno::Any(true));
    });
    return params.Calc;
}

// Returns the previous dialog, so a caller can put it back afterwards.
CalcImportFileDialog SetCalcImportFileDialog(CalcImportFileDialog dialog)
{
    return std::exchange(ImportFileDialog(), std::move(dialog));
}

void ImportCalcSheetToDataSet(DataSet &DS, bool emptyFirst)
{
    // A missing dialog and an empty file name are treated alike: the data set stays untouched,
    // even with emptyFirst.
    const QString fileName = ImportFileDialog() ? ImportFileDialog()() : QString();
    if (fileName.isEmpty())
        return;
    OfficeParams params;
    params.FileName = fileName;
    params.Hidden = true;
    OO_RunCalc(params);
    // Lives until the function ends, since the reader works on this document throughout the
    // import.
    DocumentCloser closer(params.Calc);
    ImportSheetToDataSet(OfficeCall([&] { return SheetReader(params.Calc); }), DS, emptyFirst);
}

// Works in two phases: read and convert everything, then change the data set.
void ImportSheetToDataSet(const SheetReader &reader, DataSet &DS, bool emptyFirst)
{
    std::vector<PendingRow> rows;
    OfficeCall([&] {
        const std::vector<ColumnMap> columns = MapColumns(reader, DS);
        // Thrown before the clearing below, so a sheet with an unrelated header cannot empty the
        // data set.
        if (columns.empty())
            throw EConvertError(QStringLiteral("{В заголовке листа нет ни одного поля набора данных %s}"), {DS.Name()});
        rows = ReadRows(reader, columns);
    });

    // A sheet with a matching header but no rows still empties the data set here.
    if (emptyFirst)
        ClearClientDataSet(DS);
    DS.DisableControls();
    EnableControlsOnExit enable(DS);
    for (const PendingRow &row : rows)
        AppendRecord(DS, [&row] {
            // Values are set in column order. If a key field is filled both by its own column and
            // through a lookup, the column further right wins.
            for (const PendingValue &value : row)
                value.Target->SetValue(value.Value);
        });
}
