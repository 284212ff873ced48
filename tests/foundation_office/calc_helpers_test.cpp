/*
 * Checks the helpers that translate between program and Calc conventions: cell names, colours,
 * header styling and number formats. The first two tests compare tables of plain values and need
 * no office; the last one formats cells of a live hidden spreadsheet and reads the properties
 * back.
 */
#include "foundation/office/calc_helpers.h"

#include "office_test_support.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>

#include <gtest/gtest.h>

using namespace css;

// Column and row count from zero. The letters have no zero digit, so the name grows after 26
// columns (Z is 25, AA is 26) and again after 26 + 26 * 26 = 702, which is AAA. The cases sit on
// both sides of these steps.
TEST(CalcHelpersTest, CalcCellName)
{
    const struct {
        int column, row;
        const char *name;
    } cases[] = {
        {0, 0, "A1"},    {25, 9, "Z10"},  {26, 0, "AA1"},    {27, 0, "AB1"},     {51, 4, "AZ5"},
        {52, 0, "BA1"},  {701, 0, "ZZ1"}, {702, 0, "AAA1"},  {1023, 99, "AMJ100"}, {5, 0, "F1"},
        {26, 9, "AA10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalcCellName(c.column, c.row), QString::fromLatin1(c.name)) << c.column << "," << c.row;
}

TEST(CalcHelpersTest, CalcColor)
{
    // The platform keeps red in the lowest byte and the office keeps it in the highest, so the
    // outer bytes change places. Green, grey and black read the same both ways.
    const struct {
        qint32 platform, office;
    } cases[] = {
        {0x030201, 0x010203}, // red 1, green 2, blue 3
        {0x0000FF, 0xFF0000}, // pure red
        {0xFF0000, 0x0000FF}, // pure blue
        {0x00FF00, 0x00FF00},
        {0x808080, 0x808080},
        {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalcColor(c.platform), c.office) << std::hex << c.platform;
}

using CalcFormattingTest = OfficeTest;

TEST_F(CalcFormattingTest, StylesColoursAndNumberFormats)
{
    const OfficeParams params = NewSpreadsheet();
    const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
    auto properties = [&](const char *name) {
        return uno::Reference<beans::XPropertySet>(Cell(params.Calc, QString::fromLatin1(name)), uno::UNO_QUERY_THROW);
    };

    SetCalcHeaderStyle(sheet->getCellRangeByName("A1:B1"));
    for (const char *name : {"A1", "B1"}) {
        EXPECT_EQ(properties(name)->getPropertyValue("CellBackColor").get<qint32>(), 0x808080) << name;
        EXPECT_EQ(properties(name)->getPropertyValue("HoriJustify").get<table::CellHoriJustify>(),
                  table::CellHoriJustify_CENTER);
        for (const char *side : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"}) {
            const auto line = properties(name)->getPropertyValue(rtl::OUString::createFromAscii(side)).get<table::BorderLine>();
            EXPECT_GT(line.OuterLineWidth, 0) << name << " " << side;
            EXPECT_EQ(line.Color, 0);
        }
    }
    // C1 is the neighbour just outside the styled range and must stay without a line.
    EXPECT_EQ(properties("C1")->getPropertyValue("TopBorder").get<table::BorderLine>().OuterLineWidth, 0);

    // The colour is given in the platform's order, so red is 0x0000FF here and 0xFF0000 when read
    // back from the cell.
    SetCalcCellBackground(sheet->getCellRangeByName("A2"), 0x0000FF);
    EXPECT_EQ(properties("A2")->getPropertyValue("CellBackColor").get<qint32>(), 0xFF0000);
    // A system colour (the window's background) resolves to a real colour, never to its index.
    SetCalcCellBackground(sheet->getCellRangeByName("A3"), qint32(0x80000005));
    EXPECT_NE(properties("A3")->getPropertyValue("CellBackColor").get<qint32>(), 5);

    const qint32 builtin = CalcNumberFormatKey(params.Calc, QStringLiteral("0.00"));
    EXPECT_GE(builtin, 0);
    // The unit is quoted within the format code, so it is shown literally after the number.
    const qint32 added = CalcNumberFormatKey(params.Calc, QStringLiteral("0\" м²\""));
    EXPECT_GE(added, 0);
    EXPECT_NE(added, builtin);
    // Asking again for the same code must return the key already made instead of adding a second
    // format.
    EXPECT_EQ(CalcNumberFormatKey(params.Calc, QStringLiteral("0\" м²\"")), added);
    properties("B2")->setPropertyValue("NumberFormat", uno::Any(added));
    Cell(params.Calc, QStringLiteral("B2"))->setValue(12);
    // The cell still holds the number 12; its text is what the format makes of it.
    EXPECT_EQ(CellText(params.Calc, QStringLiteral("B2")), QStringLiteral("12 м²"));
    Close(params.Calc);
}
