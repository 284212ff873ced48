#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <QString>

// Spreadsheet helpers of the office suite: cell names, colours, property
// values and the styles of exported sheets. A range is any cell or cell
// range of a sheet. Failures of the office raise EOfficeError.

// The "A1" name of a 0-based column and row: "A".."Z", then two letters up
// to "ZZ" (column 701), then three, as the office names them.
QString CalcCellName(int column, int row);

// A platform colour (0x00BBGGRR, red in the low byte) in the office's order
// (0xRRGGBB): red and blue exchanged.
qint32 CalcColor(qint32 colour);

css::beans::PropertyValue MakeCalcPropertyValue(const QString &name, const css::uno::Any &value);

// The range's background in a platform colour; a system colour
// (0x80000000 and its index) is first resolved through the current palette.
void SetCalcCellBackground(const css::uno::Reference<css::uno::XInterface> &range, qint32 colour);
// Header cells: grey background, centred, thin borders.
void SetCalcHeaderStyle(const css::uno::Reference<css::uno::XInterface> &range);
// A thin black line on the four sides of every cell of the range.
void SetCalcThinBorders(const css::uno::Reference<css::uno::XInterface> &range);

// The key of a number format in the document under its character locale,
// added to the document when it has no such format.
qint32 CalcNumberFormatKey(const css::uno::Reference<css::lang::XComponent> &document, const QString &format);
