#pragma once

#include <QString>

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

// The spreadsheet a script left open in the office for the user: the first
// sheet of the first open spreadsheet document, which Document then holds.
css::uno::Reference<css::sheet::XSpreadsheet> LeftOpenSheet(css::uno::Reference<css::lang::XComponent> &Document);

QString CellText(const css::uno::Reference<css::sheet::XSpreadsheet> &Sheet, int Column, int Row);

// What the sheet a script left open shows, a line a row and its cells
// tab-separated, numbers with two decimals; the document is closed then.
// Empty when no sheet is open.
QString LeftOpenSheetText();
