// The product's global variables found through their name index: first of
// equal names, with and without case, and an index that follows lists
// emptied, replaced or belonging to another state.

#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises case-folded and exact name lookup over the parallel lists GlobalVarNames and
// GlobalVarValues of a CalcState. The tests share a fixture state with four variables, two of them
// equal but for case, and query it through FindGlobal, FindGlobalExact and GlobalValueSlot. The
// last test changes the lists between lookups, so an answer has to come from the lists as they
// stand, not from an earlier lookup.
class GlobalVariablesTest : public ::testing::Test {
protected:
    GlobalVariablesTest()
    {
        for (const char *name : {"Gl", "ШИРИНА1", "GL", "gp3"})
            AppendGlobal(*State, QString::fromUtf8(name), QString::fromUtf8(name) + QStringLiteral("=v"));
    }

    std::unique_ptr<CalcState> State = std::make_unique<CalcState>();
};

TEST_F(GlobalVariablesTest, FindsTheFirstOfEqualNamesWithOrWithoutCase)
{
    // Positions follow the fixture's list: Gl 0, ШИРИНА1 1, GL 2, gp3 3. "GL" gives 0 when case is
    // ignored, because Gl stands first, but 2 when it counts; "GP" is only a beginning of gp3 and
    // gives -1.
    const struct {
        const char *Name;
        int Folded;
        int Exact;
    } cases[] = {{"gl", 0, -1}, {"GL", 0, 2}, {"Gl", 0, 0}, {"ширина1", 1, -1}, {"GP3", 3, -1}, {"GP", -1, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(FindGlobal(*State, QString::fromUtf8(c.Name)), c.Folded) << c.Name;
        EXPECT_EQ(FindGlobalExact(*State, QString::fromUtf8(c.Name)), c.Exact) << c.Name;
    }
}

TEST_F(GlobalVariablesTest, SlotTakesTheFoundValueOrAddsOneAfterTheOthers)
{
    // "gL" folds to Gl at 0, so that value is overwritten and the default "0" goes unused.
    GlobalValueSlot(*State, QStringLiteral("gL"), QStringLiteral("0")) = QStringLiteral("7");
    GlobalValueSlot(*State, QStringLiteral("New"), QStringLiteral("0"));
    EXPECT_EQ(State->GlobalVarValues,
              (QStringList{QStringLiteral("7"), QStringLiteral("ШИРИНА1=v"), QStringLiteral("GL=v"),
                           QStringLiteral("gp3=v"), QStringLiteral("0")}));
    EXPECT_EQ(FindGlobal(*State, QStringLiteral("NEW")), 4);
}

TEST_F(GlobalVariablesTest, FollowsListsEmptiedReplacedOrOfAnotherState)
{
    ASSERT_EQ(FindGlobal(*State, QStringLiteral("gp3")), 3);
    State->ResetAt(CalcResetPoint::GlobalVariables);
    EXPECT_EQ(FindGlobal(*State, QStringLiteral("gp3")), -1);

    AppendGlobal(*State, QStringLiteral("A"), QStringLiteral("1"));
    State->GlobalVarNames = QStringList{QStringLiteral("B"), QStringLiteral("C")};
    State->GlobalVarValues = QStringList{QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_EQ(FindGlobal(*State, QStringLiteral("A")), -1);
    EXPECT_EQ(FindGlobal(*State, QStringLiteral("c")), 1);

    // B exists only in the first state, so a lookup that mixed the two states would find it here.
    CalcState other;
    AppendGlobal(other, QStringLiteral("C"), QStringLiteral("4"));
    EXPECT_EQ(FindGlobal(other, QStringLiteral("B")), -1);
    EXPECT_EQ(FindGlobal(*State, QStringLiteral("B")), 0);
}

} // namespace
