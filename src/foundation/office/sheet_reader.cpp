/*
 * Fetches the values or formulas of a block of cells in one call through the range interfaces of
 * the sheet. Cell text is settled afterwards from the value already read, and only a value that is
 * not a string goes back to the office.
 */
#include "foundation/office/sheet_reader.h"

#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using namespace css;

SheetReader::SheetReader(const uno::Reference<sheet::XSpreadsheet> &sheet)
    : FSheet(sheet)
{
    // The used area is measured once, here; cells filled later do not move the last column and
    // row.
    const table::CellRangeAddress end = UsedArea(FSheet);
    FLastColumn = end.EndColumn;
    FLastRow = end.EndRow;
}

SheetReader::SheetReader(const uno::Reference<lang::XComponent> &document)
    : SheetReader(FirstSheet(document))
{
}

uno::Sequence<uno::Sequence<uno::Any>> SheetReader::Block(int firstColumn, int firstRow, int lastColumn,
                                                          int lastRow) const
{
    // Positions count from 0 and both ends are included. The outer sequence holds rows, the inner
    // ones the cells of a row, so a cell is found by row first.
    return uno::Reference<sheet::XCellRangeData>(
               FSheet->getCellRangeByPosition(firstColumn, firstRow, lastColumn, lastRow), uno::UNO_QUERY_THROW)
        ->getDataArray();
}

uno::Sequence<uno::Sequence<rtl::OUString>> SheetReader::Formulas(int firstColumn, int firstRow, int lastColumn,
                                                                  int lastRow) const
{
    return uno::Reference<sheet::XCellRangeFormula>(
               FSheet->getCellRangeByPosition(firstColumn, firstRow, lastColumn, lastRow), uno::UNO_QUERY_THROW)
        ->getFormulaArray();
}

QString SheetReader::Text(const uno::Any &value, int column, int row) const
{
    rtl::OUString text;
    // Extraction succeeds only for a string. A number costs an office call of its own, since its
    // format is known to the cell and not to the value.
    if (value >>= text)
        return ToQString(text);
    return ToQString(
        uno::Reference<text::XTextRange>(FSheet->getCellByPosition(column, row), uno::UNO_QUERY_THROW)->getString());
}

bool IsEmptyCell(const uno::Any &value)
{
    rtl::OUString text;
    // The extraction must come first: for a number it fails and leaves the text empty, which alone
    // would pass for an empty cell.
    return (value >>= text) && text.isEmpty();
}
