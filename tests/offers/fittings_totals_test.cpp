/*
 * Checks how AddFittingsToTotals sums fittings lines, or the main material list in their place,
 * into a totals list, and how GetCalculationOfConstr either sorts the combined list or has the
 * position calculated again. The totals tests work on hand-built lists and a fake catalogue and
 * compare plain triples of ID, article and amount. The combined list, its switch and the hooks are
 * global, so the second group of tests goes through a fixture that sets them up and puts them
 * back.
 */
#include "offers/combined_calculation.h"
#include "offers/fittings_totals.h"

#include "calc/state/calc_state.h"
#include "calc/state/combined_list.h"
#include "calc/stored/recalc_session.h"
#include "offers/view_offers_hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A catalogue whose goods cost ten times their ID.
class TestCatalogue : public FittingsCatalogue {
public:
    bool StoreGoods(arrayofmatlist &List, int Index, int ID) override
    {
        // An ID of 0 or below is refused before the row is touched, so whatever the caller put
        // there stays.
        if (ID <= 0)
            return false;
        matlist &row = List[std::size_t(Index)];
        row.id = ID;
        row.prof = QStringLiteral("goods %1").arg(ID);
        row.prize = 10.0 * ID;
        // Deliberately not zero: the first test expects 0 in the totals row, which shows that this
        // value does not survive into the totals.
        row.recyclers = 5;
        return true;
    }
    bool HasDataTypes() override { return DataTypes; }

    bool DataTypes = false;
};

matlist Row(int ID, const char *Article, int Qty, double Znach, double MatType)
{
    matlist row;
    row.id = ID;
    row.prof = QString::fromUtf8(Article);
    row.qty = Qty;
    row.znach = Znach;
    row.mat_type = MatType;
    return row;
}

MaterialList List(const std::vector<matlist> &Rows)
{
    MaterialList list;
    list.Rows = Rows;
    // Last is the index of the last used row, so an empty list gets -1 and a loop up to Last does
    // not run.
    list.Last = int(Rows.size()) - 1;
    return list;
}

struct Total {
    int ID;
    QString Article;
    double Amount;

    // Amounts are compared exactly, which holds because the sums in these tests are whole numbers.
    bool operator==(const Total &) const = default;
};

std::vector<Total> Totals(const MaterialList &List)
{
    std::vector<Total> result;
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows[std::size_t(i)];
        // Amounts in a totals row are already divided, so its divisor has to be 1; a mismatch is
        // reported without stopping the collection.
        EXPECT_EQ(row.mat_type, 1.0) << i;
        result.push_back({row.id, row.prof, row.znach});
    }
    return result;
}

// GoogleTest finds this overload through the argument's namespace and prints readable values when
// a comparison fails.
void PrintTo(const Total &Value, std::ostream *Out)
{
    *Out << Value.ID << " " << Value.Article.toStdString() << " " << Value.Amount;
}

} // namespace

TEST(FittingsTotals, OneEntryAnArticleSummedAsLengthTimesPieces)
{
    TestCatalogue catalogue;
    MaterialList totals;
    // Row 99 must not turn up in the totals: as soon as there are fittings lines, the main list is
    // left out.
    const MaterialList main = List({Row(99, "profile", 1, 1000, 1000)});
    // Goods 5 gets 2 * 3 = 6 here and 1.5 * 2 = 3 from the second call, 9 together in one row.
    // Goods 6 has no pieces and so gets no row, while the line with ID 0 is kept under its own
    // article.
    AddFittingsToTotals(totals, {{5, QStringLiteral("goods 5"), 2, 3}, {6, QStringLiteral("goods 6"), 1, 0}}, main,
                        catalogue);
    AddFittingsToTotals(totals, {{5, QStringLiteral("goods 5"), 1.5, 2}, {0, QStringLiteral("free"), 4, 1}}, main,
                        catalogue);
    EXPECT_EQ(Totals(totals), (std::vector<Total>{{5, QStringLiteral("goods 5"), 9}, {0, QStringLiteral("free"), 4}}));
    const matlist &first = totals.Rows[0];
    EXPECT_EQ(first.qty, 1);
    // The catalogue's price for one unit, 10 * 5, not multiplied by the amount of 9.
    EXPECT_EQ(first.prize, 50);
    EXPECT_EQ(first.recyclers, 0);
    // The row array is longer than its used part, so readers must stop at Last and not at the
    // array's size.
    EXPECT_GT(int(totals.Rows.size()), totals.Last + 1);
}

TEST(FittingsTotals, MainListOnlyWithoutFittingsAndDataTypes)
{
    // The bars give 2 * 1500 / 1000 + 1 * 1000 / 1000 = 4 and the screws 4 * 1 / 1 = 4. The row
    // without pieces and the one with a divisor of 0 must drop out, and the bars stand first here
    // to show that the result is ordered by ID.
    const MaterialList main = List({Row(30, "bar", 2, 1500, 1000), Row(10, "screw", 4, 1, 1), Row(20, "none", 0, 5, 1),
                                    Row(15, "odd", 1, 5, 0), Row(30, "bar", 1, 1000, 1000)});
    // In the last case a line without pieces adds nothing itself, yet its presence is enough to
    // keep the main list out.
    const struct {
        const char *What;
        QList<FittingLine> Lines;
        bool DataTypes;
        std::vector<Total> Result;
    } cases[] = {
        {"the main list, profiles by length / 1000, by goods ID", {}, false,
         {{10, QStringLiteral("screw"), 4}, {30, QStringLiteral("bar"), 4}}},
        {"objects of a data type", {}, true, {}},
        {"a fittings line without pieces", {{5, QStringLiteral("goods 5"), 2, 0}}, false, {}},
    };
    for (const auto &c : cases) {
        TestCatalogue catalogue;
        catalogue.DataTypes = c.DataTypes;
        MaterialList totals;
        AddFittingsToTotals(totals, c.Lines, main, catalogue);
        EXPECT_EQ(Totals(totals), c.Result) << c.What;
    }
}

namespace {

class CombinedCalculationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OffersHooks() = {};
        OffersHooks().ResetReportCalculation = [this] { ++resets; };
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            // Notes the flag as it stands during the call, since it is clear again by the time the
            // test can look.
            loads.push_back(Recalc().SilentRecalc);
            matlist row;
            row.id = 1;
            AppendToCombinedList(List({row}));
        };
        // Two rows share ID 3, so the sorting test also shows that equal IDs keep their order, b
        // before c.
        CombinedList() = List({Row(7, "a", 1, 1, 1), Row(3, "b", 1, 1, 1), Row(3, "c", 1, 1, 1), Row(5, "d", 1, 1, 1)});
    }
    void TearDown() override
    {
        // The hooks capture the fixture and must be gone before it is destroyed.
        OffersHooks() = {};
        CombinedDocSwitch() = false;
        CombinedList() = {};
    }

    std::vector<QString> Articles() const
    {
        std::vector<QString> result;
        for (int i = 0; i <= CombinedList().Last; ++i)
            result.push_back(CombinedList().Rows[std::size_t(i)].prof);
        return result;
    }

    int resets = 0;
    std::vector<bool> loads;
};

} // namespace

TEST_F(CombinedCalculationTest, WithTheSwitchClearTheListIsOrderedByGoodsId)
{
    GetCalculationOfConstr();
    EXPECT_EQ(Articles(), (std::vector<QString>{"b", "c", "d", "a"}));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(loads.empty());
}

TEST_F(CombinedCalculationTest, WithTheSwitchSetThePositionIsRecalculatedSilently)
{
    CombinedDocSwitch() = true;
    GetCalculationOfConstr();
    EXPECT_EQ(loads, std::vector<bool>{true});
    EXPECT_FALSE(Recalc().SilentRecalc);
    // The four rows end at index 3 and the load hook appends one more; the list is not emptied on
    // this path.
    EXPECT_EQ(CombinedList().Last, 4);
    EXPECT_EQ(resets, 0);
}
