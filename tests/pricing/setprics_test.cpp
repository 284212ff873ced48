/*
 * Checks how Setprics puts a profile on an edge of a drawn rectangle, or takes it off. The call
 * receives the end points of a line in model units, looks for the edge they lie on and updates
 * that edge's entry in Special(), which holds one record per edge. The tests prepare those records
 * together with the mode, check box, dialog value or catalogue that steers the decision, then call
 * Setprics and read the record back. With a last argument of true it decides by itself; with false
 * it asks the user, whose answer the test supplies.
 */
#include "classic_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "platform/dataset/data_set.h"
#include "pricing/classic/edge_profile_dialog.h"

namespace {

using Answer = EdgeProfileDialog::Answer;

// The 1000 x 800 rectangle at factor 10: its bottom edge, the third, runs
// from (100, 80) to (0, 80) in model units.
class SetpricsTest : public ClassicPanelTest {
protected:
    // The base fixture is set up before the profiles are loaded into its panel, so each test
    // starts with them in place.
    void SetUp() override
    {
        ClassicPanelTest::SetUp();
        Panel.LoadProfilesExecute(nullptr);
    }

    // The reference points into Special() and needs at least three records there. Fetch it anew
    // after an assign, a clear or a Setprics call, since these can replace the records.
    SegmentProfileRecord &Bottom() { return Special()[2]; }
};

} // namespace

TEST_F(SetpricsTest, ALineOnNoEdgeRenewsTheCountAndRedraws)
{
    // Ten blank records are too many for four edges, so the size of 4 afterwards shows that the
    // list was rebuilt. The line at height 50 crosses the middle, away from the edges at 0 and 80.
    Special().assign(10, SegmentProfileRecord{});
    Panel.Setprics(0, 50, 100, 50, 0, true);
    EXPECT_EQ(Special().size(), 4u);
    for (const SegmentProfileRecord &record : Special())
        EXPECT_FALSE(record.Set);
    EXPECT_FALSE(Panel.Images[3].isNull());
}

TEST_F(SetpricsTest, TheLineMatchesInEitherDirectionWithinAHundredth)
{
    const struct {
        double X1;
        double X2;
        bool Matches;
    } cases[] = {{0, 100, true}, {100, 0, true}, {100.01, 0, true}, {100.02, 0, false}, {0, 99.98, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X1 << " - " << c.X2);
        // Emptying the list keeps a match from the previous case out of this one; Setprics has to
        // create the four records before Bottom() can be read.
        Special().clear();
        Panel.Setprics(c.X1, 80, c.X2, 80, 0, true);
        EXPECT_EQ(Bottom().Set, c.Matches);
        if (c.Matches) {
            // The record keeps the edge's own direction.
            EXPECT_EQ(Bottom().X1, 100);
            EXPECT_EQ(Bottom().X2, 0);
            // The edge is 100 model units long, which at factor 10 makes 1000.
            EXPECT_EQ(Bottom().Slots[0].L, 1000);
        }
    }
}

TEST_F(SetpricsTest, ModeFourPlacesOnlyOnARecordWithoutALine)
{
    PricprF().NDEF[1] = 4;
    Special().assign(4, SegmentProfileRecord{});
    // A single non-zero coordinate is enough for the record to count as having a line, so mode
    // four leaves it as it was.
    Bottom().X1 = 5;
    Panel.Setprics(100, 80, 0, 80, 0, true);
    EXPECT_FALSE(Bottom().Set);
    EXPECT_EQ(Bottom().X1, 5);

    Special().assign(4, SegmentProfileRecord{});
    Panel.Setprics(100, 80, 0, 80, 0, true);
    EXPECT_TRUE(Bottom().Set);
    EXPECT_EQ(Bottom().Slots[0].ARTICUL, QStringLiteral("SP30"));
}

TEST_F(SetpricsTest, AFictitiousFrameRemovesTheProfilesAndTheLine)
{
    Panel.FBox1.SetCheckedSilently(true);
    Special().assign(4, SegmentProfileRecord{});
    // The flag and two coordinates are seeded with non-default values, so the blanks checked below
    // come from the call.
    Bottom().Set = true;
    Bottom().X1 = 100;
    Bottom().Y2 = 80;
    Panel.Setprics(100, 80, 0, 80, 0, true);
    EXPECT_FALSE(Bottom().Set);
    EXPECT_EQ(Bottom().X1, 0);
    EXPECT_EQ(Bottom().Y2, 0);
}

TEST_F(SetpricsTest, TheAutomaticLengthIsTheLargestOfTheKeptOneTheEdgeAndTheDialogs)
{
    // The edge measures 1000. A kept 900 gives way to it, a kept 1200 outlasts it, and a dialog
    // value of 1100 beats both. With nothing kept, the last row expects the dialog's 500 and not
    // the edge's 1000.
    const struct {
        double OLDW;
        int Dialog;
        double Expected;
    } cases[] = {{900, 0, 1000}, {1200, 0, 1200}, {900, 1100, 1100}, {0, 500, 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "OLDW " << c.OLDW << ", dialog " << c.Dialog);
        Special().assign(4, SegmentProfileRecord{});
        Bottom().OLDW = c.OLDW;
        PricprF().SpinEdit1.SetValue(c.Dialog);
        Panel.Setprics(100, 80, 0, 80, 0, true);
        EXPECT_EQ(Bottom().OLDW, c.Expected);
    }
}

TEST_F(SetpricsTest, AskedTheUserDecidesAndClosingDecidesNothing)
{
    const struct {
        bool WasSet;
        Answer Given;
        bool Set;
    } cases[] = {{false, Answer::Set, true}, {true, Answer::Remove, false}, {true, Answer::Skip, true}, {false, Answer::Skip, false}};
    for (const auto &c : cases) {
        Special().assign(4, SegmentProfileRecord{});
        Bottom().Set = c.WasSet;
        // A new DialogUser per case carries one answer and a zero counter, so Asked must be
        // exactly 1 after the call.
        SpecialUser = DialogUser{{c.Given}, 0};
        Panel.Setprics(100, 80, 0, 80, 0, false);
        EXPECT_EQ(SpecialUser.Asked, 1);
        EXPECT_EQ(Bottom().Set, c.Set);
    }
}

TEST_F(SetpricsTest, AnEmptyCatalogueChangesNothing)
{
    Fixture.Set(QStringLiteral("t_pricl")).First();
    Fixture.Set(QStringLiteral("t_pricl")).Delete();
    // Seven matches no edge count. It survives because the call stops before renewing the list,
    // unlike a line that merely misses the edges.
    Special().assign(7, SegmentProfileRecord{});
    Panel.Setprics(100, 80, 0, 80, 0, true);
    EXPECT_EQ(Special().size(), 7u);
    EXPECT_TRUE(Panel.Images[3].isNull());
}
