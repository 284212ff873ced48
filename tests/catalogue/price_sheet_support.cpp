/*
 * Fills a new spreadsheet document with the given cells and stores it as a file. The document is
 * opened hidden and handed at once to a closer whose scope spans everything that follows. One
 * OfficeCall then covers the work: for each list it takes or adds the sheet at that index and
 * writes the cells by type, and it stores the document after the last sheet.
 */
#include "price_sheet_support.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using namespace css;

void WritePriceSheets(const QString &Path, const QList<SheetCells> &Sheets)
{
    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    DocumentCloser closer(params.Calc);
    OfficeCall([&] {
        const uno::Reference<sheet::XSpreadsheets> sheets =
            uno::Reference<sheet::XSpreadsheetDocument>(params.Calc, uno::UNO_QUERY_THROW)->getSheets();
        const uno::Reference<container::XIndexAccess> indexed(sheets, uno::UNO_QUERY_THROW);
        for (int s = 0; s < Sheets.size(); ++s) {
            // Sheets the new document already has are reused under their own names. With one sheet
            // present, the second list (s = 1) adds "Лист2" at the end.
            if (s >= indexed->getCount())
                sheets->insertNewByName(ToOUString(QStringLiteral("Лист%1").arg(s + 1)), sal_Int16(s));
            const uno::Reference<sheet::XSpreadsheet> sheet(indexed->getByIndex(s), uno::UNO_QUERY_THROW);
            for (const auto &[name, value] : Sheets.at(s)) {
                const uno::Reference<table::XCell> cell = sheet->getCellRangeByName(ToOUString(name))->getCellByPosition(0, 0);
                // The variant's type decides, not its content: a QString "5" stays text, while an
                // int 5 becomes a number.
                if (value.typeId() == QMetaType::QString) {
                    const QString text = value.toString();
                    if (text.startsWith(QLatin1Char('=')))
                        cell->setFormula(ToOUString(text));
                    else
                        uno::Reference<text::XTextRange>(cell, uno::UNO_QUERY_THROW)->setString(ToOUString(text));
                } else {
                    cell->setValue(value.toDouble());
                }
            }
        }
        uno::Sequence<beans::PropertyValue> properties(1);
        properties.getArray()[0] = MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(rtl::OUString("calc8")));
        uno::Reference<frame::XStorable>(params.Calc, uno::UNO_QUERY_THROW)
            ->storeToURL(ToOUString(OfficeFileUrl(Path)), properties);
    });
}
