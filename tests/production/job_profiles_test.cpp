// The profile rows of a cut job and the requirement tables that report
// scripts read, over the cutting workspace of a batch.

#include "../data/dm/dm_test_support.h"

#include "offers/profile_extraction.h"
#include "production/job_profiles.h"
#include "six_metre_bars_source.h"

namespace {

matlist Bar(int GoodsID, const char *Article, double Length, double Qty, const char *IDs)
{
    matlist row;
    row.id = GoodsID;
    row.prof = QString::fromUtf8(Article);
    row.znach = Length;
    row.qty = Qty;
    row.mat_type = 1000;
    row.pid = QString::fromUtf8(IDs);
    return row;
}

class JobProfilesTest : public DMTest {};

// Fills one workspace with two jobs, then reads job 2's rows and looks up a single piece by its
// identifier.
TEST_F(JobProfilesTest, AJobsRowsSumItsBarsAndTheRequirementTablesListThem)
{
    Start();
    CuttingWorkspace workspace;
    SixMetreBarsSource source;
    arrayofmatlist first{Bar(6, "P-60", 900, 1, "a1")};
    arrayofmatlist second{Bar(5, "P-70", 1500, 2, "b1, b2"), Bar(5, "P-70", 1000, 1, "b3"), Bar(6, "P-60", 700, 4, "c1")};
    ASSERT_TRUE(workspace.ExtractProfiles(0, first, 1, 1, source, *dm->profiles, QDate(2026, 3, 2)));
    ASSERT_TRUE(workspace.ExtractProfiles(2, second, 1, 2, source, *dm->profiles, QDate(2026, 3, 2)));

    // The callback gives the waste percentage by goods number: 10 for number 5, the P-70 bars, and
    // 0 for the rest.
    const std::vector<JobProfileRow> rows = JobProfileRows(workspace, 2, [](int GoodsID) {
        return GoodsID == 5 ? 10.0 : 0.0;
    });
    ASSERT_EQ(rows.size(), 2u);
    // The test does not rely on the order of the rows, so they are told apart by caption.
    const JobProfileRow &p70 = rows[0].Caption == QStringLiteral("P-70") ? rows[0] : rows[1];
    const JobProfileRow &p60 = rows[0].Caption == QStringLiteral("P-70") ? rows[1] : rows[0];
    EXPECT_EQ(p70.Caption, QStringLiteral("P-70"));
    // 2 x 1500 + 1 x 1000 = 4000, that is 4 m; 10 % waste makes it 4.4 m, which one bar of 6 m
    // covers.
    EXPECT_DOUBLE_EQ(p70.Metres, 4.0);
    EXPECT_EQ(p70.Bars, 1); // 4 m of 6 m bars with 10 % waste
    EXPECT_DOUBLE_EQ(p70.Table[1], 4.0);
    EXPECT_DOUBLE_EQ(p70.Table[2], 1.0);
    EXPECT_DOUBLE_EQ(p70.Table[3], 6.0);
    EXPECT_TRUE(p70.Checked);
    // job 1's bar of P-60 is not job 2's
    EXPECT_DOUBLE_EQ(p60.Metres, 2.8);
    // Without waste, 4 x 700 = 2800 fits into one bar. Counting job 1's 900 as well would have
    // given 3.7 m.
    EXPECT_EQ(p60.Bars, 1);
    EXPECT_NE(rows[0].Item, rows[1].Item);

    BatchProfileRequirements requirements(workspace);
    EXPECT_EQ(requirements.ColumnCount(1), 3);
    EXPECT_EQ(requirements.ColumnCount(2), 4);
    QString article;
    QString length;
    // The P-70 bars come in two lengths, so the length must be taken from the entry whose
    // identifiers include b3: 1000, not 1500.
    GetSecondProfByID(requirements, 2, 0, QStringLiteral("b3"), article, length);
    EXPECT_EQ(article, QStringLiteral("P-70"));
    EXPECT_EQ(length, QStringLiteral("1000"));
}

} // namespace
