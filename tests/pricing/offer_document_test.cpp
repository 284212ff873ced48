// The offer's money rounding, its results object and the document
// CONSTROFFER as the writer lays it out.

#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "pricing/offer/offer_document.h"
#include "pricing/offer/offer_money.h"
#include "pricing/offer/offer_results.h"

#include <gtest/gtest.h>

namespace {

QStringList ChildNames(const TXMLItem *Item)
{
    QStringList names;
    for (int i = 0; i < Item->SubItemCount(); ++i)
        names << Item->SubItems(i)->Name();
    return names;
}

// Descends one NamedItem for each step of a path such as PROFILES/LIST/P1. NamedItem makes a
// missing child, so a wrong path yields an empty text and no error. Check absence with IndexOfName
// or ChildNames instead.
QString Text(TXMLItem *Item, const QString &Path)
{
    for (const QString &name : Path.split(QLatin1Char('/')))
        Item = Item->NamedItem(name);
    return Item->Text();
}

// Numbers written with a comma while a test runs.
class CommaSeparator {
public:
    // The separator is a shared setting, so the old one is saved before the comma replaces it and
    // the destructor puts it back; otherwise tests run later would format with a comma.
    CommaSeparator()
        : FOld(DecimalSeparator())
    {
        SetDecimalSeparator(QLatin1Char(','));
    }
    ~CommaSeparator() { SetDecimalSeparator(FOld); }

private:
    QChar FOld;
};

// Halves go to the even cent: 0.125 is 12.5 cents and becomes 12, 0.375 is 37.5 and becomes 38,
// and negative values mirror the positive ones. These values are exact in binary, so they are true
// ties.
TEST(OfferMoneyTest, RoundsToCentsHalvesToEven)
{
    const struct {
        long double Value;
        double Rounded;
    } cases[] = {
        {1234.625L, 1234.62},   {0.125L, 0.12},   {0.135, 0.14},       {0.375L, 0.38},   {-1234.625L, -1234.62},
        {-0.135, -0.14},        {1111.158, 1111.16}, {61.731, 61.73}, {1407.468, 1407.47}, {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundMoney(c.Value), c.Rounded) << double(c.Value);
}

// MoneyText keeps two decimals, 12,50, unlike the document's numbers, which drop trailing zeros.
// The printed sum agrees with the printed parts: 1111.16 + 61.73 = 1172.89.
TEST(OfferMoneyTest, RowTotalAddsTheShownAmounts)
{
    CommaSeparator comma;
    EXPECT_EQ(MoneyText(12.5), QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(MoneyValue(1111.158), 1111.16);
    EXPECT_EQ(MoneySumText(1111.158, 61.731), QStringLiteral("1172,89"));
}

// AddStats adds to both tables: cell (1, 2) gets 10 before Clear and 1 after it, so the offer's
// table ends at 1 and the total at 11. The other results are filled first so that a leftover would
// show.
TEST(OfferResultsTest, ClearKeepsOnlyTheTotalStatistics)
{
    OfferResults results;
    results.AddStats(1, 2, 10);
    results.AddStats(10, 20, 5);
    results.PositionTotal = 1;
    results.MountTotal = 2;
    results.DismountTotal = 3;
    results.MatTable.Add({QStringLiteral("bar"), QStringLiteral("1.000"), 1, 5, OfferMatRecord::GlazingBar, 7});
    results.TextTable.AddRow({QStringLiteral("row")});
    results.ConstrOfferDoc.Root()->NamedItem(QStringLiteral("PT"));
    results.FinalFormula = {true, QStringLiteral("failed")};

    results.Clear();
    results.AddStats(1, 2, 1);

    EXPECT_DOUBLE_EQ(results.OfferStats.At(1, 2), 1);
    EXPECT_DOUBLE_EQ(results.OfferStats.At(10, 20), 0);
    EXPECT_DOUBLE_EQ(results.OfferStatsTotal.At(1, 2), 11);
    EXPECT_DOUBLE_EQ(results.OfferStatsTotal.At(10, 20), 5);
    EXPECT_EQ(results.PositionTotal + results.MountTotal + results.DismountTotal, 0);
    EXPECT_EQ(results.MatTable.Count(), 0);
    EXPECT_EQ(results.TextTable.RowCount(), 0);
    EXPECT_EQ(results.ConstrOfferDoc.Root()->SubItemCount(), 0);
    EXPECT_FALSE(results.FinalFormula.Failed);
}

// Rows run from 1 to 10 and columns from 1 to 20; the four pairs each step one past a single
// bound. The test above reads cell (10, 20), the last valid one.
TEST(OfferResultsTest, StatisticsCellsOutsideTheTableAreRefused)
{
    OfferStatsTable stats;
    for (const auto &[rid, cid] : {std::pair{0, 1}, {11, 1}, {1, 0}, {1, 21}})
        EXPECT_THROW(stats.At(rid, cid), ERangeError) << rid << ", " << cid;
}

// Fills records 0 to 999, then offers one more. The refusal leaves the table as it was, with a
// count of 1000 and a last KindID of 999, and its message names the limit.
TEST(OfferResultsTest, MaterialTableRefusesItsThousandAndFirstRecord)
{
    OfferMatTable table;
    for (int i = 0; i < OfferMatTable::Capacity; ++i)
        table.Add({QString::number(i), {}, 1, 1, OfferMatRecord::Material, i});
    try {
        table.Add({QStringLiteral("one more"), {}, 1, 1, OfferMatRecord::Material, 0});
        FAIL() << "the table took a record beyond its capacity";
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1000"))) << e.Message().toStdString();
    }
    EXPECT_EQ(table.Count(), 1000);
    EXPECT_EQ(table[999].KindID, 999);
}

// A document written step by step as a run writes it, with a line of every type.
class OfferDocumentTest : public ::testing::Test {
protected:
    // Calls the writer in sequence, and ElementsFollowInTheirOrder expects the elements in that
    // same order, so moving a call here can change its result.
    OfferDocumentTest()
    {
        Writer.Start({QDate(2000, 1, 1), 34, QStringLiteral("U-17"), 5, 6, 7});
        Writer.SetThermal(0.625, 1.5);
        Writer.SetConstrCodes({QStringLiteral("O1"), QStringLiteral("O2")},
                              {QStringLiteral("OX1"), QStringLiteral("OX2")});
        // The first line of a remark is its ID, the second its title and the rest its text; [W] is
        // filled from the parameters, so the title reads Width 200 mm. The next remark differs in
        // line ends, letter case and last number but expands to the same words, which lets
        // GroupRemarks merge the two.
        Writer.AddRemark(QStringLiteral("Sill\r\nWidth [W] mm\r\nfirst\r\nsecond"), QStringLiteral("w=200;H=5"), 11);
        Writer.AddRemark(QStringLiteral("Sill\nWidth [w] mm\nfirst\nsecond"), QStringLiteral("W=200"), 12);
        Writer.AddRemark(QStringLiteral("Cap"), QString(), 13);
        Writer.GroupRemarks();
        Writer.SetConstruction(
            {{}, QStringLiteral("Fittings (oak)"), QStringLiteral("System | Fittings (oak) | Window")});
        Writer.SetMountHeading(QStringLiteral("mount"));
        Writer.SetPanes(QStringLiteral("4-16-4"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("2+1p"));
        Writer.SetColour(QStringLiteral("white"), 10, 5, 9.5, 0);
        TECXMLParser list;
        // The writer has to copy this list: the parser ends with the constructor, while a test
        // later reads PROFILES/LIST/P1.
        list.Root()->NamedItem(QStringLiteral("P1"))->SetText(QStringLiteral("frame"));
        Writer.SetProfiles(QStringLiteral("b1 / b2"), QStringLiteral("main / b1 / b2"), QStringLiteral("main"),
                           list.Root());
        Writer.OpenProductLine(QStringLiteral("1400x1200"), QStringLiteral("2"));
        OfferLine accessory{1, {}, QStringLiteral("Sill"), QStringLiteral("300"), QStringLiteral("1"), 1, -2,
                            12.5, 10, 11.25, 1, 0.0, OfferLineAccessory{4, 40, 3, 1}};
        Writer.AddLine(accessory);
        Writer.AddLine({2, 60.0, QStringLiteral("extender"), QStringLiteral("60"), QStringLiteral("1,2"), 1, {}, 100,
                        0, 100, 5, 1.0, {}});
        Writer.AddLine({4, {}, QStringLiteral("option"), QStringLiteral("Night"), QStringLiteral("*"), {}, -8, 20, 0,
                        20, 0, {}, {}});
        Writer.AddLine({8, 3.0, QStringLiteral("replacement"), QStringLiteral("4-10-4"), QStringLiteral("№ 1"), 1, -3,
                        9, 9, 9, 9, 9.0, OfferLineAccessory{1, 1, 1, 1}});
        // The product's prices go into Node1, which was opened before the other lines, so they can
        // be set once those lines are written. 1111.158 is stored as 1111,16 and 61.731 as 61,73.
        Writer.SetProductPrices({1234.62, 10, 1111.158, 61.731, 0});
        Writer.SetWeight(42.125);
        Writer.SetTotals(1407.468, 61.73, 0);
        Writer.SetClosing({1.68, 1200, 1400, QStringLiteral("2"), 2, QStringLiteral("3"), QStringLiteral("terms"),
                           QStringLiteral("drawing"), QStringLiteral("workshop"), 0.5, QString(),
                           QStringLiteral("w1 * w2")});
    }

    // Nodes are numbered in the order of writing, with the product line as Node1, and not by line
    // type: the line of type 8 is Node5.
    TXMLItem *Line(int N)
    {
        return Doc.Root()->NamedItem(QStringLiteral("OFFERITEMS"))->NamedItem(QStringLiteral("Node%1").arg(N));
    }

    // Declared first so that the comma is in force before Writer is built and is restored after
    // Doc and Writer are gone. Doc precedes Writer because Writer is built on it.
    CommaSeparator Comma;
    TECXMLParser Doc;
    OfferDocument Writer{Doc};
};

TEST_F(OfferDocumentTest, ElementsFollowInTheirOrder)
{
    EXPECT_EQ(Doc.Root()->Name(), QStringLiteral("CONSTROFFER"));
    EXPECT_EQ(ChildNames(Doc.Root()).join(QLatin1Char(' ')),
              QStringLiteral("DecimalSeparator DS Date BuildVer UpdateVer OID CID REGION_ID RNPK KGlass GOST GOSTU "
                             "OfferREM DecorName FURNTYPE CONSTRTYPE MNAME PANETYPES PANECOUNT LAMTYPE PROFILES "
                             "OFFERITEMS Weight PT MT DMT SQR X Y QTY COUNT POS OfferDSC DrawingDSC ManDSC OE "
                             "CURRENCY WARNINGS"));
    EXPECT_EQ(ChildNames(Doc.Root()->NamedItem(QStringLiteral("PROFILES"))).join(QLatin1Char(' ')),
              QStringLiteral("SHTAPICS DSC MAIN LIST"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("PROFILES/LIST/P1")), QStringLiteral("frame"));
    EXPECT_EQ(ChildNames(Doc.Root()->NamedItem(QStringLiteral("LAMTYPE"))).join(QLatin1Char(' ')),
              QStringLiteral("DSC PB R PR PM"));
    EXPECT_EQ(ChildNames(Doc.Root()->NamedItem(QStringLiteral("GOSTU"))).join(QLatin1Char(' ')),
              QStringLiteral("G1 G2"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("GOSTU/G2")), QStringLiteral("OX2"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("PANETYPES")), QStringLiteral("4-16-4"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("PANETYPES/F2")), QStringLiteral("B"));
}

// Day numbers count from 30 December 1899, which makes 1 January 2000 day 36526. Without a trim
// colour DecorName is written empty, whereas Decor is left out; IndexOfName checks that without
// making the element.
TEST_F(OfferDocumentTest, HeaderRecordsTheSeparatorAndTheDayNumber)
{
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("DecimalSeparator")), QStringLiteral(","));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("DS")), QStringLiteral(","));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("Date")), QStringLiteral("36526"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("UpdateVer")), QStringLiteral("U-17"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("REGION_ID")), QStringLiteral("7"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("RNPK")), QStringLiteral("0,625"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("DecorName")), QString());
    EXPECT_EQ(Doc.Root()->IndexOfName(QStringLiteral("Decor")), -1);
}

// The expected names show two rules. An optional value left empty drops its element, as cred in
// node 3 or COUNT and PDM in node 4. The type can drop more: the line of node 5 is given a width,
// a count, prices and accessory data, and type 8 writes none of them.
TEST_F(OfferDocumentTest, EachLineCarriesTheFieldsOfItsType)
{
    const TXMLItem *items = Doc.Root()->NamedItem(QStringLiteral("OFFERITEMS"));
    EXPECT_EQ(ChildNames(items).join(QLatin1Char(' ')), QStringLiteral("Node1 Node2 Node3 Node4 Node5"));
    const struct {
        int Node;
        const char *Fields;
    } cases[] = {
        {1, "type name dsc qty cred PB R PR PM PDM"},
        {2, "type name dsc qty COUNT cred PB R PR PM PDM SIF KID NOK KTIP"},
        {3, "type w name dsc qty COUNT PB R PR PM PDM"},
        {4, "type name dsc qty cred PB R PR PM"},
        {5, "type name dsc qty cred"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChildNames(Line(c.Node)).join(QLatin1Char(' ')), QString::fromLatin1(c.Fields)) << c.Node;
}

// The qty element holds the caller's text, 1,2, unchanged. Weight is not money and keeps its third
// decimal. The product name is compared through TranslateText, so the test does not depend on the
// language loaded.
TEST_F(OfferDocumentTest, MoneyIsRoundedToCentsWithoutTrailingZeros)
{
    EXPECT_EQ(Text(Line(2), QStringLiteral("PB")), QStringLiteral("12,5"));
    EXPECT_EQ(Text(Line(2), QStringLiteral("PR")), QStringLiteral("11,25"));
    EXPECT_EQ(Text(Line(2), QStringLiteral("PDM")), QStringLiteral("0"));
    EXPECT_EQ(Text(Line(3), QStringLiteral("qty")), QStringLiteral("1,2"));
    EXPECT_EQ(Text(Line(1), QStringLiteral("PR")), QStringLiteral("1111,16"));
    EXPECT_EQ(Text(Line(1), QStringLiteral("PM")), QStringLiteral("61,73"));
    EXPECT_EQ(Text(Line(1), QStringLiteral("name")), TranslateText(QStringLiteral("{изделие}")));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("PT")), QStringLiteral("1407,47"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("Weight")), QStringLiteral("42,125"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("LAMTYPE/PR")), QStringLiteral("9,5"));
}

// The merged remark keeps the GID of the first of the two, 11.
TEST_F(OfferDocumentTest, EqualRemarksAppearOnce)
{
    const TXMLItem *remarks = Doc.Root()->NamedItem(QStringLiteral("OfferREM"));
    ASSERT_EQ(remarks->SubItemCount(), 2);
    TXMLItem *sill = remarks->SubItems(0);
    EXPECT_EQ(ChildNames(sill).join(QLatin1Char(' ')), QStringLiteral("ID TITLE TEXT GID goods_id"));
    EXPECT_EQ(Text(sill, QStringLiteral("TITLE")), QStringLiteral("Width 200 mm"));
    EXPECT_EQ(Text(sill, QStringLiteral("TEXT")), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(Text(sill, QStringLiteral("GID")), QStringLiteral("11"));
    TXMLItem *cap = remarks->SubItems(1);
    EXPECT_EQ(Text(cap, QStringLiteral("ID")), QStringLiteral("Cap"));
    EXPECT_EQ(Text(cap, QStringLiteral("TITLE")) + Text(cap, QStringLiteral("TEXT")), QString());
}

// Start empties the document, so nothing written by the fixture remains. mid(8) skips the eight
// header elements; FURNTYPE is missing after them because the fittings are empty.
TEST_F(OfferDocumentTest, TrimColourAndFittingsOnlyWhenGiven)
{
    Writer.Start({QDate(2000, 1, 1), 34, {}, 0, 0, 0});
    Writer.SetConstruction(
        {OfferConstruction::Trim{QStringLiteral("Oak"), QStringLiteral("oak")}, {}, QStringLiteral("t")});
    EXPECT_EQ(ChildNames(Doc.Root()).mid(8).join(QLatin1Char(' ')), QStringLiteral("DecorName Decor CONSTRTYPE"));
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("Decor/DSC")), QStringLiteral("oak"));
}

// Eight header elements and OFFERITEMS make nine. The numbering of the lines starts over too, so
// the new product line is Node1 and not Node6.
TEST_F(OfferDocumentTest, StartingAgainLeavesOnlyTheNewHeader)
{
    Writer.Start({QDate(2000, 1, 2), 35, {}, 0, 0, 0});
    Writer.OpenProductLine(QStringLiteral("1x1"), QStringLiteral("1"));
    EXPECT_EQ(ChildNames(Doc.Root()).size(), 9);
    EXPECT_EQ(ChildNames(Doc.Root()->NamedItem(QStringLiteral("OFFERITEMS"))), QStringList{QStringLiteral("Node1")});
    EXPECT_EQ(Text(Doc.Root(), QStringLiteral("Date")), QStringLiteral("36527"));
}

// A line counts when its quantity and description are both empty. The second services line has the
// quantity *, so the count stays at 1.
TEST_F(OfferDocumentTest, LinesWithoutQuantityAndDescriptionAreCounted)
{
    EXPECT_EQ(Writer.LinesWithoutQuantity(), 0);
    Writer.AddLine({5, {}, QStringLiteral("services"), {}, {}, {}, -3, 1, 0, 1, 0, {}, {}});
    Writer.AddLine({5, {}, QStringLiteral("services"), {}, QStringLiteral("*"), {}, -3, 1, 0, 1, 0, {}, {}});
    EXPECT_EQ(Writer.LinesWithoutQuantity(), 1);
}

} // namespace
