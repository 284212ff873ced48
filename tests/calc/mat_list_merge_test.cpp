// The merge of the stage lists into the position list and the product's
// list, the compaction of the sash list, and the sizing of the element
// registry's arrays.

#include "calc/state/calc_state.h"
#include "calc/matlist/mat_list_merge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

matlist Row(const char *Prof, int Qty, double Znach, double MatType = 1)
{
    matlist row;
    row.prof = QString::fromUtf8(Prof);
    row.qty = Qty;
    row.znach = Znach;
    row.mat_type = MatType;
    return row;
}

void Put(MaterialList &List, std::initializer_list<matlist> Rows)
{
    for (const matlist &row : Rows) {
        ++List.Last;
        GrowForIndex(List.Rows, List.Last);
        List.Rows[size_t(List.Last)] = row;
    }
}

// "prof qty x znach" of each row, sorted, since the passes move rows.
QStringList Contents(const MaterialList &List)
{
    QStringList rows;
    for (int r = 0; r <= List.Last; ++r) {
        const matlist &row = List.Rows[size_t(r)];
        rows << QStringLiteral("%1 %2x%3").arg(row.prof).arg(row.qty).arg(row.znach);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calc().Reset();
        Calc().ProductQty = 1;
    }
    void TearDown() override { Calc().Reset(); }
};

TEST_F(MergeTest, EmptyStageListsGiveEmptyLists)
{
    MergeMatLists();
    EXPECT_EQ(Calc().KomPredList.Last, -1);
    EXPECT_EQ(Calc().CalcSpisok.Last, -1);
}

TEST_F(MergeTest, PieceRowsCombinePerProductCopyAndNetToNothing)
{
    CalcState &state = Calc();
    state.ProductQty = 2;
    matlist minus = Row("Gasket", 1, -4);
    minus.nok = 7;
    Put(state.ProductList, {Row("Handle", 2, 3), Row("Handle", 2, 1), Row("Gasket", 1, 4), minus});
    // Lengths keep their rows in the product's list.
    Put(state.GlassList, {Row("Bar", 1, 500, 1000), Row("Bar", 1, 700, 1000)});
    MergeMatLists();
    // (6 + 2) / 2 per copy; +4 and -4 of different items cancel and go.
    EXPECT_EQ(Contents(state.CalcSpisok), (QStringList{QStringLiteral("Bar 1x500"), QStringLiteral("Bar 1x700"),
                                                       QStringLiteral("Handle 2x4")}));
    // The position list holds one row per material with the whole amount;
    // the gasket's rows sum to 0 and stay.
    EXPECT_EQ(Contents(state.KomPredList), (QStringList{QStringLiteral("Bar 1x1200"), QStringLiteral("Gasket 1x0"),
                                                        QStringLiteral("Handle 1x8")}));
    // The stage lists are read, not changed.
    EXPECT_EQ(state.ProductList.Last, 3);
    EXPECT_EQ(state.ProductList.Rows[0].znach, 3);
}

TEST_F(MergeTest, ARowCombinedFromTheLastPlaceFollowsItsMove)
{
    CalcState &state = Calc();
    // The last row is a piece row that takes the length row in front of it:
    // the removal moves it into the freed place, and it is counted once.
    Put(state.ProductList, {Row("Seal", 1, 5, 1000), Row("Seal", 1, -2)});
    MergeMatLists();
    EXPECT_EQ(Contents(state.CalcSpisok), QStringList{QStringLiteral("Seal 1x3")});
}

TEST_F(MergeTest, CombinedRowsKeepThePlaceAndNumbersOfTheFirstAmongOtherMaterials)
{
    CalcState &state = Calc();
    const auto numbered = [](const char *Prof, double Znach, int Frame, double MatType = 1) {
        matlist row = Row(Prof, 1, Znach, MatType);
        row.nor = Frame;
        return row;
    };
    // Every removal moves the last row, of another material, into the freed place.
    Put(state.ProductList, {numbered("Seal", 2, 1, 1000), numbered("Bead", 1, 2), numbered("Seal", 3, 3, 1000),
                            numbered("Frame", 1, 4), numbered("Bead", 4, 5), numbered("Seal", -1, 6, 1000),
                            numbered("Frame", 2, 7)});
    MergeMatLists();
    QStringList positions;
    for (int r = 0; r <= state.KomPredList.Last; ++r) {
        const matlist &row = state.KomPredList.Rows[size_t(r)];
        positions << QStringLiteral("%1 %2 R%3").arg(row.prof).arg(row.znach).arg(row.nor);
    }
    EXPECT_EQ(positions, (QStringList{QStringLiteral("Seal 4 R1"), QStringLiteral("Bead 5 R2"),
                                      QStringLiteral("Frame 3 R7")}));
}

TEST_F(MergeTest, APieceRowTurnedNegativeTakesTheRowsOfItsMaterialThatFollow)
{
    CalcState &state = Calc();
    const auto framed = [](double Znach, int Frame) {
        matlist row = Row("Seal", 1, Znach);
        row.nor = Frame;
        return row;
    };
    // +1 takes -3 and is negative; then it takes the +1 moved into the freed place.
    Put(state.ProductList, {framed(1, 1), framed(-3, 2), framed(1, 3), Row("Bead", 1, 2)});
    MergeMatLists();
    EXPECT_EQ(Contents(state.CalcSpisok), (QStringList{QStringLiteral("Bead 1x2"), QStringLiteral("Seal 1x-1")}));
}

TEST_F(MergeTest, TheSashListNetsNegativeRowsAgainstEverySash)
{
    struct Case {
        const char *Label;
        std::vector<int> Sashes;
        std::vector<double> Amounts;
        QStringList Expected;
    } cases[] = {
        {"netted to nothing, the negative row last", {1, 2, 3}, {1, 1, -2}, {}},
        {"a surplus stays", {1, 2, 3}, {1, 1, -1}, {QStringLiteral("Hinge 1x1")}},
        {"the negative row first keeps absorbing", {3, 1, 2}, {-1, 1, 1}, {QStringLiteral("Hinge 1x1")}},
        {"equal numbers combine per copy", {1, 1}, {2, 3}, {QStringLiteral("Hinge 1x5")}},
    };
    for (const Case &c : cases) {
        Calc().Reset();
        MaterialList &sashes = Calc().SashList;
        for (size_t i = 0; i < c.Sashes.size(); ++i) {
            matlist row = Row("Hinge", 1, c.Amounts[i]);
            row.nos = c.Sashes[i];
            Put(sashes, {row});
        }
        MergeMatLists();
        EXPECT_EQ(Contents(sashes), c.Expected) << c.Label;
    }
}

TEST_F(MergeTest, ElementArraysGrowWithTheNames)
{
    struct Case {
        int Names;
        size_t Length;
        size_t Expected;
    } cases[] = {{0, 0, 100}, {90, 100, 100}, {91, 100, 191}};
    for (const Case &c : cases) {
        ElementRegistry &elements = Calc().CalcElements;
        elements = ElementRegistry();
        for (int i = 0; i < c.Names; ++i)
            elements.Names << QString::number(i);
        elements.GPT.resize(c.Length);
        ResizeSpecArrays();
        EXPECT_EQ(elements.GPT.size(), c.Expected) << c.Names;
        EXPECT_EQ(elements.Box2.size(), c.Length == c.Expected ? 0 : c.Expected) << c.Names;
    }
    Calc().CalcElements = ElementRegistry();
}

} // namespace
