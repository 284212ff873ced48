#include "shell/user_kompl_sheet.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_value.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <vector>

using namespace css;

namespace {

const QString Mark = QStringLiteral("USER_KOMPL");
constexpr int LabelRow = 2;
constexpr int NameRow = 3;
constexpr int FirstRecordRow = 4;

bool IsNumber(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt ||
           type == FieldType::Float;
}

uno::Any Text(const QString &text)
{
    return uno::Any(ToOUString(text));
}

uno::Any CellValue(const Field &field)
{
    if (field.IsNull())
        return Text(QString());
    if (IsNumber(field.DataType()))
        return uno::Any(field.AsFloat());
    return Text(field.AsString());
}

// The used area of the first sheet, read at once.
class SheetCells {
public:
    explicit SheetCells(const uno::Reference<lang::XComponent> &document)
        : FSheet(FirstSheet(document))
    {
        const table::CellRangeAddress end = UsedArea(FSheet);
        FCells = uno::Reference<sheet::XCellRangeData>(
                     FSheet->getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow), uno::UNO_QUERY_THROW)
                     ->getDataArray();
    }

    int Rows() const { return FCells.getLength(); }
    int Columns() const { return FCells.getLength() > 0 ? FCells[0].getLength() : 0; }
    // The cell's value; an empty text outside the used area.
    uno::Any Value(int column, int row) const
    {
        if (row >= Rows() || column >= Columns())
            return Text(QString());
        return FCells[row][column];
    }
    // The cell's text as the sheet shows it: a number in its cell's format.
    QString CellText(int column, int row) const
    {
        rtl::OUString text;
        if (Value(column, row) >>= text)
            return ToQString(text);
        return ToQString(
            uno::Reference<text::XTextRange>(FSheet->getCellByPosition(column, row), uno::UNO_QUERY_THROW)->getString());
    }

private:
    uno::Reference<sheet::XSpreadsheet> FSheet;
    uno::Sequence<uno::Sequence<uno::Any>> FCells;
};

// A field and the value one row gives it.
struct PendingValue {
    Field *Target;
    QVariant Value;
};
using PendingRow = std::vector<PendingValue>;

std::vector<PendingRow> ReadRecords(const SheetCells &cells, DataSet &DS)
{
    std::vector<std::pair<int, Field *>> columns;
    for (int column = 0; column < cells.Columns(); ++column) {
        const QString name = cells.CellText(column, NameRow);
        if (name.isEmpty())
            break;
        if (Field *field = DS.FindField(name); field && field->Kind() == FieldKind::Data)
            columns.emplace_back(column, field);
    }
    std::vector<PendingRow> rows;
    for (int row = FirstRecordRow; row < cells.Rows() && !cells.CellText(0, row).isEmpty(); ++row) {
        PendingRow values;
        for (const auto &[column, field] : columns) {
            double number = 0;
            if (IsNumber(field->DataType()) && (cells.Value(column, row) >>= number))
                values.push_back({field, ToFieldValue(field->DataType(), number)});
            else
                values.push_back({field, TextToFieldValue(field->DataType(), cells.CellText(column, row))});
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

} // namespace

uno::Reference<lang::XComponent> ExportUserKomplSheet(DataSet &DS)
{
    std::vector<Field *> fields;
    for (const auto &field : DS.Fields())
        fields.push_back(field.get());
    const int width = std::max(2, int(fields.size()));
    const auto emptyRow = [width] {
        uno::Sequence<uno::Any> row(width);
        for (int i = 0; i < width; ++i)
            row.getArray()[i] = Text(QString());
        return row;
    };
    std::vector<uno::Sequence<uno::Any>> rows(FirstRecordRow, emptyRow());
    rows[0].getArray()[0] = Text(QStringLiteral("EXPORTNAME"));
    rows[0].getArray()[1] = Text(Mark);
    for (size_t i = 0; i < fields.size(); ++i) {
        rows[LabelRow].getArray()[i] = Text(fields[i]->DisplayLabel());
        rows[NameRow].getArray()[i] = Text(fields[i]->FieldName());
    }
    {
        DS.DisableControls();
        EnableControlsOnExit enable(DS);
        const Bookmark current = DS.IsEmpty() ? 0 : DS.GetBookmark();
        for (DS.First(); !DS.Eof(); DS.Next()) {
            uno::Sequence<uno::Any> row = emptyRow();
            for (size_t i = 0; i < fields.size(); ++i)
                row.getArray()[i] = CellValue(*fields[i]);
            rows.push_back(row);
        }
        if (current != 0 && DS.BookmarkValid(current))
            DS.GotoBookmark(current);
    }

    OfficeParams params;
    params.Hidden = false;
    OO_RunCalc(params);
    OfficeCall([&] {
        const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
        const int lastColumn = width - 1;
        const int lastRow = int(rows.size()) - 1;
        uno::Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, lastColumn, lastRow),
                                              uno::UNO_QUERY_THROW)
            ->setDataArray(uno::Sequence<uno::Sequence<uno::Any>>(rows.data(), int(rows.size())));
        SetCalcHeaderStyle(sheet->getCellRangeByPosition(0, 0, 1, 0));
        if (!fields.empty())
            SetCalcHeaderStyle(sheet->getCellRangeByPosition(0, LabelRow, int(fields.size()) - 1, NameRow));
        if (lastRow >= FirstRecordRow)
            SetCalcThinBorders(sheet->getCellRangeByPosition(0, FirstRecordRow, lastColumn, lastRow));
        const uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet>(lines->getColumns(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalWidth", uno::Any(true));
        uno::Reference<beans::XPropertySet>(lines->getRows(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalHeight", uno::Any(true));
    });
    return params.Calc;
}

bool ImportUserKomplSheet(DataSet &DS, const QString &FileName)
{
    OfficeParams params;
    params.FileName = FileName;
    params.Hidden = true;
    OO_RunCalc(params);
    const DocumentCloser closer(params.Calc);
    bool marked = false;
    std::vector<PendingRow> rows;
    OfficeCall([&] {
        const SheetCells cells(params.Calc);
        marked = cells.CellText(1, 0) == Mark;
        if (marked)
            rows = ReadRecords(cells, DS);
    });
    if (!marked)
        return false;
    DS.DisableControls();
    EnableControlsOnExit enable(DS);
    if (DS.State() != DataSetState::Browse)
        DS.Cancel();
    EmptyClientDataSet(DS);
    for (const PendingRow &row : rows)
        AppendRecord(DS, [&row] {
            for (const PendingValue &value : row)
                value.Target->SetValue(value.Value);
        });
    return true;
}
