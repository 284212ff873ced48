/*
 * Checks what happens around the search itself: equal part rows are grouped into one entry before
 * it, and finished sheets are mapped back to input rows and topped up with optional parts after
 * it. Some tests go through a whole run, others fill the result arrays by hand and call a single
 * step, so the expected split can be counted out. Cut settings are shared by the whole process, so
 * the tests that change them put them back.
 */
#include "cut_run_support.h"
#include "gen_model_test_support.h"

#include <QScopeGuard>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The rows of the pieces of all result sheets, sheet after sheet, each sheet
// as often as it is cut.
std::vector<int> RowsLaidOut(const TGenModel &model)
{
    std::vector<int> rows;
    for (int e = 1; e <= model.fcollists; ++e) {
        for (int copy = 0; copy < model.zqty[e]; ++copy) {
            for (int k = 1; k <= model.GenCutsQty[e]; ++k) {
                // A gene without its Tins flag was not placed. fno leads from the model's entry,
                // which grouping may have moved, back to the input row.
                if (model.Tins[e][k])
                    rows.push_back(model.Cuts[model.ListGenom[e][k].noi].fno);
            }
        }
    }
    return rows;
}

} // namespace

TEST(GenModelPost, EqualPartsGroupOnTheFirstEntryAndGoBackToTheirRowsInOrder)
{
    // Rows 1 to 3 are equal and add up to 3 x 4 = 12 on the first entry. The fourth has the same
    // size but priority 7, so its 4 pieces stay apart.
    const CutInput input = InputOf({SheetRow(6000, 1, 10)},
                                   {PartRow(1200, 1, 4), PartRow(1200, 1, 4), PartRow(1200, 1, 4), PartRow(1200, 1, 4, 7)});
    TGenModel loaded;
    loaded.NoCopy = 1;
    loaded.GetInitialData(input);
    ASSERT_EQ(loaded.colcuts, 2) << "the grouped rows move behind";
    EXPECT_EQ((std::vector<int>{loaded.Cuts[1].zqty, loaded.Cuts[2].zqty, loaded.Cuts[3].zqty, loaded.Cuts[4].zqty}),
              (std::vector<int>{12, 4, 0, 0}))
        << "the part of another priority keeps its own entry";
    EXPECT_EQ((std::vector<int>{loaded.Cuts[1].fno, loaded.Cuts[2].fno, loaded.Cuts[3].fno, loaded.Cuts[4].fno}),
              (std::vector<int>{1, 4, 2, 3}));

    auto model = RunModel(input);
    ExpectEachPieceOnce(*model, input);
    std::vector<int> rows = RowsLaidOut(*model);
    // Where row 4 falls among the others is left open, so it is taken out. The remaining pieces
    // must use up row 1 before row 2 and row 2 before row 3.
    rows.erase(std::remove(rows.begin(), rows.end(), 4), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

// The pieces of an equal part join the first in one step, whatever their
// number: a mistyped quantity does not hold the window while 27 models load.
TEST(GenModelPost, EqualPartsOfAnyQuantityGroupInOneStepOntoPiecesToLayOut)
{
    TGenModel loaded;
    loaded.NoCopy = 1;
    loaded.GetInitialData(InputOf({SheetRow(6000, 1, 10)}, {PartRow(1000, 1, 1), PartRow(1000, 1, 2000000000)}));
    EXPECT_EQ(loaded.colcuts, 1);
    EXPECT_EQ(loaded.Cuts[1].zqty, 2000000001);
    EXPECT_EQ(loaded.Cuts[2].zqty, 0);

    // an optional part of the same size takes none of them: they would
    // become optional too
    const CutInput mixed = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, -5), PartRow(3700, 1, 2)});
    TGenModel optional;
    optional.NoCopy = 1;
    optional.GetInitialData(mixed);
    ASSERT_EQ(optional.colcuts, 1);
    // A negative quantity marks optional pieces. The required row 2 moves to the front with its
    // own 2 pieces, and the 5 optional ones wait behind colcuts.
    EXPECT_EQ((std::vector<int>{optional.Cuts[1].fno, optional.Cuts[1].zqty}), (std::vector<int>{2, 2}));
    EXPECT_EQ(optional.Cuts[2].zqty, -5);
    auto run = RunModel(mixed);
    EXPECT_EQ(run->LeftCuts, 0);
    ExpectEachPieceOnce(*run, mixed);

    // with three pieces to a gene, a remainder below three stays behind
    auto model = MakeModel({Part(500, 1, 4), Part(500, 1, 1000000001)}, {Sheet(6000, 1, 5)});
    // 1000000001 is 3 x 333333333 + 2, so 999999999 pieces join the 4 of the first entry and 2
    // stay where they were.
    model->CurCutsDIV = 3;
    model->GroupEPanes();
    EXPECT_EQ(model->Cuts[1].zqty, 1000000003);
    EXPECT_EQ(model->Cuts[2].zqty, 2);
}

TEST(GenModelPost, ASheetOfSeveralCopiesSplitsByRowsAndIdenticalCopiesJoin)
{
    TGenModel model;
    model.NoCopy = 1;
    model.GetInitialData(InputOf({SheetRow(3000, 1, 5)}, {PartRow(1000, 1, 2), PartRow(1000, 1, 4)}));
    ASSERT_EQ(model.Cuts[1].zqty, 6);
    // The result slot is set up before its genome, flags and counts are written.
    model.SetColLists(1);
    model.ListGenom[1] = GenomeOf({1, 1});
    model.Tins[1][1] = model.Tins[1][2] = true;
    model.GenCutsQty[1] = 2;
    model.PanesNo[1] = 1;
    // Three copies of two pieces use all 6 grouped pieces. Row 1 has 2 and fills the first copy;
    // the 4 of row 2 fill the other two, which are identical and share one entry with quantity 2.
    model.zqty[1] = 3;
    // An arbitrary count, there to show that ungrouping leaves it unchanged.
    model.CurrQtyOfCuts = 17;
    model.UngroupResult();
    EXPECT_EQ(model.CurrQtyOfCuts, 17);
    ASSERT_EQ(model.fcollists, 2);
    EXPECT_EQ((std::vector<int>{model.zqty[1], model.zqty[2]}), (std::vector<int>{1, 2}));
    EXPECT_EQ(RowsLaidOut(model), (std::vector<int>{1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(model.GenCutsQty[2], 2);
}

TEST(GenModelPost, CompactionPutsPlacedGenesFirstInTheirOrder)
{
    TGenModel model;
    model.NoCopy = 1;
    model.GetInitialData(InputOf({SheetRow(3000, 100, 5)}, {PartRow(100, 10, 1), PartRow(200, 20, 1), PartRow(300, 30, 1)}));
    model.SetColLists(1);
    model.ListGenom[1] = GenomeOf({3, 1, 2, 1});
    // Genes 2 and 4 are placed, 1 and 3 are not. Afterwards the count drops from 4 to 2, and the
    // flags stand at 1 and 2 with 3 cleared.
    model.Tins[1][2] = model.Tins[1][4] = true;
    model.GenCutsQty[1] = 4;
    model.PanesNo[1] = 1;
    model.zqty[1] = 1;
    model.UngroupResult();
    EXPECT_EQ(model.GenCutsQty[1], 2);
    EXPECT_TRUE(model.Tins[1][1] && model.Tins[1][2] && !model.Tins[1][3]);
}

TEST(GenModelPost, OptionalFillersTakeOnlyLeftoversThatAreNoRemnants)
{
    const CutInput input = InputOf({SheetRow(1000, 500, 1)}, {PartRow(600, 500, 1), PartRow(100, 100, -3)});
    struct Case {
        int minRemnant;
        int fillers;
    };
    const CutSettings saved = UnitCutSettings();
    // The guard holds its own copy and also runs when an ASSERT leaves the test early, so later
    // tests find the settings as they were.
    const auto restore = qScopeGuard([saved] { UnitCutSettings() = saved; });
    // The 600 x 500 part leaves 400 x 500. With a minimum of 300 that is a remnant worth keeping
    // and gets no fillers; with 500 it is too narrow to keep, and all three optional parts of 100
    // x 100 go in.
    for (const Case &c : {Case{300, 0}, Case{500, 3}}) {
        SCOPED_TRACE(c.minRemnant);
        UnitCutSettings().MinRemnantX = UnitCutSettings().MinRemnantY = c.minRemnant;
        auto model = RunModel(input);
        EXPECT_FALSE(model->CurRecValue);
        EXPECT_EQ(model->LeftCuts, 0);
        ASSERT_EQ(model->TotalColLists, 1);
        const std::vector<int> rows = RowsLaidOut(*model);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 1);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 2), c.fillers);
        EXPECT_DOUBLE_EQ(model->TUseCuts, 300000 + 10000.0 * c.fillers);
    }

    // without optional parts nothing changes
    auto model = RunModel(InputOf({SheetRow(1000, 500, 1)}, {PartRow(600, 500, 1), PartRow(100, 100, 3)}));
    // The same 100 x 100 parts are required this time and already laid out by the run, so a
    // further DoOptRec finds nothing to add.
    const TGenModel::Genom before = model->ListGenom[1];
    const int sheets = model->fcollists;
    model->DoOptRec();
    EXPECT_EQ(model->ListGenom[1], before);
    EXPECT_EQ(model->fcollists, sheets);
}

// More optional pieces than an int counts still fill a leftover.
TEST(GenModelPost, OptionalFillersBeyondTheCountersFillTheLeftover)
{
    const CutSettings saved = UnitCutSettings();
    const auto restore = qScopeGuard([saved] { UnitCutSettings() = saved; });
    // A minimum as long as the bar keeps the leftover of 5000 from counting as a remnant. The two
    // optional rows together hold 4294967294 pieces, about twice what an int can count.
    UnitCutSettings().MinRemnantX = 6000;
    auto model = RunModel(InputOf({SheetRow(6000, 1, 1)},
                                  {PartRow(1000, 1, 1), PartRow(2500, 1, -2147483647), PartRow(2500, 1, -2147483647)}));
    ASSERT_EQ(model->TotalColLists, 1);
    EXPECT_EQ(model->LeftCuts, 0);
    EXPECT_DOUBLE_EQ(model->TUseCuts, 6000) << "two optional pieces of 2500 fill the leftover of 5000";
}

TEST(GenModelPost, RecyclersOfNoSheetAvoidDivisionByZero)
{
    TGenModel model;
    // Starting at -1 shows that all four outputs are written. The sheet and part sums come back as
    // 1 instead of 0, so a ratio over them stays finite.
    double slists = -1, sstock = -1, scuts = -1, spo = -1;
    model.CalcRecyclers(slists, sstock, scuts, spo);
    EXPECT_EQ((std::vector<double>{slists, sstock, scuts, spo}), (std::vector<double>{1, 0, 1, 0}));
}
