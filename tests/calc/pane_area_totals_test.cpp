// Thermal figures of the construction from the material rows and the panes.

#include "calc/state/calc_state.h"
#include "calc/stages/pane_area_totals.h"

#include <gtest/gtest.h>

namespace {

// The values of a material row that the tests set. A nop of 0 marks a frame row, any other the
// pane it belongs to; rzn is a resistance, or a film's share when negative, and lzn is the edge
// value per metre.
struct Row {
    int nop;
    int qty;
    double rzn;
    double lzn;
    double KGlass;
};

// CalcPaneAreaTotals takes no arguments and works on the shared Calc() state, so the fixture
// clears that state before and after each test. The total of 1.5 m² leaves 0.5 m² of frame beside
// a single pane of 1 m².
class PaneAreaTotalsTest : public ::testing::Test {
protected:
    PaneAreaTotalsTest()
    {
        State.Reset();
        State.LineModel.Clear();
        State.ProductQty = 1;
        State.TotalArea = 1.5;
    }
    ~PaneAreaTotalsTest() override
    {
        State.Reset();
        State.LineModel.Clear();
        State.TotalArea = 0;
    }

    void AddPane(double w, double h, bool active = true)
    {
        const int p = ++State.PaneCount;
        State.CalcPanes[p].w = w;
        State.CalcPanes[p].h = h;
        State.LineModel.SetPaneActive(p, active);
    }
    void AddRows(std::initializer_list<Row> Rows)
    {
        MaterialList &list = State.CalcSpisok;
        for (const Row &r : Rows) {
            GrowForIndex(list.Rows, ++list.Last);
            matlist &row = list.Rows[size_t(list.Last)];
            // Values that Row lacks get their defaults, whatever the slot held before.
            row = matlist{};
            row.nop = r.nop;
            row.qty = r.qty;
            row.rzn = r.rzn;
            row.lzn = r.lzn;
            row.KGlass = r.KGlass;
        }
    }
    // One pane of 1 m², its glass and the frame row.
    void OnePane()
    {
        AddPane(1000, 1000);
        AddRows({{1, 1, 0.5, 0.05, 1.1}, {0, 1, 0.8, 0, 0}});
    }

    CalcState &State = Calc();
};

TEST_F(PaneAreaTotalsTest, OnePaneWithFrame)
{
    OnePane();
    // A stale figure, which must be replaced.
    State.ConstrRNPK = 7;
    CalcPaneAreaTotals();
    // The area is divided by the summed losses: frame 0.5 / 0.8 = 0.625, glass 1 / 0.5 = 2, edge 4
    // m * 0.05 = 0.2, so 1.5 / 2.825 = 0.531.
    EXPECT_NEAR(State.ConstrRNPK, 1.5 / (0.625 + 2 + 0.2), 1e-12);
    EXPECT_NEAR(State.ConstrRNPK, 0.531, 0.0005);
    EXPECT_DOUBLE_EQ(State.ConstrKGlass, 1.1);
}

TEST_F(PaneAreaTotalsTest, EachPaneTakesItsOwnGlassCoefficient)
{
    struct Case {
        double second;
        double expected;
    };
    // 1.4 after 1.1 counts as 1.4: K starts afresh for each pane.
    for (const Case &c : {Case{1.4, 1.25}, Case{0.9, 1.0}}) {
        SCOPED_TRACE(c.second);
        State.Reset();
        State.LineModel.Clear();
        OnePane();
        AddPane(1000, 1000);
        AddRows({{2, 1, 0.5, 0.05, c.second}});
        // Two panes of 1 m² and the same 0.5 m² of frame. With equal areas the expected K is the
        // plain mean: (1.1 + 1.4) / 2 = 1.25 and (1.1 + 0.9) / 2 = 1.0.
        State.TotalArea = 2.5;
        CalcPaneAreaTotals();
        EXPECT_NEAR(State.ConstrKGlass, c.expected, 1e-12);
        EXPECT_GT(State.ConstrRNPK, 0);
    }
}

TEST_F(PaneAreaTotalsTest, FilmRowAddsItsShareToThePane)
{
    OnePane();
    State.ProductQty = 2;
    // 2 films of -0.1 in 2 constructions: R + S = 0.6; the film's 0 leaves K.
    AddRows({{1, 2, -0.1, 0, 0}});
    CalcPaneAreaTotals();
    EXPECT_NEAR(State.ConstrRNPK, 1.5 / (0.625 + 1 / 0.6 + 0.2), 1e-12);
    EXPECT_DOUBLE_EQ(State.ConstrKGlass, 1.1);
}

TEST_F(PaneAreaTotalsTest, NoPanesLeavesTheFrame)
{
    AddRows({{0, 1, 0.8, 0, 0}, {0, 1, 0.9, 0, 0}});
    CalcPaneAreaTotals();
    // The whole 1.5 m² is frame, so 1.5 / (1.5 / 0.8) gives back 0.8. The 0.9 of the second frame
    // row does not enter.
    EXPECT_DOUBLE_EQ(State.ConstrRNPK, 0.8);
    EXPECT_EQ(State.ConstrKGlass, 0);
}

TEST_F(PaneAreaTotalsTest, MissingValuesGiveZeroWithoutRaising)
{
    struct Case {
        const char *what;
        std::initializer_list<Row> rows;
        int constructions;
    };
    const Case cases[] = {
        {"pane without edge row", {{1, 1, 0.5, 0, 1.1}, {0, 1, 0.8, 0, 0}}, 1},
        {"pane without resistance", {{1, 1, 0, 0.05, 1.1}, {0, 1, 0.8, 0, 0}}, 1},
        {"no frame resistance", {{1, 1, 0.5, 0.05, 1.1}}, 1},
        {"film share without constructions", {{1, 1, 0.5, 0.05, 1.1}, {1, 1, -0.1, 0, 0}, {0, 1, 0.8, 0, 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        State.Reset();
        State.LineModel.Clear();
        State.ProductQty = c.constructions;
        AddPane(1000, 1000);
        AddRows(c.rows);
        State.ConstrRNPK = 7;
        EXPECT_NO_THROW(CalcPaneAreaTotals());
        // One missing part turns the whole resistance into 0 instead of a figure from the
        // remaining parts, while the glass coefficient is still worked out.
        EXPECT_EQ(State.ConstrRNPK, 0);
        EXPECT_DOUBLE_EQ(State.ConstrKGlass, 1.1);
    }
}

TEST_F(PaneAreaTotalsTest, InactivePanesDoNotCount)
{
    OnePane();
    AddPane(500, 500, false); // no rows at all: would make the figure 0
    CalcPaneAreaTotals();
    EXPECT_NEAR(State.ConstrRNPK, 0.531, 0.0005);
}

} // namespace
