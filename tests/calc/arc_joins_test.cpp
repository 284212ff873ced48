// Straight pieces bent together with the arc they adjoin, and the undo of
// joins that would make the bent piece too long.

#include "calc_fixture.h"

#include "calc/stages/arc_joins.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <gtest/gtest.h>

namespace {

// Runs MarkArcJoins over pieces built under Doc's root and reads back the marks it leaves as named
// sub-items. The constructor sets a merge angle of 5 degrees and a length limit of max(2500, 3000)
// = 3000, so a test that changes neither gets these.
class ArcJoinsTest : public ::testing::Test {
protected:
    ArcJoinsTest()
    {
        State.BindEnvironment(&Fixture.Environment());
        Global(QStringLiteral("ArcMergeAngle"), 5);
        Global(QStringLiteral("ArcMaxLL"), 2500);
        Fixture.Settings().Set(QStringLiteral("Integer"), 5, 3000);
    }
    // The environment belongs to Fixture, which is destroyed right after this body, while the
    // state from Calc() lives on. The binding has to be taken back here or the state would keep a
    // dangling pointer.
    ~ArcJoinsTest() override { State.BindEnvironment(nullptr); }

    void Global(const QString &Name, double Value)
    {
        Fixture.Environment().GlobalConfigDoc().Root()->NamedItem(Name)->SetAsFloat(Value);
    }
    // A piece of contour CI: the list runs contour 0 (before, a piece of
    // contour 1 in between, arc, after).
    TXMLItem *Add(int CI, double R, double L, double A1, double A2)
    {
        TXMLItem *piece = Doc.Root()->New();
        piece->NamedItem(QStringLiteral("CI"))->SetAsInteger(CI);
        piece->NamedItem(QStringLiteral("R"))->SetAsFloat(R);
        piece->NamedItem(QStringLiteral("L"))->SetAsFloat(L);
        piece->NamedItem(QStringLiteral("A1"))->SetAsFloat(A1);
        piece->NamedItem(QStringLiteral("A2"))->SetAsFloat(A2);
        return piece;
    }
    // Goes through IndexOfName because NamedItem creates a missing item, as Add relies on, and
    // reading must not add marks. A missing mark reads as 0, so a test that cares about absence
    // has to ask IndexOfName itself.
    static double Value(TXMLItem *Piece, const char *Name)
    {
        const int at = Piece->IndexOfName(QString::fromLatin1(Name));
        return at < 0 ? 0 : Piece->SubItems(at)->AsFloat();
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    TECXMLParser Doc;
};

TEST_F(ArcJoinsTest, NeighboursWithinTheMergeAngleOfARightAngleAreJoined)
{
    // 88 and 93 lie within 5 of 90, while 84 and 96 are 6 off. Each side is judged alone, so one
    // neighbour may join without the other. The lengths total 600 + 900 + 500 = 2000, under the
    // limit of 3000, so length undoes nothing here.
    const struct {
        double BeforeA2, AfterA1;
        int JoinedBefore, JoinedAfter;
    } cases[] = {{88, 93, 1, 1}, {84, 93, 0, 1}, {90, 96, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.BeforeA2 << " / " << c.AfterA1);
        Doc.Root()->Clear();
        TXMLItem *before = Add(0, 0, 600, 45, c.BeforeA2);
        // Stands between the two in the list, so the arc's neighbour has to be found by contour
        // and not by list position.
        Add(1, 0, 999, 45, 90);
        TXMLItem *arc = Add(0, 700, 900, 90, 90);
        TXMLItem *after = Add(0, 0, 500, c.AfterA1, 30);
        MarkArcJoins(Doc.Root(), 1);
        EXPECT_EQ(Value(before, "Merged"), c.JoinedBefore);
        EXPECT_EQ(Value(before, "MergedB"), c.JoinedBefore);
        EXPECT_EQ(Value(arc, "MergedB"), c.JoinedBefore);
        // The arc takes the joined neighbour's length and the angle at its far end: A1 = 45 of the
        // piece before, A2 = 30 of the piece after.
        EXPECT_EQ(Value(arc, "MergedBL"), c.JoinedBefore ? 600 : 0);
        EXPECT_EQ(Value(arc, "MergedBA"), c.JoinedBefore ? 45 : 0);
        EXPECT_EQ(Value(after, "Merged"), c.JoinedAfter);
        EXPECT_EQ(Value(after, "MergedA"), c.JoinedAfter);
        EXPECT_EQ(Value(arc, "MergedA"), c.JoinedAfter);
        EXPECT_EQ(Value(arc, "MergedAL"), c.JoinedAfter ? 500 : 0);
        EXPECT_EQ(Value(arc, "MergedAA"), c.JoinedAfter ? 30 : 0);
    }
}

// Arc 800 between pieces of 1500: 3800 exceeds max(ArcMaxLL 2500, setting 5).
TEST_F(ArcJoinsTest, JoinsOfATooLongBentPieceAreUndone)
{
    // With the setting at 3000 the 3800 is too long and the joins go at levels 1 and 2; at 4000
    // they stay. Level 5 keeps them even at 3000.
    const struct {
        int MaxArc;
        int Level;
        int Kept;
    } cases[] = {{3000, 1, 0}, {4000, 1, 1}, {3000, 2, 0}, {3000, 5, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.MaxArc << " level " << c.Level);
        Fixture.Settings().Set(QStringLiteral("Integer"), 5, c.MaxArc);
        Doc.Root()->Clear();
        TXMLItem *before = Add(0, 0, 1500, 45, 90);
        TXMLItem *arc = Add(0, 600, 800, 90, 90);
        TXMLItem *after = Add(0, 0, 1500, 90, 45);
        MarkArcJoins(Doc.Root(), c.Level);
        // Both joins go together, although dropping one alone would already bring 3800 down to
        // 2300.
        EXPECT_EQ(Value(arc, "MergedB"), c.Kept);
        EXPECT_EQ(Value(arc, "MergedA"), c.Kept);
        EXPECT_EQ(Value(before, "Merged"), c.Kept);
        EXPECT_EQ(Value(after, "Merged"), c.Kept);
        // The arc keeps what it would have been joined with.
        EXPECT_EQ(Value(arc, "MergedBL"), 1500);
        EXPECT_EQ(Value(arc, "MergedAL"), 1500);
    }
}

TEST_F(ArcJoinsTest, EarlierMarksGoAndALoneArcIsLeftAlone)
{
    TXMLItem *before = Add(0, 0, 600, 45, 90);
    TXMLItem *arc = Add(0, 700, 900, 90, 90);
    Add(0, 0, 500, 90, 30);
    // The only piece of its contour: the straight piece listed just before it belongs to contour 0
    // and does not count as a neighbour.
    TXMLItem *lone = Add(1, 300, 900, 90, 90);
    MarkArcJoins(Doc.Root(), 1);
    ASSERT_EQ(Value(arc, "MergedB"), 1);
    EXPECT_LT(lone->IndexOfName(QStringLiteral("MergedB")), 0);

    // At angle 0 even an exact 90 no longer joins, so the second run only removes. Lengths and
    // angles go too, whereas undoing a too long piece leaves MergedBL and MergedAL on the arc.
    Global(QStringLiteral("ArcMergeAngle"), 0);
    MarkArcJoins(Doc.Root(), 1);
    for (const char *name : {"Merged", "MergedB", "MergedA", "MergedBL", "MergedBA", "MergedAL", "MergedAA"}) {
        EXPECT_LT(arc->IndexOfName(QString::fromLatin1(name)), 0) << name;
        EXPECT_LT(before->IndexOfName(QString::fromLatin1(name)), 0) << name;
    }
}

} // namespace
