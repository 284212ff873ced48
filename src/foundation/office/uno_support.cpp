/*
 * Bridges Qt code and the office's UNO interfaces: texts cross as UTF-8 in both directions, and a
 * spreadsheet is reached from its document component through chained interface queries. The
 * queries use UNO_QUERY_THROW, so a missing interface raises a UNO exception instead of yielding
 * an empty reference. Inside OfficeCall such an exception reaches RaiseOfficeError and leaves as
 * EOfficeError.
 */
#include "foundation/office/uno_support.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using namespace css;

rtl::OUString ToOUString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return rtl::OUString::fromUtf8(rtl::OString(utf8.constData(), utf8.size()));
}

QString ToQString(const rtl::OUString &text)
{
    const rtl::OString utf8 = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return QString::fromUtf8(utf8.getStr(), utf8.getLength());
}

uno::Sequence<beans::PropertyValue> PropertyList(std::initializer_list<beans::PropertyValue> values)
{
    return uno::Sequence<beans::PropertyValue>(values.begin(), sal_Int32(values.size()));
}

void RaiseOfficeError(const css::uno::Exception &failure)
{
    throw EOfficeError(QStringLiteral("{Ошибка офисного приложения}\n%s"), {ToQString(failure.Message)});
}

DocumentCloser::DocumentCloser(const uno::Reference<lang::XComponent> &document)
    : FDocument(document)
{
}

DocumentCloser::~DocumentCloser()
{
    // An exception leaving a destructor would end the process, so it stops here; an empty
    // FDocument also ends up in the catch. close(true) passes the duty to close on to whoever
    // vetoes the closing.
    try {
        uno::Reference<util::XCloseable>(FDocument, uno::UNO_QUERY_THROW)->close(true);
    } catch (const uno::Exception &) {
        // The office went away: nothing is left to close.
    }
}

uno::Reference<sheet::XSpreadsheet> FirstSheet(const uno::Reference<lang::XComponent> &document)
{
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(document, uno::UNO_QUERY_THROW)->getSheets(), uno::UNO_QUERY_THROW);
    return uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
}

table::CellRangeAddress UsedArea(const uno::Reference<sheet::XSpreadsheet> &sheet)
{
    const uno::Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
    uno::Reference<sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
    // Columns and rows count from zero: with C10 as the last used cell, EndColumn is 2 and EndRow
    // is 9.
    return uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
}
