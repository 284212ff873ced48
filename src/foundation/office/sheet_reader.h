#pragma once

#include "foundation/office/uno_support.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include <QString>

// Reads one sheet of a spreadsheet document in blocks of cells: one office call
// a block, never one a cell, so large sheets read in reasonable time. A
// subclass may give the cells from elsewhere (the fuzz targets do).
class SheetReader {
public:
    explicit SheetReader(const css::uno::Reference<css::sheet::XSpreadsheet> &sheet);
    // The document's first sheet.
    explicit SheetReader(const css::uno::Reference<css::lang::XComponent> &document);
    virtual ~SheetReader() = default;

    const css::uno::Reference<css::sheet::XSpreadsheet> &Sheet() const { return FSheet; }
    int LastColumn() const { return FLastColumn; }
    int LastRow() const { return FLastRow; }

    // The cells' values: texts as strings, numbers as doubles, empty cells as empty strings.
    virtual css::uno::Sequence<css::uno::Sequence<css::uno::Any>> Block(int firstColumn, int firstRow,
                                                                        int lastColumn, int lastRow) const;
    // The cells' formulas in the A1 form ("=A2*$C$1"); a plain cell gives its content.
    virtual css::uno::Sequence<css::uno::Sequence<rtl::OUString>> Formulas(int firstColumn, int firstRow,
                                                                           int lastColumn, int lastRow) const;

    // The cell's text as the sheet shows it: a text as it is, a number in its
    // cell's format.
    virtual QString Text(const css::uno::Any &value, int column, int row) const;

protected:
    // A sheet of that used area without an office sheet behind it.
    SheetReader(int lastColumn, int lastRow) : FLastColumn(lastColumn), FLastRow(lastRow) {}

private:
    css::uno::Reference<css::sheet::XSpreadsheet> FSheet;
    int FLastColumn = 0;
    int FLastRow = 0;
};

// An empty cell of a block reads as an empty text (a number never is one).
bool IsEmptyCell(const css::uno::Any &value);
