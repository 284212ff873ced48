/*
 * Checks the commands that equalize, split and clear glazing bars in a classic model, from the box
 * geometry up to the panel actions. The geometry tests call the free functions directly; the
 * others mark regions, run an action by name and compare the raw text of whatever it raised. The
 * calculation refuses classic models, so getting that refusal shows that every earlier check let
 * the command through. The last fixture adds a table of design lines for the cancel command.
 */
#include "classic_regions_support.h"
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/classic/normalize.h"
#include "pricing/classic/rasb.h"

#include <optional>

namespace {

const QString Refusal = QStringLiteral("32 сборка рассчитывает только конструкции в НГР!");
// Kept with its braces because Raised returns the raw message; texts shown in a dialog are
// compared after TranslateText instead.
const QString NotPossible = QStringLiteral("{Невозможно произвести операцию}!");

// The raw message of what Action raised; nothing when it raised nothing.
template <typename F>
std::optional<QString> Raised(F &&Action)
{
    // Only Exception and its descendants are turned into text; anything else passes through and
    // fails the test.
    try {
        Action();
    } catch (const Exception &error) {
        return error.RawMessage();
    }
    return std::nullopt;
}

TEST(RegionBoxOf, TakesTheNextVertexWhereTheSecondRepeatsTheFirst)
{
    // The second vertex repeats the first one's X, the third its Y.
    const RegionVertices vertices{{30, 40, 90, 0}, {30, 10, 90, 0}, {5, 10, 90, 0}, {5, 40, 90, 0}};
    // The first vertex gives 30 and 40, the second gives the other Y, 10. Its X is 30 again, so
    // the other X, 5, first appears in the third. The box lists the smaller X and Y before the
    // larger.
    EXPECT_EQ(RegionBoxOf(1, vertices), (RegionBox{5, 10, 30, 40}));
    // Both vertices are the same point and there is no further one to take, so no box can be
    // formed.
    EXPECT_THROW(RegionBoxOf(1, {{1, 1, 90, 0}, {1, 1, 90, 0}}), ERangeError);
}

TEST(ArrangeRegionBoxes, TellsARowFromAColumn)
{
    // Row and Column are compared only where Refused is false.
    struct Case {
        const char *Name;
        std::vector<RegionBox> Boxes;
        double Allowed;
        bool Row;
        bool Column;
        bool Refused;
    };
    // Allowed limits the difference in size, not the gap between neighbours: with Allowed at 1,
    // ends 0.01 apart still form a column while 0.02 is refused. Widths of 10 and 15 differ by
    // exactly 5 and pass a limit of 5; 10 and 15.5 do not. A single box counts as a row, and the
    // order of the boxes does not matter.
    const Case cases[] = {
        {"one box", {{0, 0, 10, 10}}, 0, true, false, false},
        {"row of three", {{0, 0, 10, 20}, {10, 0, 20, 20}, {20, 0, 30, 20}}, 0, true, false, false},
        {"row out of order", {{20, 0, 30, 20}, {0, 0, 10, 20}, {10, 0, 20, 20}}, 0, true, false, false},
        {"column", {{0, 0, 10, 20}, {0, 20, 10, 40}}, 0, false, true, false},
        {"ends 0.01 apart", {{0, 0, 10, 20}, {0, 20.01, 10, 40}}, 1, false, true, false},
        {"ends 0.02 apart", {{0, 0, 10, 20}, {0, 20.02, 10, 40}}, 1, false, false, true},
        {"row with a gap", {{0, 0, 10, 20}, {10, 0, 20, 20}, {30, 0, 40, 20}}, 0, false, false, true},
        {"row and column mixed", {{0, 0, 10, 20}, {10, 0, 20, 20}, {0, 20, 10, 40}}, 0, false, false, true},
        {"block of four", {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}, {10, 10, 20, 20}}, 0, false, false,
         true},
        {"widths within the limit", {{0, 0, 10, 20}, {10, 0, 25, 20}}, 5, true, false, false},
        {"widths beyond the limit", {{0, 0, 10, 20}, {10, 0, 25.5, 20}}, 5, false, false, true},
        {"heights beyond the limit", {{0, 0, 10, 20}, {0, 20, 10, 30}}, 5, false, false, true},
        {"nothing marked", {}, 0, false, false, true},
    };
    for (const Case &c : cases) {
        // Stays empty when the call throws, so it is read only after the error has been ruled out.
        std::optional<RegionArrangement> arrangement;
        const std::optional<QString> error = Raised([&] { arrangement = ArrangeRegionBoxes(c.Boxes, c.Allowed); });
        if (c.Refused) {
            EXPECT_EQ(error, NotPossible) << c.Name;
            continue;
        }
        ASSERT_FALSE(error) << c.Name << ": " << error->toStdString();
        EXPECT_EQ(arrangement->Row, c.Row) << c.Name;
        EXPECT_EQ(arrangement->Column, c.Column) << c.Name;
    }
}

// The real panel over a classic model of regions 1 and 2 side by side and 3
// under 1; the factor 100 real units a model unit.
class ClassicCommandsTest : public PanelTest {
protected:
    TLineModel &Model = Calc().LineModel;
    CalcState &State = Calc();
    QStringList Shown;
    MessageDialogHandler Previous;
    // Read each time a message appears, so a test can change it after SetUp.
    int Answer = mrYes;

    void SetUp() override
    {
        Designer.Tip = 0;
        Model.SetDrawScale(100);
        SetRectRegion(Model, 1, 0, 0, 50, 50);
        SetRectRegion(Model, 2, 50, 0, 100, 50);
        SetRectRegion(Model, 3, 0, 50, 50, 100);
        Previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Shown << Text;
            return Answer;
        });
    }
    void TearDown() override { SetMessageDialogHandler(Previous); }

    // Adds to the marks already set; it does not clear earlier ones.
    void Mark(std::initializer_list<int> Regions)
    {
        for (int region : Regions)
            Panel.RegionSelected[region] = 1;
    }
    QList<int> Marked() const { return MarkedRegions(Panel.RegionSelected, Model.CConturS()); }
    std::optional<QString> Run(const char *ActionName)
    {
        return Raised([&] { Panel.Action(QString::fromLatin1(ActionName)).Execute(); });
    }
};

TEST_F(ClassicCommandsTest, AColumnPassesTheCheckAndTheCalculationRefusesTheClassicModel)
{
    Mark({1, 3});
    // Both flags start out wrong for a column, so the check has to write each of them.
    bool row = true;
    bool column = false;
    Panel.CheckSTVForNormalize(10000, row, column);
    EXPECT_FALSE(row);
    EXPECT_TRUE(column);

    const RegionVertices before = Model.Regions(1);
    for (const char *action : {"Normalize", "Rasb"}) {
        // Set again for each action, since the refused calculation must leave the results stale.
        // The same failure must also leave QuietCalc off, the marks in place and no lines counted.
        State.CalcValid = true;
        EXPECT_EQ(Run(action), Refusal) << action;
        EXPECT_FALSE(State.QuietCalc) << action;
        EXPECT_FALSE(State.CalcValid) << action;
        EXPECT_EQ(Marked(), (QList<int>{1, 3})) << action;
        EXPECT_EQ(Model.Regions(1).size(), before.size()) << action;
        EXPECT_EQ(Model.LinedCount(), 0) << action;
    }
    EXPECT_TRUE(Shown.isEmpty());
}

// With one region Normalize ends with a message and raises nothing, while Rasb goes through its
// dialog and on to the calculation. ShowRasbIn appears once, so Normalize never opened that
// dialog.
TEST_F(ClassicCommandsTest, OneRegionIsARowForTheSplitButTooFewToEqualize)
{
    Mark({2});
    EXPECT_EQ(Run("Normalize"), std::nullopt);
    EXPECT_EQ(Shown, QStringList{TranslateText(QStringLiteral("{Не выбраны створки}!"))});
    EXPECT_EQ(Run("Rasb"), Refusal);
    EXPECT_EQ(Designer.Calls, QStringList{QStringLiteral("ShowRasbIn")});
    EXPECT_EQ(Marked(), QList<int>{2});
}

TEST_F(ClassicCommandsTest, WidthsMoreThan10000RealUnitsApartSplitButDoNotEqualize)
{
    // 50 and 150.01 model units wide: 10001 real units apart.
    SetRectRegion(Model, 2, 50, 0, 200.01, 50);
    // These marks also serve the last run, after region 2 has been resized.
    Mark({1, 2});
    EXPECT_EQ(Run("Normalize"), NotPossible);
    EXPECT_EQ(Run("Rasb"), Refusal);
    // 5000 real units apart equalize.
    SetRectRegion(Model, 2, 50, 0, 150, 50);
    EXPECT_EQ(Run("Normalize"), Refusal);
}

TEST_F(ClassicCommandsTest, TheSplitStopsWithoutBarTypesOrWhenTheDialogIsCancelled)
{
    Mark({1});
    // The dialog opens, but its refusal ends the command quietly, before the calculation could
    // raise anything.
    Designer.RasbInOK = false;
    EXPECT_EQ(Run("Rasb"), std::nullopt);
    EXPECT_EQ(Designer.Calls, QStringList{QStringLiteral("ShowRasbIn")});

    Designer.Calls.clear();
    DataSet &bars = Fixture.Environment().t_inners();
    // Empties the table of bar types by deleting the first record until none is left.
    while (!bars.IsEmpty()) {
        bars.First();
        bars.Delete();
    }
    // Accepting the dialog again leaves the empty table as the only reason to stop. No designer
    // call is expected, so the bar types are checked before the dialog opens.
    Designer.RasbInOK = true;
    EXPECT_EQ(Run("Rasb"), std::nullopt);
    EXPECT_TRUE(Designer.Calls.isEmpty());
    EXPECT_EQ(Marked(), QList<int>{1});
}

TEST_F(ClassicCommandsTest, MoreThan100RegionsStopBeforeTheCalculation)
{
    // Region number 101 alone trips the limit, although just four regions have been set and only 1
    // and 3 are marked.
    SetRectRegion(Model, 101, 0, 100, 50, 150);
    Mark({1, 3});
    EXPECT_THROW(Panel.Action(QStringLiteral("Normalize")).Execute(), ERangeError);
    EXPECT_THROW(Panel.Action(QStringLiteral("Rasb")).Execute(), ERangeError);
    EXPECT_FALSE(State.QuietCalc);
    EXPECT_EQ(Marked(), (QList<int>{1, 3}));
}

// main_t1 of the classic model with rows of these AI values.
class GlazingBarCancelTest : public ClassicCommandsTest {
protected:
    // Owned by the fixture; the model is only given its address.
    DataSet Lines;

    void SetUp() override
    {
        ClassicCommandsTest::SetUp();
        for (const char *name : {"ID", "AI"})
            Lines.FieldDefs().Add(QString::fromLatin1(name), FieldType::Integer);
        Lines.CreateDataSet();
        // Negative rows stand side by side and at both ends, so a loop that skips a row after
        // deleting one would leave some behind.
        for (int ai : {-1, 0, -1, -5, 3, -1}) {
            Lines.Append();
            Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(Lines.RecordCount() + 1);
            Lines.FieldByName(QStringLiteral("AI"))->SetAsInteger(ai);
            Lines.Post();
        }
        Model.SetDesignLines(&Lines);
        Model.SetLinedCount(2);
        Model.SetRegionHasBars(1, true);
        Model.SetRegionHasBars(3, true);
    }
    void TearDown() override
    {
        // Detaches the table before the fixture destroys it, so the model keeps no pointer to it.
        Model.SetDesignLines(nullptr);
        ClassicCommandsTest::TearDown();
    }

    // Walks the table itself and leaves its cursor at the end.
    QList<int> RemainingAI()
    {
        QList<int> values;
        for (Lines.First(); !Lines.Eof(); Lines.Next())
            values << Lines.FieldByName(QStringLiteral("AI"))->AsInteger();
        return values;
    }
};

TEST_F(GlazingBarCancelTest, CancellingDeletesOnlyTheRowsWithNegativeAI)
{
    EXPECT_EQ(Run("CalcelShA"), std::nullopt);
    EXPECT_EQ(Shown, QStringList{TranslateText(QStringLiteral("{Отменить шпроссы?}"))});
    // The row with -5 goes as well as those with -1; zero is not negative and stays, and the order
    // is kept.
    EXPECT_EQ(RemainingAI(), (QList<int>{0, 3}));
    EXPECT_EQ(Model.LinedCount(), 0);
    EXPECT_FALSE(Model.RegionHasBars(1));
    EXPECT_FALSE(Model.RegionHasBars(3));
    // The designer redraws, then the glazing-bar page draws its regions afresh.
    EXPECT_EQ(Designer.Calls, (QStringList{QStringLiteral("Image1redraw"), QStringLiteral("RisovSost(3:)")}));
}

TEST_F(GlazingBarCancelTest, AnyAnswerButYesKeepsTheBars)
{
    // Cancel stands for any answer other than mrYes: rows, line count and bar flags stay, and the
    // designer is not asked to redraw.
    Answer = mrCancel;
    EXPECT_EQ(Run("CalcelShA"), std::nullopt);
    EXPECT_EQ(RemainingAI().size(), 6);
    EXPECT_EQ(Model.LinedCount(), 2);
    EXPECT_TRUE(Model.RegionHasBars(1));
    EXPECT_TRUE(Designer.Calls.isEmpty());
}

} // namespace
