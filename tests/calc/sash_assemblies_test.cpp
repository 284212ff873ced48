// The sash table from the fixture's models, the shtulp pairing and the glass
// thickness of a pane formula.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "calc/stages/sash_assemblies.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the sash stage over small fixture models and compares the table it fills with figures
// worked out by hand. The calculation state is one shared object reached through Calc(), so the
// constructor resets it and binds the environment and panel, and the destructor undoes that. A
// model has to be raised before CalcSashAssemblies reads a level, and a call appends its sashes to
// SashTable from row 1 on, with SashCount as the running total. Some tests skip the model and hand
// the tested function its table rows, pane names or counters directly.
class SashAssembliesTest : public ::testing::Test {
protected:
    SashAssembliesTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
    }
    // This body runs before the members are destroyed, so the image, environment and panel
    // pointers leave the shared state while their owners still exist. Left in place, they would
    // dangle into the next test.
    ~SashAssembliesTest() override
    {
        for (int k = 1; k <= 4; ++k)
            State.SashTable[k] = SashRecord();
        State.ProductImage = nullptr;
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.CalcPanes.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    void Raise(const char *Model)
    {
        // FImage owns the image and the state only borrows it. Raising a second model frees the
        // first, so the borrowed pointer has to be renewed right after.
        FImage = Fixture.RaiseModel(QString::fromUtf8(Model));
        State.ProductImage = FImage.get();
    }
    TXMLItem *Level(int n) const { return FImage->LevelItem(n); }

    CalcFixture Fixture;
    CalcState &State = Calc();
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(SashAssembliesTest, BaseWindowSashAsWorkedByHand)
{
    Raise("base_window");
    CheckShtulpConfig();
    CalcSashAssemblies(2);
    CalcSashAssemblies(4);
    ASSERT_EQ(State.SashCount, 1);
    const SashRecord &s = State.SashTable[1];
    // Sash contour 40..1160 x 40..1360, outer contour 60..1140 x 60..1340.
    EXPECT_EQ(s.Level, 2);
    // W and H span the sash contour: 1160 - 40 = 1120 and 1360 - 40 = 1320. FW and FH span the
    // outer contour: 1140 - 60 = 1080 and 1340 - 60 = 1280.
    EXPECT_EQ(s.W, 1120);
    EXPECT_EQ(s.H, 1320);
    EXPECT_EQ(s.FW, 1080);
    EXPECT_EQ(s.FH, 1280);
    EXPECT_EQ(s.X1, 40);
    EXPECT_EQ(s.X2, 1160);
    EXPECT_EQ(s.Y1, 40);
    EXPECT_EQ(s.Y2, 1360);
    EXPECT_EQ(s.OpeningType, 1);
    EXPECT_EQ(s.SashCode, 1);
    EXPECT_EQ(s.NOS, 1);
    EXPECT_EQ(s.NOR, 1);
    EXPECT_EQ(s.Partner, 0);
    EXPECT_FALSE(s.InSash);
    EXPECT_FALSE(s.HasImpost);
    EXPECT_EQ(s.ArcEdges, 0);
    EXPECT_EQ(s.NonRightAngles, 0);
    EXPECT_EQ(s.Radius, 0);
    // Two vertical edges of equal length: the first in contour order (down,
    // drawn clockwise from the top left) is the minimum.
    EXPECT_EQ(s.VMin, 1280);
    EXPECT_EQ(s.VMax, 1280);
    EXPECT_EQ(s.VMinDir, 3);
    EXPECT_EQ(s.VMaxDir, 1);
    EXPECT_EQ(s.HMin, 1080);
    EXPECT_EQ(s.HMax, 1080);
    EXPECT_EQ(s.SMin, -1);
    EXPECT_EQ(s.SMax, -1);
    EXPECT_EQ(s.VertexCount, 4);
    EXPECT_FALSE(s.AssemblyObject.isEmpty());
    EXPECT_EQ(State.LineModel.SashCodeByNOS(1), 1);
}

TEST_F(SashAssembliesTest, ShtulpPairIsLinked)
{
    Raise("shtulp_window");
    CheckShtulpConfig();
    CalcSashAssemblies(2);
    ASSERT_EQ(State.SashCount, 2);
    for (const int k : {1, 2}) {
        const SashRecord &s = State.SashTable[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(s.W, 550);
        EXPECT_EQ(s.H, 1320);
        EXPECT_EQ(s.FW, 510);
        EXPECT_EQ(s.FH, 1280);
        EXPECT_EQ(s.OpeningType, 1);
        EXPECT_EQ(s.SashCode, k);
        EXPECT_EQ(s.Shtulp, k);
        EXPECT_EQ(s.NOS, k);
        // 3 - k names the other row of the pair: 2 for the first, 1 for the second.
        EXPECT_EQ(s.Partner, 3 - k);
        EXPECT_EQ(s.LI, 1);
        EXPECT_EQ(s.VMin, 1280);
        EXPECT_EQ(s.VMinDir, 3);
        EXPECT_EQ(s.VMaxDir, 1);
        EXPECT_EQ(s.HMin, 510);
    }
    // The checked sash points at its partner; the partner keeps its own number.
    EXPECT_EQ(State.ShtulpPartnerMap[1], 2);
    EXPECT_EQ(State.ShtulpPartnerMap[2], 2);
    EXPECT_EQ(State.ShtulpPartnerMap[-5], -5);
}

TEST_F(SashAssembliesTest, ArchedSashHasItsShapeClass)
{
    Raise("arch_window");
    CalcSashAssemblies(2);
    ASSERT_EQ(State.SashCount, 1);
    const SashRecord &s = State.SashTable[1];
    EXPECT_EQ(s.W, 1120);
    EXPECT_EQ(s.H, 1320);
    EXPECT_EQ(s.FW, 1080);
    EXPECT_EQ(s.FH, 1280);
    EXPECT_EQ(s.ArcEdges, 1);
    // Not a half circle: kind 1 + 30.
    EXPECT_EQ(s.OpeningType, 31);
    EXPECT_GT(s.Radius, 0);
    // One horizontal edge: the minimum only.
    EXPECT_EQ(s.HMin, 1080);
    EXPECT_EQ(s.HMax, -1);
    EXPECT_EQ(s.VMin, s.VMax);
}

TEST_F(SashAssembliesTest, FixedFieldTakesNoSashIndex)
{
    Raise("shtulp_window");
    // S0 holds the code of sash number 1. With code 16 that sash keeps its number and code but
    // gets no table row, so row 1 now holds NOS 2: table index and NOS are not interchangeable.
    Level(2)->NamedItem(QStringLiteral("SashCodes"))->NamedItem(QStringLiteral("S0"))->SetAsInteger(16);
    CalcSashAssemblies(2);
    ASSERT_EQ(State.SashCount, 1);
    EXPECT_EQ(State.SashTable[1].NOS, 2);
    EXPECT_EQ(State.SashTable[1].SashCode, 2);
    EXPECT_EQ(State.LineModel.SashCodeByNOS(1), 16);
    EXPECT_EQ(State.LineModel.SashCodeByNOS(2), 2);
}

TEST_F(SashAssembliesTest, InnerSashesFollowWithNegativeNumbers)
{
    Raise("base_window");
    // The level-2 sash drawn once more as a sash inside a sash.
    for (const char *part : {"Conturs", "FSashConturs", "SashCodes", "Shtulp"})
        Level(4)->NamedItem(QLatin1String(part))->CopyFrom(Level(2)->NamedItem(QLatin1String(part)));
    // The outer level goes first and SashCount carries over to the second call, so the inner sash
    // lands in row 2. Its negative number keeps it apart from outer sash 1 in SashCodeByNOS.
    CalcSashAssemblies(2);
    CalcSashAssemblies(4);
    ASSERT_EQ(State.SashCount, 2);
    const SashRecord &inner = State.SashTable[2];
    EXPECT_EQ(inner.NOS, -1);
    EXPECT_EQ(inner.Level, 4);
    EXPECT_TRUE(inner.InSash);
    EXPECT_EQ(inner.W, State.SashTable[1].W);
    EXPECT_EQ(State.LineModel.SashCodeByNOS(-1), 1);
    EXPECT_EQ(State.SashTable[1].NOS, 1);
}

TEST_F(SashAssembliesTest, SashAtNegativeCoordinatesGetsItsTrueBox)
{
    Raise("base_window");
    TXMLItem *contur = Level(2)->NamedItem(QStringLiteral("Conturs"))->SubItems(0);
    for (int k = 0; k < contur->SubItemCount(); ++k) {
        TXMLItem *x = contur->SubItems(k)->NamedItem(QStringLiteral("X"));
        // The shift moves the box from 40..1160 to -1960..-840 and leaves the width at 1120. A
        // maximum that started from 0 would give X2 = 0 here.
        x->SetAsFloat(x->AsFloat() - 2000);
    }
    CalcSashAssemblies(2);
    const SashRecord &s = State.SashTable[1];
    EXPECT_EQ(s.X1, -1960);
    EXPECT_EQ(s.X2, -840);
    EXPECT_EQ(s.Y1, 40);
    EXPECT_EQ(s.W, 1120);
}

TEST_F(SashAssembliesTest, TSashConstructionMirrorsTheHandedCodes)
{
    Raise("shtulp_window");
    State.ConstrCount = 1;
    State.ConstrTable[1] = ConstrRecord();
    State.ConstrTable[1].ConstrNo = 1;
    State.ConstrTable[1].HasTSash = true;
    CalcSashAssemblies(2);
    State.ConstrTable[1] = ConstrRecord();
    State.ConstrCount = 0;
    // The profile is no T-sash profile: turn-left becomes turn-right.
    EXPECT_EQ(State.SashTable[1].SashCode, 2);
    EXPECT_EQ(State.SashTable[2].SashCode, 1);
    EXPECT_EQ(State.LineModel.SashCodeByNOS(1), 2);
}

TEST_F(SashAssembliesTest, MoreThanAThousandSashesAreRefused)
{
    Raise("base_window");
    State.SashCount = CalcState::MaxSash;
    try {
        CalcSashAssemblies(2);
        // ADD_FAILURE records the failure and carries on, unlike FAIL, which would return and skip
        // the reset of SashCount below.
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SashTable")));
    }
    State.SashCount = 0;
}

TEST_F(SashAssembliesTest, ShtulpConfigurationsRefused)
{
    Raise("shtulp_window");
    TXMLItem *line = Level(1)->NamedItem(QStringLiteral("Lines"))->SubItems(0);
    line->NamedItem(QStringLiteral("CCount"))->SetAsInteger(1);
    EXPECT_THROW(CheckShtulpConfig(), EMathError);
    // CCount goes back to 2 first, so the second refusal can come only from the shtulp value 3.
    // The accepted pair carries 1 and 2.
    line->NamedItem(QStringLiteral("CCount"))->SetAsInteger(2);
    Level(2)->NamedItem(QStringLiteral("Shtulp"))->NamedItem(QStringLiteral("S1"))->SetAsInteger(3);
    EXPECT_THROW(CheckShtulpConfig(), EMathError);
}

TEST_F(SashAssembliesTest, PartnersAndTheShtulpRefusal)
{
    const auto sash = [this](int k, int Shtulp, int Key, int Code) {
        SashRecord &s = State.SashTable[k];
        s.Shtulp = Shtulp;
        s.LI = Key;
        s.SashCode = Code;
        // A stale partner number: a 0 after linking proves that the function clears the field
        // itself.
        s.Partner = 7;
    };
    State.SashCount = 0;
    LinkShtulpSashes();
    EXPECT_EQ(State.ShtulpPartnerMap[-1000], -1000);
    EXPECT_EQ(State.ShtulpPartnerMap[1000], 1000);

    State.SashCount = 3;
    sash(1, 1, 4, 1);
    sash(2, 0, 4, 2); // no shtulp: no partner
    sash(3, 2, 4, 2);
    LinkShtulpSashes();
    EXPECT_EQ(State.SashTable[1].Partner, 3);
    EXPECT_EQ(State.SashTable[2].Partner, 0);
    EXPECT_EQ(State.SashTable[3].Partner, 1);
    EXPECT_EQ(State.ShtulpPartnerMap[1], 3);
    EXPECT_EQ(State.ShtulpPartnerMap[3], 3);

    // Alone at its shtulp: the map entry becomes 0, no refusal.
    State.SashCount = 1;
    // SashCount limits the search: row 3 still holds a match for row 1, but with a count of 1 it
    // is no longer considered.
    LinkShtulpSashes();
    EXPECT_EQ(State.ShtulpPartnerMap[1], 0);

    // The same lone sash is refused once its code is 3; with code 1 it passed just above.
    sash(1, 1, 4, 3);
    EXPECT_THROW(LinkShtulpSashes(), EMathError);
}

TEST_F(SashAssembliesTest, GlassThicknessCountsTheSheetDigits)
{
    // Only the digits of the sheets are added, one at a time, and the gaps between them are
    // skipped: 4-16-4 gives 4 + 4 = 8, 4.4-16-4 gives 4 + 4 + 4 = 12, and 10-12-10 gives 1 + 0 + 1
    // + 0 = 2.
    const struct {
        const char *Name;
        int Thickness;
    } cases[] = {{"4-16-4", 8}, {"4-10-4-10-4", 12}, {"6", 6}, {"10-12-10", 2}, {"", 0}, {"4.4-16-4", 12}};
    for (const auto &c : cases) {
        State.CalcPanes[0].name = QString::fromUtf8(c.Name);
        EXPECT_EQ(GetPaneGlassThickness(0), c.Thickness) << c.Name;
    }
    // The last valid index is PaneCount itself: with a count of 1, index 1 is read and index 2 is
    // a range error.
    State.PaneCount = 1;
    State.CalcPanes[1].name = QStringLiteral("4-16-4");
    EXPECT_EQ(GetPaneGlassThickness(1), 8);
    EXPECT_THROW(GetPaneGlassThickness(2), ERangeError);
    EXPECT_THROW(GetPaneGlassThickness(-1), ERangeError);
}

TEST_F(SashAssembliesTest, NamedCountersReadAsOneLine)
{
    ClearNamedCounters();
    // The first name counted is printed last and loses its underscore, and a count of 1 is left
    // out of the text. The counters live outside the fixture, hence the clearing before and after.
    CountNamedItem(QStringLiteral("_B"), 2);
    CountNamedItem(QStringLiteral("A"));
    QString text;
    NamedCountersToText(QStringLiteral(", "), text);
    EXPECT_EQ(text, QStringLiteral("A, B=2"));
    ClearNamedCounters();
}

} // namespace
