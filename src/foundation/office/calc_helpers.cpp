/*
 * Styles spreadsheet ranges through their UNO property sets and builds the cell names, property
 * values and number format keys that go with them. A range arrives as a plain interface and is
 * queried for its properties inside OfficeCall, as are the property changes themselves. A
 * background colour passes through two steps: a system colour is resolved to a platform colour,
 * then red and blue are exchanged for the office. Nothing is remembered between calls.
 */
#include "foundation/office/calc_helpers.h"

#include "foundation/office/uno_support.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QGuiApplication>
#include <QPalette>

using namespace css;

namespace {

// Already in the office's order; the three bytes are equal, so it needs no CalcColor.
constexpr qint32 HeaderColour = 0x808080;

// Throws a UNO exception rather than returning an empty reference, so callers run it inside
// OfficeCall.
uno::Reference<beans::XPropertySet> Properties(const uno::Reference<uno::XInterface> &range)
{
    return uno::Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW);
}

// A system colour's index to the palette colour that plays its part here.
QColor SystemColour(int index)
{
    struct Entry {
        int Index;
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    };
    static const Entry entries[] = {
        {5, QPalette::Active, QPalette::Base},         {8, QPalette::Active, QPalette::Text},
        {13, QPalette::Active, QPalette::Highlight},   {14, QPalette::Active, QPalette::HighlightedText},
        {15, QPalette::Active, QPalette::Button},      {16, QPalette::Active, QPalette::Dark},
        {17, QPalette::Disabled, QPalette::Text},      {18, QPalette::Active, QPalette::ButtonText},
        {20, QPalette::Active, QPalette::Light},       {21, QPalette::Active, QPalette::Shadow},
        {22, QPalette::Active, QPalette::Midlight},    {23, QPalette::Active, QPalette::ToolTipText},
        {24, QPalette::Active, QPalette::ToolTipBase},
    };
    const QPalette palette = QGuiApplication::palette();
    for (const Entry &entry : entries)
        if (entry.Index == index)
            return palette.color(entry.Group, entry.Role);
    // An index missing from the table gets the window background.
    return palette.color(QPalette::Active, QPalette::Window);
}

// The colour with system colours resolved, as 0x00BBGGRR.
qint32 ColorToRGB(qint32 colour)
{
    // The system flag is the sign bit: 0x80000005 is negative, and its low byte, 5, picks the Base
    // colour.
    if (colour >= 0)
        return colour & 0xFFFFFF;
    const QColor system = SystemColour(colour & 0xFF);
    return qint32(system.red() | (system.green() << 8) | (system.blue() << 16));
}

} // namespace

QString CalcCellName(int column, int row)
{
    QString letters;
    // The letters have no zero digit, hence the minus one at each step. Column 27 starts with rest
    // 28, which gives B and leaves 1, which gives A: "AB".
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + (rest - 1) % 26));
    return letters + QString::number(row + 1);
}

qint32 CalcColor(qint32 colour)
{
    // For example, 0x123456 becomes 0x563412; a top byte is dropped.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

beans::PropertyValue MakeCalcPropertyValue(const QString &name, const uno::Any &value)
{
    beans::PropertyValue property;
    property.Name = ToOUString(name);
    property.Value = value;
    return property;
}

void SetCalcCellBackground(const uno::Reference<uno::XInterface> &range, qint32 colour)
{
    // Resolving comes first, because CalcColor would drop the system flag.
    OfficeCall([&] { Properties(range)->setPropertyValue("CellBackColor", uno::Any(CalcColor(ColorToRGB(colour)))); });
}

void SetCalcHeaderStyle(const uno::Reference<uno::XInterface> &range)
{
    OfficeCall([&] {
        const uno::Reference<beans::XPropertySet> properties = Properties(range);
        properties->setPropertyValue("CellBackColor", uno::Any(HeaderColour));
        properties->setPropertyValue("HoriJustify", uno::Any(table::CellHoriJustify_CENTER));
    });
    SetCalcThinBorders(range);
}

void SetCalcThinBorders(const uno::Reference<uno::XInterface> &range)
{
    table::BorderLine line;
    line.Color = 0;
    // An inner width of zero makes a single line instead of a double one; widths are in hundredths
    // of a millimetre.
    line.InnerLineWidth = 0;
    line.OuterLineWidth = 1;
    line.LineDistance = 0;
    OfficeCall([&] {
        const uno::Reference<beans::XPropertySet> properties = Properties(range);
        for (const char *side : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"})
            properties->setPropertyValue(rtl::OUString::createFromAscii(side), uno::Any(line));
    });
}

qint32 CalcNumberFormatKey(const uno::Reference<lang::XComponent> &document, const QString &format)
{
    return OfficeCall([&] {
        lang::Locale locale;
        Properties(document)->getPropertyValue("CharLocale") >>= locale;
        const uno::Reference<util::XNumberFormats> formats =
            uno::Reference<util::XNumberFormatsSupplier>(document, uno::UNO_QUERY_THROW)->getNumberFormats();
        const rtl::OUString code = ToOUString(format);
        // The answer is -1 when the document lacks the format; only then is it added, so repeated
        // calls share one key.
        const qint32 key = formats->queryKey(code, locale, false);
        return key == -1 ? formats->addNew(code, locale) : key;
    });
}
