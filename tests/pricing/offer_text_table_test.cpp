// The offer text table: its rows, the closing rows, column 7's trailer and
// the cells the reports and the saving read.

#include "foundation/format_settings.h"
#include "platform/errors.h"
#include "pricing/offer/offer_text_table.h"

#include <gtest/gtest.h>

namespace {

// A table of the shortest offer: rows 0 to 5, the closing rows and the trailer.
class OfferTextTableTest : public ::testing::Test {
protected:
    // Builds the state every test below starts from. The columns come out of rows of nine cells,
    // the first row giving just two, and the trailer extends column 7 alone, so the order of rows,
    // closing rows and trailer fixes the indexes the tests use.
    OfferTextTableTest()
    {
        // The separator is shared state outside the fixture and is set before the table is filled:
        // the numbers are written and read with a comma, as in "61,73" and the expected "1172,89".
        SetDecimalSeparator(QLatin1Char(','));
        Table.AddRow({QStringLiteral("Construction"), QStringLiteral("System | Window")});
        Table.AddRow({QStringLiteral("set"), QStringLiteral("size"), QStringLiteral("material"), QStringLiteral("qty"),
                      QStringLiteral("Price"), QStringLiteral("discount"), QStringLiteral("price"),
                      QStringLiteral("mount"), QStringLiteral("total")});
        Table.AddRow({QStringLiteral("glazing"), QStringLiteral("4-16-4"), QStringLiteral("-"), QStringLiteral("2"),
                      QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                      QStringLiteral("-")});
        Table.AddRow({QStringLiteral("colour"), QStringLiteral("white"), {}, {}, QStringLiteral("10,00"),
                      QStringLiteral("0"), QStringLiteral("10,00"), QStringLiteral("1,50"), QStringLiteral("11,50")});
        Table.AddRow({QStringLiteral("bead"), QStringLiteral("main / b"), {}, {}, {}, {}, {}, {}, QStringLiteral("-")});
        // AddRow returns the new row's zero-based index, here 5 after five earlier rows. SetCell
        // needs it to fill the price and mounting cells afterwards.
        Product = Table.AddRow({QStringLiteral("product"), QStringLiteral("1400x1200"), QStringLiteral("PVC"),
                                QStringLiteral("2"), {}, QStringLiteral("10"), {}, {}, {}});
        Table.SetCell(4, Product, QStringLiteral("1234,62"));
        Table.SetCell(7, Product, QStringLiteral("61,73"));
        // Adds three rows, 6 to 8, which bring the table to nine. The total set next appears in
        // the last of them.
        Table.AddClosingRows(QString(), 42.125);
        Table.SetTotal(1172.894);
        OfferTrailer trailer;
        trailer.Area = 1.68;
        trailer.Width = 1200;
        trailer.Height = 1400;
        trailer.Qty = QStringLiteral("4");
        trailer.Pieces = 2;
        trailer.Pos = QStringLiteral("3");
        trailer.OE = 0.5;
        trailer.ConstrTypeF = 6;
        trailer.MaxWidth = 1200;
        trailer.MaxHeight = 1400;
        trailer.Warnings = QStringLiteral("w1 * w2");
        trailer.Sashes = 4;
        // The values 1 to 9 are distinct, so a misplaced register shows. Registers 1 to 6 land in
        // trailer cells 25 to 30 and 7 to 9 in cells 34 to 36, with other values in between.
        for (int i = 0; i < 9; ++i)
            trailer.Registers[std::size_t(i)] = QString::number(i + 1);
        trailer.SealDescription = QStringLiteral("grey");
        Table.AddTrailer(trailer);
    }
    // Puts the dot back so that tests running later in the same process don't inherit the comma.
    ~OfferTextTableTest() override { SetDecimalSeparator(QLatin1Char('.')); }

    OfferTextTable Table;
    int Product = -1;
};

TEST_F(OfferTextTableTest, ShortestOfferHasNineRowsAndItsTrailer)
{
    EXPECT_EQ(Product, 5);
    EXPECT_EQ(Table.RowCount(), 9);
    for (int c = 0; c < OfferTextTable::RowCells; ++c)
        EXPECT_EQ(Table.Column(c).size(), c == 7 ? 9 + OfferTextTable::TrailerRows : 9) << c;
    // Reading beyond the table gives an empty column or cell, whereas writing there throws, as
    // OnlyExistingCellsCanBeSet checks.
    EXPECT_TRUE(Table.Column(9).isEmpty());
    EXPECT_EQ(Table.Cell(9, 0), QString());
}

TEST_F(OfferTextTableTest, ClosingRowsEndWithTheTotal)
{
    EXPECT_EQ(Table.Cell(1, 6), QStringLiteral(" "));
    EXPECT_EQ(Table.Cell(8, 6), QStringLiteral("0,00"));
    EXPECT_EQ(Table.Cell(0, 7), QStringLiteral("вес"));
    EXPECT_EQ(Table.Cell(1, 7), QStringLiteral("42,125 кг."));
    EXPECT_EQ(Table.Cell(0, 8), QStringLiteral("всего"));
    // The total is rounded to two decimals, 1172.894 giving "1172,89", while the weight above
    // keeps three.
    EXPECT_EQ(Table.Cell(8, 8), QStringLiteral("1172,89"));
}

TEST_F(OfferTextTableTest, TrailerHoldsItsValuesByPosition)
{
    // K counts from the trailer's start. Real numbers drop trailing zeros here, so 0.5 reads "0,5"
    // and not "0,50" as a price would. Cell 37, one past the ninth register, reads as empty.
    const struct {
        int K;
        const char *Value;
    } cases[] = {
        {0, "1,68"}, {1, "1200"}, {2, "1400"}, {3, "4"}, {4, "2"}, {5, "0"}, {6, "0"}, {7, "3"}, {8, ""},
        {17, ""}, {18, "0,5"}, {19, ""}, {20, "6"}, {21, "1200"}, {22, "1400"}, {23, "w1 * w2"}, {24, "4"},
        {25, "1"}, {30, "6"}, {31, "3"}, {32, "3"}, {33, "grey"}, {34, "7"}, {36, "9"}, {37, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Table.TrailerCell(c.K), QString::fromUtf8(c.Value)) << c.K;
}

TEST_F(OfferTextTableTest, ReportNamesReadCellsFromTheTopOrFromTheTrailer)
{
    // A name is a prefix, a column and a row. GPAR counts rows from the top and CPAR from the
    // trailer's start, so GPAR_7_9 and CPAR_7_0 reach the same cell. Letter case is ignored, and a
    // malformed name or a cell outside the table gives an empty text.
    const struct {
        const char *Name;
        const char *Value;
    } cases[] = {
        {"CPAR_7_21", "1200"}, {"cpar_7_0", "1,68"}, {"GPAR_1_5", "1400x1200"}, {"GPAR_8_8", "1172,89"},
        {"GPAR_7_9", "1,68"},  {"CPAR_1_0", ""},     {"GPAR_9_0", ""},          {"GPAR_12_0", ""},
        {"GPAR_1_-1", ""},     {"XPAR_1_1", ""},     {"GPAR_1", ""},            {"GPAR_a_1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Table.ReportCell(QString::fromLatin1(c.Name)), QString::fromUtf8(c.Value)) << c.Name;
}

TEST_F(OfferTextTableTest, ColumnSumsCountTextCellsAsZero)
{
    // Only 1,50 and 61,73 count, 63.23 together. The weight adds nothing because of its unit, and
    // the trailer's numbers, such as 1200, stay out although they share the column.
    EXPECT_DOUBLE_EQ(Table.ColumnSum(7), 1.5 + 61.73);
    EXPECT_DOUBLE_EQ(Table.ColumnSum(4), 10 + 1234.62);
}

TEST_F(OfferTextTableTest, OnlyExistingCellsCanBeSet)
{
    EXPECT_THROW(Table.SetCell(9, 0, QStringLiteral("x")), ERangeError);
    EXPECT_THROW(Table.SetCell(1, 9, QStringLiteral("x")), ERangeError);
    EXPECT_THROW(Table.SetCell(10, 0, QStringLiteral("x")), ERangeError);
    // Column 7 is longer than the others: trailer cell 36 is row 9 + 36 = 45 there, while row 9 of
    // column 1 above doesn't exist.
    Table.SetCell(7, 9 + 36, QStringLiteral("last"));
    EXPECT_EQ(Table.TrailerCell(36), QStringLiteral("last"));
}

TEST_F(OfferTextTableTest, ClearEmptiesEveryColumn)
{
    Table.Clear();
    EXPECT_EQ(Table.RowCount(), 0);
    EXPECT_TRUE(Table.Column(7).isEmpty());
    EXPECT_EQ(Table.ReportCell(QStringLiteral("CPAR_7_0")), QString());
}

} // namespace
