/*
 * Reads back a spreadsheet that is open in the office program, through its UNO interface.
 * LeftOpenSheet finds the book and hands out both its first sheet and the document that owns it.
 * CellText reads one cell of such a sheet, while LeftOpenSheetText turns the whole used area into
 * text and then closes the book, so a later call cannot read that book again.
 */
#include "user_road_office.h"

#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"

#include <QStringList>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using namespace css;

// Without an open spreadsheet the result is a null reference and Document stays as it was;
// otherwise the caller has to close Document.
uno::Reference<sheet::XSpreadsheet> LeftOpenSheet(uno::Reference<lang::XComponent> &Document)
{
    const uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(OfficeContext(true));
    const uno::Reference<container::XEnumeration> open = desktop->getComponents()->createEnumeration();
    while (open->hasMoreElements()) {
        const uno::Reference<sheet::XSpreadsheetDocument> book(open->nextElement(), uno::UNO_QUERY);
        // Other open components, such as text documents, fail the query and are passed over.
        if (!book.is())
            continue;
        Document.set(book, uno::UNO_QUERY);
        const uno::Reference<container::XIndexAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
        return uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
    }
    return {};
}

// Both indexes count from zero, column first: B3 is (1, 2).
QString CellText(const uno::Reference<sheet::XSpreadsheet> &Sheet, int Column, int Row)
{
    return ToQString(uno::Reference<text::XTextRange>(Sheet->getCellByPosition(Column, Row), uno::UNO_QUERY_THROW)->getString());
}

QString LeftOpenSheetText()
{
    uno::Reference<lang::XComponent> document;
    const uno::Reference<sheet::XSpreadsheet> sheet = LeftOpenSheet(document);
    if (!sheet.is())
        return {};
    const uno::Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
    // The first move collapses the cursor to one cell, the second expands it from there; in
    // reverse order only the starting cell would be left.
    uno::Reference<sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoStartOfUsedArea(false);
    uno::Reference<sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(true);
    const uno::Sequence<uno::Sequence<uno::Any>> rows =
        uno::Reference<sheet::XCellRangeData>(cursor, uno::UNO_QUERY_THROW)->getDataArray();
    QStringList lines;
    for (const uno::Sequence<uno::Any> &row : rows) {
        QStringList cells;
        for (const uno::Any &cell : row) {
            double number = 0;
            rtl::OUString text;
            // Numbers get two decimals whatever the cell's format, so 464 reads "464.00".
            if (cell >>= number)
                cells << QString::number(number, 'f', 2);
            else if (cell >>= text)
                cells << ToQString(text);
            else
                cells << QString();
        }
        lines << cells.join(u'\t');
    }
    uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
    return lines.join(u'\n');
}
