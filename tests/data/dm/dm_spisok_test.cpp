/*
 * Checks the two steps that turn a calculated material list into report rows.
 * LoadSpisokInCUDataSet appends one record for each list entry, with discounted price, sums and
 * texts taken from the object cache. RecalRSPK fills in the sash and frame numbers an entry lacks,
 * either from the calculation results or from the geometry of the current line model, depending on
 * the ModelTip hook. Both take the last index to handle, not a count. The fixture replaces the
 * cache and the discounts with hooks, so that the expected sums can be worked out by hand.
 */
#include "dm_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// The report rows of a material list; the object cache holds one object
// (cache index 4) and the discount of code 3 is 10 %, of code 10 20 %, of 0 5 %.
class DMSpisokTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        // NamedItem creates the item when it does not exist yet, so these calls build the cache
        // entry as they go.
        TXMLItem *object = cache.Root()->NamedItem(QStringLiteral("4"));
        object->NamedItem(QStringLiteral("Offer"))->SetText(QStringLiteral("в предложение"));
        object->NamedItem(QStringLiteral("SP10"))->SetText(QStringLiteral("десятый"));
        object->NamedItem(QStringLiteral("OptP5"))->SetAsInteger(55);
        object->NamedItem(QStringLiteral("ComplListF"))->SetAsInteger(2);
        object->NamedItem(QStringLiteral("Rzn"))->SetAsFloat(1.5);
        // An index other than 4 gives a null item, which stands for an entry whose object is not
        // in the cache.
        TDM::Hooks().CalcObjectCacheItem = [this](int index) {
            return index == 4 ? cache.Root()->NamedItem(QStringLiteral("4")) : nullptr;
        };
        TDM::Hooks().DiscountPercent = [](int code) { return code == 3 ? 10.0 : code == 10 ? 20.0 : code == 0 ? 5.0 : 0.0; };
        target = dm->calculation_buffer;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a closed
        // buffer.
        ASSERT_TRUE(target->Active());
    }

    // The base entry for the tests, which change single fields of it. Its numbers are chosen so
    // that discount, waste and quantity each leave a visible trace in the sums.
    matlist Entry() const
    {
        matlist entry;
        entry.id = 77;
        entry.prof = QStringLiteral("Профиль");
        entry.prize = 200;
        entry.inprize = 100;
        entry.kurs = 3;
        entry.znach = 2;
        entry.qty = 3;
        entry.mat_type = 1;
        entry.recyclers = 5;
        entry.nor = 1;
        entry.nos = 2;
        entry.nop = 3;
        entry.pid = QStringLiteral("1, 2");
        entry.vh = QStringLiteral("v");
        entry.rznach = QStringLiteral("2*1");
        entry.cache_index = 4;
        entry.color_name = QStringLiteral("Дуб");
        return entry;
    }
    double Value(const char *name) const { return target->FieldByName(QLatin1String(name))->AsFloat(); }
    QString Text(const char *name) const { return target->FieldByName(QLatin1String(name))->AsString(); }

    TECXMLParser cache;
    // Borrowed from dm and set in SetUp after Start.
    DataSet *target = nullptr;
};

} // namespace

TEST_F(DMSpisokTest, DetailRowsCarryPricesSumsAndTheirPlace)
{
    arrayofmatlist list = {Entry()};
    dm->LoadSpisokInCUDataSet(0, list, false, *target);
    ASSERT_EQ(target->RecordCount(), 1);
    target->First();
    EXPECT_EQ(Value("NO"), 1);
    EXPECT_EQ(Value("ID"), 77);
    EXPECT_EQ(Text("NAME"), QStringLiteral("Профиль"));
    EXPECT_EQ(Text("MAT_NAME"), QStringLiteral("Профиль"));
    // Discount code 3 is 10 %, so 200 becomes 180.
    EXPECT_DOUBLE_EQ(Value("Price"), 180);
    // The amount is 2 * 1.05 * 3 = 6.3, with the 5 of recyclers as a percentage on top. ZSUM is
    // 180 * 6.3 = 1134, and ZSUMI is 100 * 6.3 = 630 because the discount does not apply to it.
    // VALUE stays at the bare 2 in a detail row.
    EXPECT_DOUBLE_EQ(Value("ZSUM"), 1134);
    EXPECT_DOUBLE_EQ(Value("ZSUMI"), 630);
    EXPECT_DOUBLE_EQ(Value("VALUE"), 2);
    EXPECT_EQ(Value("QTY"), 3);
    EXPECT_EQ(Value("NOR"), 1);
    EXPECT_EQ(Value("NOS"), 2);
    EXPECT_EQ(Text("IDS"), QStringLiteral("1, 2"));
    EXPECT_EQ(Text("VH"), QStringLiteral("v"));
    EXPECT_EQ(Text("RVALUE"), QStringLiteral("2*1"));
    EXPECT_EQ(Text("Offer"), QStringLiteral("в предложение"));
    EXPECT_EQ(Text("SP10"), QStringLiteral("десятый"));
    EXPECT_EQ(Value("OptP5"), 55);
    EXPECT_EQ(Value("ComplListF"), 2);
    EXPECT_DOUBLE_EQ(Value("Rzn"), 1.5);
    EXPECT_EQ(Text("ColorName"), QStringLiteral("Дуб"));
}

TEST_F(DMSpisokTest, SummedRowsCarryTheWholeAmountAndNoDetail)
{
    arrayofmatlist list = {Entry()};
    dm->LoadSpisokInCUDataSet(0, list, true, *target);
    target->First();
    // A summed row moves the quantity and the 5 % into VALUE, so 2 * 1.05 * 3 = 6.3 with QTY 1.
    // The sum must come out the same as in the detail row.
    EXPECT_EQ(Value("QTY"), 1);
    EXPECT_DOUBLE_EQ(Value("VALUE"), 6.3);
    EXPECT_DOUBLE_EQ(Value("ZSUM"), 1134);
    // These fields describe a single place of the material, so in a summed row they must be null
    // and not merely zero or empty.
    for (const char *detail : {"NOR", "IDS", "VH", "RVALUE", "NOS"})
        EXPECT_TRUE(target->FieldByName(QLatin1String(detail))->IsNull()) << detail;
}

TEST_F(DMSpisokTest, DiscountCodesAreClampedAndAZeroUnitPricesNothing)
{
    arrayofmatlist list = {Entry(), Entry(), Entry(), Entry()};
    // Code 15 is taken as 10, so 20 % off 200 gives 160. Code -2 is taken as 0, so 5 % off gives
    // 190. Without the clamping the hook would answer 0 % for both.
    list[0].kurs = 15;
    list[1].kurs = -2;
    list[2].mat_type = 0;
    // The cache hook returns null for index 9: the row is still added, with an empty text and a
    // zero number in the cache fields.
    list[3].cache_index = 9;
    dm->LoadSpisokInCUDataSet(3, list, false, *target);
    ASSERT_EQ(target->RecordCount(), 4);
    target->First();
    EXPECT_DOUBLE_EQ(Value("Price"), 160);
    target->Next();
    EXPECT_DOUBLE_EQ(Value("Price"), 190);
    target->Next();
    EXPECT_EQ(Value("ZSUM"), 0);
    EXPECT_EQ(Value("ZSUMI"), 0);
    target->Next();
    EXPECT_TRUE(Text("Offer").isEmpty());
    EXPECT_EQ(Value("OptP5"), 0);
}

TEST_F(DMSpisokTest, CallsAppendAfterEachOtherAndABadIndexAddsNothing)
{
    arrayofmatlist list = {Entry(), Entry()};
    // The last index is 1, then 0, then -1, which adds 2, 1 and 0 records. NO goes on counting
    // over the calls, so the last record has number 3.
    dm->LoadSpisokInCUDataSet(1, list, true, *target);
    dm->LoadSpisokInCUDataSet(0, list, false, *target);
    dm->LoadSpisokInCUDataSet(-1, list, false, *target);
    ASSERT_EQ(target->RecordCount(), 3);
    target->Last();
    EXPECT_EQ(Value("NO"), 3);
    // The list has indexes 0 and 1 only. The call must throw before it appends anything, which the
    // unchanged record count shows.
    EXPECT_THROW(dm->LoadSpisokInCUDataSet(2, list, false, *target), ERangeError);
    EXPECT_EQ(target->RecordCount(), 3);
}

TEST_F(DMSpisokTest, MissingSashAndFrameNumbersComeFromTheCalculationResults)
{
    TECXMLParser results;
    // Each table maps one number to another: NOPS opening to sash, NOSR sash to frame, NOPR
    // opening to frame, NOGR glazing bar group to frame. Opening 3 therefore goes through NOPS to
    // sash 8 and through NOSR to frame 2.
    results.Root()->NamedItem(QStringLiteral("NOPS"))->NamedItem(QStringLiteral("3"))->SetAsInteger(8);
    results.Root()->NamedItem(QStringLiteral("NOSR"))->NamedItem(QStringLiteral("8"))->SetAsInteger(2);
    results.Root()->NamedItem(QStringLiteral("NOPR"))->NamedItem(QStringLiteral("4"))->SetAsInteger(6);
    results.Root()->NamedItem(QStringLiteral("NOGR"))->NamedItem(QStringLiteral("-1"))->SetAsInteger(9);
    TDM::Hooks().ModelTip = [] { return 7; };
    TDM::Hooks().CalcXML = [&results] { return results.Root(); };
    arrayofmatlist list(4);
    list[0].nop = 3; // opening with a sash: sash 8, its frame 2
    list[1].nop = 4; // opening without one: its frame
    list[2].nos = -1; // glazing bar group
    list[3].nop = 5; // unknown: stays
    dm->RecalRSPK(list, 3);
    EXPECT_EQ(list[0].nos, 8);
    EXPECT_EQ(list[0].nor, 2);
    EXPECT_EQ(list[1].nos, 0);
    EXPECT_EQ(list[1].nor, 6);
    EXPECT_EQ(list[2].nor, 9);
    EXPECT_EQ(list[3].nos, 0);
    EXPECT_EQ(list[3].nor, 0);
    // Looking up openings 4 and 5 must not add them to the results. NamedItem would create them,
    // and the count would grow.
    EXPECT_EQ(results.Root()->NamedItem(QStringLiteral("NOPS"))->Count(), 1);
}

TEST_F(DMSpisokTest, OutsideTheGraphicEditorTheLineModelGivesTheMissingNumbers)
{
    // Frames -2 (left) and -1 (right) in the outline 0; opening 1 with a sash
    // in the left frame, fixed glazing 2 in the right one; area 3 in opening 1.
    TLineModel model;
    // Writes a rectangle as a closed outline: five points, the last one repeating the first.
    const auto rect = [&model](int Region, double X0, double Y0, double X1, double Y1) {
        model.Regions(Region) = {{X0, Y0, 90, 0}, {X1, Y0, 90, 0}, {X1, Y1, 90, 0}, {X0, Y1, 90, 0}, {X0, Y0, 90, 0}};
    };
    model.SetCConturR(-2);
    model.SetCContur(2);
    model.SetCConturS(2);
    rect(0, 0, 0, 1000, 500);
    rect(-2, 0, 0, 500, 500);
    rect(-1, 500, 0, 1000, 500);
    rect(1, 100, 100, 400, 400);
    rect(2, 600, 100, 900, 400);
    rect(3, 150, 150, 200, 200);
    model.SetSashCodeByNOS(1, 2);
    model.SetSashCodeByNOS(2, TLineModel::FixedGlazingCode);
    TECXMLParser results; // must not be read in this mode
    results.Root()->NamedItem(QStringLiteral("NOPS"))->NamedItem(QStringLiteral("3"))->SetAsInteger(8);
    // With 7 in the test before, the numbers came from the results; with 1 they must come from the
    // line model. The results are filled all the same, so that a wrong source would show as sash
    // 8.
    TDM::Hooks().ModelTip = [] { return 1; };
    TDM::Hooks().CalcXML = [&results] { return results.Root(); };
    TDM::Hooks().CurrentLineModel = [&model] { return &model; };

    struct Case {
        int nop, nos, nor;
        int wantNos, wantNor;
    };
    // The wanted frame number is 1 minus the frame's index: -2 gives 3 and -1 gives 2. In the
    // first row area 3 lies inside opening 1, which has a sash, so the sash is 1, and opening 1
    // lies in frame -2, so the frame is 3.
    const Case cases[] = {
        {3, 0, 0, 1, 3}, // the sash's opening, then its frame -2
        {2, 0, 0, 0, 2}, // fixed glazing has no sash: the frame -1
        {0, 1, 0, 1, 3}, // a sash: its frame
        {3, 5, 7, 5, 7}, // numbers already given stay
        {0, -1, 0, -1, 0}, // glazing-bar groups only in the graphic editor
        {3, 0, 0, 0, 0}, // past the last index
    };
    arrayofmatlist list;
    for (const Case &c : cases) {
        matlist row;
        row.nop = c.nop;
        row.nos = c.nos;
        row.nor = c.nor;
        list.push_back(row);
    }
    // The last index leaves out the final row on purpose. It has the same input as the first one
    // and must stay at zeros.
    dm->RecalRSPK(list, int(list.size()) - 2);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].nos, cases[i].wantNos) << "row " << i;
        EXPECT_EQ(list[i].nor, cases[i].wantNor) << "row " << i;
    }

    // Without a current model nothing changes.
    TDM::Hooks().CurrentLineModel = nullptr;
    arrayofmatlist alone(1);
    alone[0].nop = 3;
    dm->RecalRSPK(alone, 0);
    EXPECT_EQ(alone[0].nos, 0);
    EXPECT_EQ(alone[0].nor, 0);
}
