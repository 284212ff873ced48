// Glazing bars of the line model in one pane: the pane's bar figures, the
// cut at the pane's sides, the size and name checks; the unbalanced-bar check.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "calc/stages/glazing_bar_split.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Checks how the line model's bars divide one pane of 1200 x 800: ends and junctions, cut and
// scaled lengths, the layout size and mixed bar types, and separately the warning for parallel
// bars set close together. Tests add bars with Bar() to the shared state, run a split or
// CheckShpros, and read the pane record, the drawing segments or the message list.
class GlazingBarSplitTest : public ::testing::Test {
protected:
    GlazingBarSplitTest()
    {
        State.Reset();
        State.LineModel.Clear();
        State.ResetAt(CalcResetPoint::Panes);
        State.BindEnvironment(&Fixture.Environment());
        TPaneSize &pane = State.CalcPanes[1];
        pane = TPaneSize();
        pane.xr = pane.w = 1200;
        pane.yr = pane.h = 800;
    }
    ~GlazingBarSplitTest() override
    {
        State.BindEnvironment(nullptr);
        State.LineModel.Clear();
        State.ResetAt(CalcResetPoint::Panes);
        State.Reset();
    }

    GlazingBarLine &Bar(double x1, double y1, double x2, double y2, const char *Name = "Шпросс26")
    {
        // LINED counts from 1, so the raised count is also the new bar's index.
        State.LineModel.SetLinedCount(State.LineModel.LinedCount() + 1);
        GlazingBarLine &bar = State.LineModel.LINED(State.LineModel.LinedCount());
        bar = GlazingBarLine{x1, y1, x2, y2, 26, 0, 0, QString::fromUtf8(Name)};
        return bar;
    }
    int Messages() const { return State.CalcMessageList.Root()->SubItemCount(); }
    const TPaneSize &Pane() const { return State.CalcPanes[1]; }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

// Bars that cross in passing form no junction: two bars give four ends in TC and XC stays 0.
// SLength is 800 + 1200 = 2000.
TEST_F(GlazingBarSplitTest, CrossAndTCountEndsAndJunctions)
{
    Bar(600, 0, 600, 800);
    Bar(0, 400, 1200, 400);
    SplitPaneByGlazingBars(1);
    EXPECT_EQ(Pane().TC, 4);
    EXPECT_EQ(Pane().XC, 0);
    EXPECT_EQ(Pane().CS, 3);
    EXPECT_EQ(Pane().SLength, 2000);
    // The catalogue's bar type, found without regard to case.
    EXPECT_EQ(Pane().SprossName, QStringLiteral("Шпросс26"));
    EXPECT_EQ(Pane().SN, 1);
    EXPECT_EQ(Pane().SID, 1);
    EXPECT_EQ(State.GlazingBarSegmentCount, 2);

    // A T: the second bar ends on the first one. Counts start afresh.
    State.LineModel.LINED(1) = GlazingBarLine{600, 400, 600, 800, 26, 0, 0, QStringLiteral("шпросс26")};
    State.LineModel.LINED(2).NAME = QStringLiteral("шпросс26");
    SplitPaneByGlazingBars(1);
    EXPECT_EQ(Pane().XC, 1);
    EXPECT_EQ(Pane().TC, 3);
    EXPECT_EQ(Pane().CS, 3);
    EXPECT_EQ(Pane().SN, 1);
}

// The overhang of 100 at each side is cut off, which leaves 1200, and the draw scale of 2 turns
// that into 2400.
TEST_F(GlazingBarSplitTest, BarBeyondThePaneIsCutAtItsSides)
{
    State.LineModel.SetDrawScale(2);
    Bar(-100, 400, 1300, 400);
    Bar(5000, 400, 5000, 900); // another pane's bar
    SplitPaneByGlazingBars(1);
    EXPECT_EQ(Pane().SLength, 2400);
    EXPECT_EQ(Pane().CS, 2);
    EXPECT_EQ(Pane().TC, 2);
    // The drawing gets the bar as laid out.
    EXPECT_EQ(State.GlazingBarSegments[1].X1, -100);
    EXPECT_EQ(State.GlazingBarSegments[1].W, 26);
}

// A recorded width of 1205 against 1200 is accepted, 1206 is not. Each bar carries its own
// recorded size, hence two messages.
TEST_F(GlazingBarSplitTest, PaneResizedAfterTheLayoutWarnsPerBar)
{
    for (const int recorded : {1205, 1206}) {
        SCOPED_TRACE(recorded);
        State.ResetAt(CalcResetPoint::Messages);
        // Drops the previous round's bars, which would otherwise be checked again.
        State.LineModel.SetLinedCount(0);
        for (GlazingBarLine *bar : {&Bar(600, 0, 600, 800), &Bar(0, 400, 1200, 400)}) {
            bar->PW = recorded;
            bar->PH = 800;
        }
        SplitPaneByGlazingBars(1);
        EXPECT_EQ(Messages(), recorded == 1205 ? 0 : 2);
    }
}

TEST_F(GlazingBarSplitTest, PaneSplitByTwoBarTypesRaises)
{
    Bar(600, 0, 600, 800);
    Bar(0, 400, 1200, 400, "Шпросс18");
    try {
        SplitPaneByGlazingBars(1);
        FAIL() << "no error";
    } catch (const EMathError &e) {
        // The classic split keeps its own text, one word apart from the glass stage's.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("различными шпроссами")) &&
                    e.Message().contains(QStringLiteral("Расчет не возможен")))
            << e.Message().toStdString();
    }
}

// The middle of a bar decides. At x = 200 the slanted side stands at y = 667, so the first bar
// belongs to the pane and keeps its full 600; at x = 1000 it stands at 133, below the second bar's
// 700.
TEST_F(GlazingBarSplitTest, ContourPaneTakesTheBarsInsideUncut)
{
    // A triangle, in the bars' coordinates.
    TXMLItem *contour = State.PaneContours.Root()->NamedItem(QStringLiteral("Pane_1"));
    for (const auto &[x, y] : {std::pair{0, 0}, {1200, 0}, {0, 800}}) {
        TXMLItem *point = contour->New();
        point->NamedItem(QStringLiteral("x"))->SetAsFloat(x);
        point->NamedItem(QStringLiteral("y"))->SetAsFloat(y);
        point->NamedItem(QStringLiteral("r"))->SetAsFloat(0);
    }
    Bar(-100, 200, 500, 200);  // middle (200, 200) inside
    Bar(900, 700, 1100, 700);  // middle outside
    SplitContourPaneByGlazingBars(1);
    EXPECT_EQ(Pane().CS, 2);
    EXPECT_EQ(Pane().SLength, 600);
    EXPECT_EQ(Pane().TC, 2);
}

// Gaps of 30 and 50 warn, while 1 and 51 do not: 50 still counts as close, and a gap of 1 passes
// as aligned.
TEST_F(GlazingBarSplitTest, CloseParallelBarsWarn)
{
    struct Case {
        double apart;
        int messages;
    };
    for (const Case &c : {Case{30, 1}, Case{1, 0}, Case{51, 0}, Case{50, 1}}) {
        SCOPED_TRACE(c.apart);
        State.ResetAt(CalcResetPoint::Messages);
        State.LineModel.SetLinedCount(0);
        Bar(600, 0, 600, 800);
        Bar(600 + c.apart, 0, 600 + c.apart, 800);
        Bar(0, 400, 1200, 400); // crosses both, parallel to neither
        Form4().CheckShpros();
        EXPECT_EQ(Messages(), c.messages);
    }
    State.ResetAt(CalcResetPoint::Messages);
    State.LineModel.SetLinedCount(0);
    // The same check for a horizontal pair, 30 apart.
    Bar(0, 400, 1200, 400);
    Bar(0, 430, 1200, 430);
    Form4().CheckShpros();
    ASSERT_EQ(Messages(), 1);
    EXPECT_TRUE(State.CalcMessageList.Root()->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text().contains(
        QStringLiteral("неуравненые")));
}

} // namespace
