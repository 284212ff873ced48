// Row prices by category, the grouping of equal rows, and the element codes
// and piece numbers of a row's lists.

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/datamodule/spisok_store.h"
#include "foundation/xml/xml_item.h"

#include <gtest/gtest.h>

namespace {

// Checks how a list price becomes a selling price and a purchase cost, how equal material rows are
// merged, and how a row's lists turn into direction codes and piece numbers. The price tests fill
// the group tables in the state that Calc() returns and keep the remaining tables in Settings;
// TransPrices combines both and rewrites the caller's two prices in place. The grouping test works
// on a local array of rows. The list test fills the registry, cell counts and cache of the shared
// state itself, and clears them before and after.
class PricesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CalcState &state = Calc();
        // Each group gets its own percentages, so a mix-up of groups shows in the result: group 9
        // has discount 9 and margin 90, turning 100 into cost 91 and price 190.
        for (int group = 1; group <= CalcState::PriceGroups; ++group) {
            state.GroupPurchaseDiscounts[group] = group;
            state.GroupMargins[group] = 10 * group;
        }
        Settings.ModelMargins[3] = 2;
        Settings.ModelTip = 3;
        Settings.ConstrTypePriceCoefs[5] = 1.5;
        Settings.F = 5;
    }
    void TearDown() override
    {
        // The group tables belong to the state shared between tests and would outlive this one.
        // Settings is a member, built anew for each test.
        Calc().GroupPurchaseDiscounts.Fill(0);
        Calc().GroupMargins.Fill(0);
    }
    PriceSettings Settings;
};

TEST_F(PricesTest, CategoriesSelectTheirGroupsDiscountAndMargin)
{
    // Codes 100 and 107 must give the same prices as 0 and 7. For code 0 the base is 100 x 2 x 1.5
    // = 300, then 10% margin gives 330 and 1% discount gives 297.
    struct Case {
        int redid;
        double Price;
        double InPrice;
    } cases[] = {
        {0, 300 * 1.1, 300 * 0.99}, // 100 x model margin 2 x type coefficient 1.5, group 1
        {100, 300 * 1.1, 300 * 0.99},
        {1, 130, 97},   // group 3
        {2, 120, 98},   // group 2
        {3, 100, 100},  // no group
        {6, 100, 100},
        {7, 120, 98},
        {107, 120, 98},
        {10, 190, 91},  // group 9
    };
    for (const Case &c : cases) {
        double price = 100;
        double inPrice = -1;
        Settings.TransPrices(price, inPrice, c.redid, QStringLiteral("Obj"));
        EXPECT_DOUBLE_EQ(price, c.Price) << c.redid;
        EXPECT_DOUBLE_EQ(inPrice, c.InPrice) << c.redid;
    }
}

// A purchase price the catalogue keeps stays the row's cost whatever its
// category's margin and purchase discount; none (-1) or 0 takes the list
// price less the discount.
TEST_F(PricesTest, AStoredPurchasePriceIsTheCost)
{
    const std::pair<double, double> cases[] = {{60, 60}, {-1, 97}, {0, 97}};
    for (const auto &[stored, cost] : cases) {
        double price = 100;
        double inPrice = stored;
        Settings.TransPrices(price, inPrice, 1, QStringLiteral("Obj"));
        EXPECT_DOUBLE_EQ(price, 130) << stored;
        EXPECT_DOUBLE_EQ(inPrice, cost) << stored;
    }
}

TEST_F(PricesTest, ValuesOutsideThePriceTablesAreRefusedNamingTheObject)
{
    // Categories 11, 99 and -1 fail with valid settings. The rows with category 0 put ModelTip or
    // F out of range, since that category reads the model margin and the type coefficient.
    struct Case {
        int redid;
        int ModelTip;
        int F;
    } cases[] = {{11, 3, 5}, {99, 3, 5}, {-1, 3, 5}, {0, 11, 5}, {0, -1, 5}, {0, 3, 101}, {200, 3, -1}};
    for (const Case &c : cases) {
        Settings.ModelTip = c.ModelTip;
        Settings.F = c.F;
        double price = 100;
        double inPrice = 0;
        try {
            Settings.TransPrices(price, inPrice, c.redid, QStringLiteral("Handle"));
            ADD_FAILURE() << c.redid << " " << c.ModelTip << " " << c.F;
        } catch (const ERangeError &e) {
            EXPECT_TRUE(e.Arguments().contains(QStringLiteral("Handle")));
        }
        // A refused call must leave the caller's price as it was, so the range checks have to come
        // before the price is written.
        EXPECT_EQ(price, 100);
    }
}

matlist Row(const char *Prof, int Qty, const char *Pid, double Znach = 1)
{
    matlist row;
    row.prof = QString::fromLatin1(Prof);
    row.qty = Qty;
    row.znach = Znach;
    row.pid = QString::fromLatin1(Pid);
    return row;
}

TEST(GroupSpisokTest, EqualRowsGoToTheFirst)
{
    // Rows 0, 2 and 4 are equal, so row 0 collects 2 + 3 + 5 = 10. Row 1 differs only by letter
    // case and row 3 only by znach, and both keep their quantities.
    arrayofmatlist rows{Row("A", 2, ""), Row("a", 4, "E9"), Row("A", 3, "E1"), Row("A", 1, "E2", 2),
                        Row("A", 5, "E3")};
    int last = int(rows.size()) - 1;
    TDMr::GroupSpisok(last, rows);
    // last is the index of the last row, not a count. Merged rows stay in the array with quantity
    // 0, so it does not shrink.
    EXPECT_EQ(last, 4);
    const int qty[] = {10, 4, 0, 1, 0};
    for (int r = 0; r <= last; ++r)
        EXPECT_EQ(rows[size_t(r)].qty, qty[r]) << r;
    // The lists are joined even onto an empty one.
    EXPECT_EQ(rows[0].pid, QStringLiteral(", E1, E3"));
}

TEST(RowListsTest, DirectionCodesAndPieceNumbersAreLookedUpAndCached)
{
    CalcState &state = Calc();
    // An answer cached earlier for the same list text would be returned in place of a fresh
    // lookup.
    state.CalcCacheXML.Clear();
    state.CellCounts.Clear();
    state.CalcElements = ElementRegistry();
    // Names and Directions run in parallel by index: E1 has code 2, E2 an empty one and E3 code
    // 13.
    state.CalcElements.Names = QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
    state.CalcElements.Directions = QStringList{QStringLiteral("2"), QString(), QStringLiteral("13")};
    state.SetCountItem(QStringLiteral("R"), 1, 1);
    state.SetCountItem(QStringLiteral("R"), 12, 2);

    EXPECT_EQ(TDMr::GetPTypes(QString()), QString());
    // E2 with its empty code and the unknown X are left out without a gap in the separators.
    EXPECT_EQ(TDMr::GetPTypes(QStringLiteral("E1, E2, X, E3")), QStringLiteral("2, 13"));
    EXPECT_EQ(TDMr::GetNumConstrs(QStringLiteral("(R1), (R12), (S4)")), QStringLiteral("1, 2"));
    // Later changes of the registry and the cells are not seen for the same lists.
    state.CalcElements.Directions[0] = QStringLiteral("4");
    state.SetCountItem(QStringLiteral("R"), 1, 3);
    EXPECT_EQ(TDMr::GetPTypes(QStringLiteral("E1, E2, X, E3")), QStringLiteral("2, 13"));
    EXPECT_EQ(TDMr::GetNumConstrs(QStringLiteral("(R1), (R12), (S4)")), QStringLiteral("1, 2"));
    // The list "E1" was not asked for before, so it is looked up afresh and sees the changed code.
    EXPECT_EQ(TDMr::GetPTypes(QStringLiteral("E1")), QStringLiteral("4"));

    state.CalcCacheXML.Clear();
    state.CellCounts.Clear();
    state.CalcElements = ElementRegistry();
}

} // namespace
