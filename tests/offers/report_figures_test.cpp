/*
 * Checks how the stored report figures of order positions are summed into one shared table, and
 * how the calculated panes of a position are written to the in-memory sets. The fixture fills the
 * database first, then starts the data module, points the global module pointers at it and
 * installs hooks that record instead of calculating. A test makes a position current and calls the
 * code under test, which finds its position through those globals. The table, the hooks and the
 * calculation state outlive a test, so the fixture clears the first two before and after each one.
 */
#include "../data/dm/dm_test_support.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm_memory_sets.h"
#include "offers/combined_calculation.h"
#include "offers/pane_collection.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QStringList>

// Positions 11 and 12 of order 1 with stored report figures, 13 without,
// 14 with a figure outside the table.
class ReportFiguresTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype) values (1, 0)"));
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, profsysname) values (?, 1, ?, ?)");
        for (const QVariantList &row : QList<QVariantList>{{11, QStringLiteral("K1"), QStringLiteral("S70")},
                                                           {12, QStringLiteral("K2"), QStringLiteral("S58")},
                                                           {13, QStringLiteral("K3"), QStringLiteral("S90")},
                                                           {14, QStringLiteral("K4"), QStringLiteral("S90")}})
            Exec(Orders, position, row);
        const QString figure = QStringLiteral("insert into offersrepd (pid, rid, cid, zvalue) values (?, ?, ?, ?)");
        for (const QVariantList &row : QList<QVariantList>{
                 {11, 1, 1, 2.5}, {11, 10, 20, 3}, {12, 1, 1, 1.25}, {12, 2, 5, 4}, {14, 1, 1, 7}, {14, 11, 1, 1}})
            Exec(Orders, figure, row);
        // The rows are inserted before the data module starts, and the offers are opened again
        // once the filter is set, so that they are read under it.
        Start();
        DM = dm.get();
        BRSRV = module.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1)"));
        dm->offers->Close();
        dm->offers->Open();
        OffersHooks() = {};
        // The hooks capture this fixture, so TearDown has to drop them before the object goes
        // away.
        OffersHooks().ReportProfileSystems = [this] { return &systems; };
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            // Each line reads id:silent:warnings. "13:1:0" means that position 13 was loaded with
            // the silent flag on and the warnings off.
            loads << QStringLiteral("%1:%2:%3")
                         .arg(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger())
                         .arg(Recalc().SilentRecalc)
                         .arg(Calc().ShowCalcWarnings);
        };
        OfferReportData().Clear();
    }
    void TearDown() override
    {
        OffersHooks() = {};
        OfferReportData().Clear();
        // The globals point at objects of the fixture and are reset before the base class takes
        // those down.
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // A failed ASSERT leaves only this helper, so the calling test goes on with whatever position
    // is current.
    void GoToPosition(int ID)
    {
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), ID));
    }
    void AddPosition(int ID)
    {
        GoToPosition(ID);
        GetRepDataOfConstr();
    }

    // Starts with S58 already listed, so adding position 12 shows that a system is not entered
    // twice.
    QStringList systems{QStringLiteral("S58")};
    QStringList loads;
};

TEST_F(ReportFiguresTest, StoredFiguresAreSummedIntoTheTable)
{
    AddPosition(11);
    AddPosition(12);
    const struct {
        int Row;
        int Column;
        // Cell 1,1 gets 2.5 from position 11 and 1.25 from position 12, together 3.75. Cell 2,4
        // lies next to a filled one and must stay 0.
        double Value;
    } cells[] = {{1, 1, 3.75}, {10, 20, 3}, {2, 5, 4}, {2, 4, 0}};
    for (const auto &cell : cells)
        EXPECT_DOUBLE_EQ(OfferReportData().Value(cell.Row, cell.Column), cell.Value) << cell.Row << "," << cell.Column;
    EXPECT_EQ(systems, (QStringList{QStringLiteral("S58"), QStringLiteral("S70")}));
    // Positions with stored figures must not cause a recalculation.
    EXPECT_TRUE(loads.isEmpty());
}

TEST_F(ReportFiguresTest, APositionWithoutFiguresIsRecalculatedSilently)
{
    AddPosition(13);
    // The two flags are changed only for the duration of the load; the checks below expect their
    // usual values back.
    EXPECT_EQ(loads, QStringList{QStringLiteral("13:1:0")});
    EXPECT_TRUE(Calc().ShowCalcWarnings);
    EXPECT_FALSE(Recalc().SilentRecalc);
    // The recording hook calculates nothing, so the table stays at zero and the position's system
    // S90 is not listed.
    EXPECT_DOUBLE_EQ(OfferReportData().Value(1, 1), 0);
    EXPECT_EQ(systems, QStringList{QStringLiteral("S58")});
}

TEST_F(ReportFiguresTest, AFigureOutsideTheTableAddsNothing)
{
    GoToPosition(14);
    // Position 14 has a valid figure of 7 for cell 1,1 and one for row 11. The checks below show
    // that the valid one is not added either, nor the system, so a failed position leaves no
    // partial sum.
    EXPECT_THROW(GetRepDataOfConstr(), ERangeError);
    EXPECT_DOUBLE_EQ(OfferReportData().Value(1, 1), 0);
    EXPECT_EQ(systems, QStringList{QStringLiteral("S58")});
    EXPECT_TRUE(loads.isEmpty());
    // Rows count from 1, so row 0 is an error like any other row outside the table.
    EXPECT_THROW(OfferReportData().Value(0, 1), ERangeError);
}

// The session's pane collection on the same order and positions.
using SessionPanesTest = ReportFiguresTest;

TEST_F(SessionPanesTest, CalculatedPanesFillThePositionSets)
{
    GoToPosition(12);
    CalcState &state = Calc();
    const int kinds[] = {1, 2, 1};
    // The calculated panes are numbered from 1 and the array of kinds from 0, hence the p - 1
    // below.
    for (int p = 1; p <= 3; ++p) {
        TPaneSize &pane = state.CalcPanes[p];
        pane = TPaneSize();
        pane.name = QStringLiteral("4-16-4");
        pane.w = 700;
        pane.h = 1200;
        pane.u90 = true;
        pane.PaneType = kinds[p - 1];
        pane.znoi = p;
        state.LineModel.SetPaneActive(p, true);
    }
    state.PaneCount = 3;
    state.ProductQty = 2;
    StoreCalcPanes();
    // The calculation state is shared with other tests, so the panes are given up once they are
    // stored.
    state.PaneCount = 0;
    DataSet &glass = *dm->constructions_panes;
    // Panes 1 and 3 are of kind 1 and land here; pane 2 is of kind 2 and goes to the set checked
    // further down.
    ASSERT_EQ(glass.RecordCount(), 2);
    glass.First();
    const struct {
        const char *Field;
        QVariant Value;
    } row[] = {{"ID", 1}, {"OID", 1}, {"CID", 12}, {"NOPOS", QStringLiteral("K2")}, {"Q", 2}, {"W", 700}, {"NOP", 1}};
    // Values are compared as text, so the numeric type a field happens to use does not matter.
    for (const auto &field : row)
        EXPECT_EQ(glass.FieldByName(QLatin1String(field.Field))->Value().toString(), field.Value.toString())
            << field.Field;
    EXPECT_EQ(dm->constructions_spanels->RecordCount(), 1);
    EXPECT_EQ(dm->constructions_nopanes->RecordCount(), 0);
    EXPECT_EQ(dm->profiles->FieldCount(), MemoryDataSetFields(QStringLiteral("profiles")).Count());
}
