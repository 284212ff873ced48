// Constructions in stock that fit a construction of the product.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/stored/stock_search.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace {

// Runs the search for stock constructions over a small stock list and judges it by the warnings it
// raises. The fixture binds its own data set as OstConstructions, describes construction 2 in the
// shared state and switches the search on. Each test adds rows through AddRow and calls
// SearchStockConstructions, whose messages reach Warnings through the AddCalcWarning hook.
class StockSearchTest : public ::testing::Test {
protected:
    StockSearchTest()
    {
        // The stored stock list: a row names the systems it fits by their IDs.
        Stock.FieldDefs() = Fixture.Set(QStringLiteral("OstConstructions")).FieldDefs();
        Stock.CreateDataSet();
        Fixture.Environment().BindDataSet(QStringLiteral("OstConstructions"), &Stock);
        State.BindEnvironment(&Fixture.Environment());
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        ConstrRecord &construction = State.ConstrTable[2];
        construction.W = 1200;
        construction.H = 1400;
        construction.GlazingOpenings = 2;
        construction.Sashes = 1;
        Fixture.Settings().Set(QStringLiteral("Flag"), 66, true);
    }
    ~StockSearchTest() override
    {
        // The shared state outlives the fixture: the hook holds this and the environment is a
        // member, so both must be detached before the members are destroyed.
        State.ConstrTable[2] = ConstrRecord();
        State.Hooks.AddCalcWarning = nullptr;
        State.BindEnvironment(nullptr);
    }

    // A stock row that fits construction 2 of the window drawn from "M1" in
    // the fixture's systems (profile system 1, fittings 1), with the fields
    // given changed.
    void AddRow(int ID, const QVariantMap &Changed)
    {
        QVariantMap fields = {{"ID", ID},           {"Q", 1},       {"W", 1200},       {"H", 1400},
                              {"QP", 2},            {"QPO", 1},     {"MODELNAME", "M1"}, {"PID", 1},
                              {"FID", 1}};
        // Inserting a map overwrites keys that are already present, so the values in Changed win
        // over the defaults above.
        fields.insert(Changed);
        AppendRecord(Stock, [&] {
            for (auto it = fields.begin(); it != fields.end(); ++it)
                Stock.FieldByName(it.key())->SetValue(it.value());
        });
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    DataSet Stock;
    QStringList Warnings;
};

TEST_F(StockSearchTest, RowsFitByTheTable)
{
    const QVariant empty;
    // Row 2 shows that an empty field sets no condition. Rows 3 and 4 reach the limits in both
    // directions: widths 1300 and 1100 against 1200, heights 1200 and 1600 against 1400.
    const std::pair<int, QVariantMap> fitting[] = {
        {1, {}},
        {2, {{"PID", empty}, {"FID", empty}, {"MODELNAME", empty}, {"QP", empty}, {"QPO", empty}}},
        {3, {{"W", 1300}, {"H", 1200}}}, // the deltas 100 and 200 reached
        {4, {{"W", 1100}, {"H", 1600}, {"Q", 5}}},
    };
    // Each row breaks a single condition, so a condition that is dropped shows as an extra
    // warning. Width 1301 is 101 off and height 1199 is 201 off, each one past its limit.
    const std::pair<int, QVariantMap> others[] = {
        {11, {{"Q", 0}}},
        {12, {{"PID", 2}}},
        {13, {{"FID", 2}}},
        {14, {{"MODELNAME", "M2"}}},
        {15, {{"W", 1301}}},
        {16, {{"H", 1199}}},
        {17, {{"QP", 1}}},
        {18, {{"QPO", 0}}},
    };
    for (const auto &[id, changed] : fitting)
        AddRow(id, changed);
    for (const auto &[id, changed] : others)
        AddRow(id, changed);
    // The search has to return the cursor to the row it found it on; row 3 differs from both ends
    // of the list.
    Stock.SetRecNo(3);

    SearchStockConstructions(2, QStringLiteral("M1"));

    QStringList expected;
    for (const int id : {1, 2, 3, 4})
        expected << QStringLiteral("На складе есть подходящая конструкция: ID ") + QString::number(id);
    // Comparing the whole list checks the order of the warnings and also that no row from 11 to 18
    // was reported.
    EXPECT_EQ(Warnings, expected);
    EXPECT_EQ(Stock.RecNo(), 3);
}

TEST_F(StockSearchTest, NothingIsSearchedWhileTheSearchIsOff)
{
    Fixture.Settings().Set(QStringLiteral("Flag"), 66, false);
    // This row fits, as the test above shows, so only the flag can keep the list of warnings
    // empty.
    AddRow(1, {});
    SearchStockConstructions(2, QStringLiteral("M1"));
    EXPECT_TRUE(Warnings.isEmpty());
}

} // namespace
