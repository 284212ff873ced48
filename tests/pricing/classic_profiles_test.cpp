/*
 * Checks what the classic pricing panel does when its profile and glazing bar pages are shown.
 * Depending on the default mode NDEF, the construction type and the contours, special profiles on
 * bottom edges are placed, asked for, removed or left alone. Other tests reload stored profiles
 * against the current system and refill the glazing bar list. Each test sets up the designer,
 * catalogue and model first, since the page handlers read them when called.
 */
#include "classic_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/classic/edge_profile_dialog.h"

#include <set>

namespace {

using Answer = EdgeProfileDialog::Answer;

// The records that carry profiles, by their index.
std::set<std::size_t> SetRecords(const std::vector<SegmentProfileRecord> &Table)
{
    // Records without Set are skipped, so an empty table and one holding only unset records
    // compare as equal.
    std::set<std::size_t> set;
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (Table[i].Set)
            set.insert(i);
    }
    return set;
}

class ClassicSpecialProfilePage : public ClassicPanelTest {
protected:
    // The sender makes the difference: with one the page may ask the user, with null it works
    // silently.
    void ShowPage(bool ByUser) { Panel.TabSheet4Show(ByUser ? &Panel.TabSheet4 : nullptr); }

    void SetBalcony(bool Left, bool Right)
    {
        Designer.Tip = 3;
        const int sizes[] = {1400, 1200, 1400, 1200, 2100, 700}; // B1 .. B6
        for (int n = 1; n <= 6; ++n)
            Designer.Spins[QStringLiteral("BSpinEdit%1").arg(n)] = sizes[n - 1];
        // At most one of the three flags is set: a left window only, a right window only, or both.
        Designer.Flags[QStringLiteral("RadioButton1")] = Left && !Right;
        Designer.Flags[QStringLiteral("RadioButton2")] = Right && !Left;
        Designer.Flags[QStringLiteral("RadioButton3")] = Left && Right;
    }
};

} // namespace

// The bottom edge of the 1000 x 800 rectangle is its third edge.
TEST_F(ClassicSpecialProfilePage, TheDefaultModeDecidesWhetherTheBottomEdgeIsAskedOrPlaced)
{
    // NDEF 1 places the profile without a question, 0 asks only when the page is shown with a
    // sender, and 2 neither asks nor places.
    const struct {
        int NDEF;
        bool ByUser;
        int Asked;
        bool Placed;
    } cases[] = {
        {1, false, 0, true}, {1, true, 0, true},   {0, false, 0, false},
        {0, true, 1, true},  {2, true, 0, false},  {2, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "NDEF " << c.NDEF << (c.ByUser ? " shown" : " silent"));
        // The table and the scripted user are reset for each case; otherwise a profile placed
        // earlier or an old count of questions would carry over.
        Special().clear();
        SpecialUser = DialogUser{{Answer::Set}, 0};
        SetFirstNDEF(c.NDEF);
        ShowPage(c.ByUser);
        EXPECT_EQ(SpecialUser.Asked, c.Asked);
        // Records are indexed from zero, so the third edge is record 2.
        EXPECT_EQ(SetRecords(Special()), c.Placed ? std::set<std::size_t>{2} : std::set<std::size_t>{});
        if (c.Placed) {
            EXPECT_EQ(Special()[2].Slots[0].ARTICUL, QStringLiteral("SP30"));
            EXPECT_TRUE(Special()[2].Slots[1].ARTICUL.isEmpty());
        }
    }
}

TEST_F(ClassicSpecialProfilePage, ABalconyBlockHandsOverItsDoorAndWindowLines)
{
    // Each rectangle takes four records and its bottom edge is the third, so contour n has its
    // bottom at 4n + 2: 2, 6 and 10. With two windows the door is the middle contour, which is why
    // 6 is absent there. Neighbouring contours lie 1 apart: the left window ends at 1200, the door
    // runs from 1201 to 1901 and the right window starts at 1902.
    const struct {
        const char *Name;
        bool Left;
        bool Right;
        int NDEF;
        std::vector<QRectF> Contours;
        std::set<std::size_t> Placed;
    } cases[] = {
        // Right window only: the door from 1 + B6 to 1, the window from 2 + B6 to 2 + B6 + B4.
        {"right window", false, true, 1, {QRectF(1, 0, 700, 2100), QRectF(702, 0, 1200, 1400)}, {2, 6}},
        // Two windows and NDEF 3: both window bottoms, no door.
        {"two windows",
         true,
         true,
         3,
         {QRectF(0, 0, 1200, 1400), QRectF(1201, 0, 700, 2100), QRectF(1902, 0, 1200, 1400)},
         {2, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Special().clear();
        SetBalcony(c.Left, c.Right);
        SetFirstNDEF(c.NDEF);
        SetClassicModel(Calc().LineModel, c.Contours, 10);
        ShowPage(false);
        EXPECT_EQ(SpecialUser.Asked, 0);
        EXPECT_EQ(SetRecords(Special()), c.Placed);
    }
}

TEST_F(ClassicSpecialProfilePage, ALaterTypeThatIsNoWindowGetsNoneOrLosesThemByDefault)
{
    DataSet &types = Fixture.Set(QStringLiteral("constrtypes"));
    AppendRecord(types, [&] {
        types.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дверь"));
        types.FieldByName(QStringLiteral("IW"))->SetAsInteger(0);
    });
    // The new type, with IW 0, is listed second and selected, so the page has to look up the
    // chosen type and not the first one.
    Panel.ComboBoxCTypes.SetItems({QStringLiteral("Окно"), QStringLiteral("Дверь")});
    Panel.ComboBoxCTypes.SetItemIndex(1);

    // For a window this mode with a sender would ask once; here no question may come.
    SetFirstNDEF(0);
    ShowPage(true);
    EXPECT_EQ(SpecialUser.Asked, 0);
    EXPECT_TRUE(SetRecords(Special()).empty());

    // A placed profile on the bottom edge is taken off by the default placement.
    Special().assign(4, SegmentProfileRecord{});
    Special()[2].Set = true;
    // A leftover value besides the flag shows that the whole record is reset, not just Set.
    Special()[2].X1 = 100;
    // The mode that places a profile on a window takes it off for this type.
    SetFirstNDEF(1);
    ShowPage(false);
    EXPECT_TRUE(SetRecords(Special()).empty());
    EXPECT_EQ(Special()[2].X1, 0);
}

TEST_F(ClassicSpecialProfilePage, AConstructionOfOneByOneIsRefreshedButGetsNothing)
{
    // NDEF 1 would normally place a profile at once, so the empty table below is due to the 1 x 1
    // size. The dialog's list and the page image must be filled all the same.
    SetClassicModel(Calc().LineModel, {QRectF(0, 0, 1, 1)}, 1);
    SetFirstNDEF(1);
    ShowPage(true);
    EXPECT_EQ(PricprF().ComboBox1.Items(), QStringList{QStringLiteral("SP30")});
    EXPECT_FALSE(Panel.Images[3].isNull());
    EXPECT_TRUE(Special().empty());
}

TEST_F(ClassicSpecialProfilePage, PlacedProfilesFollowTheSystemByOfferTextOrWidthOrKeepTheirName)
{
    AddSpecialProfile(QStringLiteral("ALIEN"), QStringLiteral("Чужой"), 0, true);
    AddExtender(QStringLiteral("R20"), 20, QString());
    AddExtender(QStringLiteral("OLDR"), 35, QString(), true);
    // Three cases are stored. OLD30 has an offer text that leads to SP30 although its case
    // differs. ALIEN finds no counterpart and keeps its name. OLDR has no offer text and is
    // matched by its stored width of 20, which is R20's, not by the 35 it was added with.
    Special().assign(1, SegmentProfileRecord{});
    Special()[0].Set = true;
    Special()[0].Slots[0].ARTICUL = QStringLiteral("OLD30");
    Special()[0].Slots[0].OFFERDSC = QStringLiteral("sp30");
    Special()[0].Slots[1].ARTICUL = QStringLiteral("ALIEN");
    Extenders().assign(1, SegmentProfileRecord{});
    Extenders()[0].Set = true;
    Extenders()[0].Slots[0].ARTICUL = QStringLiteral("OLDR");
    Extenders()[0].Slots[0].W = 20;

    Panel.LoadProfilesExecute(nullptr);

    EXPECT_EQ(Special()[0].Slots[0].ARTICUL, QStringLiteral("SP30"));
    EXPECT_EQ(Special()[0].Slots[0].W, 30);
    EXPECT_EQ(Special()[0].Slots[1].ARTICUL, QStringLiteral("ALIEN"));
    EXPECT_EQ(Special()[0].Slots[1].W, 45);
    EXPECT_EQ(Extenders()[0].Slots[0].ARTICUL, QStringLiteral("R20"));
    // The extender list offers an empty choice and R20; OLDR is not among them.
    EXPECT_EQ(RasprF().ComboBox2.Items(), QStringList({QString(), QStringLiteral("R20")}));
    EXPECT_EQ(PricprF().NDEF[1], 0);
}

TEST_F(ClassicPanelTest, TheGlazingBarPageKeepsTheChosenTypeWhileItIsOffered)
{
    DataSet &inners = Fixture.Set(QStringLiteral("t_inners"));
    AppendRecord(inners, [&] {
        inners.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        inners.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Шпросс18"));
        inners.FieldByName(QStringLiteral("W"))->SetAsFloat(18);
    });
    // The old list has the chosen name at index 0, while the refilled list has it at 1. The
    // selection must follow the name, not the index.
    Designer.RasbInState = {{QStringLiteral("Шпросс18")}, 0, {}};
    Panel.TabSheet8Show(nullptr);
    EXPECT_EQ(Designer.RasbInState.Items, QStringList({QStringLiteral("Шпросс26"), QStringLiteral("Шпросс18")}));
    EXPECT_EQ(Designer.RasbInState.ItemIndex, 1);
    // infoin runs parallel to Items, so entry 1 must describe the same bar; the size is asserted
    // first because the next line indexes it.
    ASSERT_EQ(Designer.RasbInState.infoin.size(), 2u);
    EXPECT_EQ(Designer.RasbInState.infoin[1].W, 18);
    EXPECT_TRUE(Designer.Calls.contains(QStringLiteral("RisovSost(0:)")));

    // The old list now holds only a name that t_inners lacks, so there is nothing to keep and the
    // selection falls back to the first entry.
    Designer.RasbInState.Items = {QStringLiteral("Нет такого")};
    Panel.TabSheet8Show(nullptr);
    EXPECT_EQ(Designer.RasbInState.ItemIndex, 0);
}

TEST_F(ClassicPanelTest, AGraphicModelOnlyRebuildsTheSpecialEdges)
{
    // With this Tip even NDEF 1 and a sender place no profile. The first page only rebuilds the
    // line model's special edges, and the glazing bar page makes no designer call.
    Designer.Tip = 7;
    SetFirstNDEF(1);
    Panel.TabSheet4Show(&Panel.TabSheet4);
    Panel.TabSheet8Show(nullptr);
    EXPECT_EQ(Calc().LineModel.SpecialEdgeCount(), 1);
    EXPECT_TRUE(Special().empty());
    EXPECT_TRUE(Designer.Calls.isEmpty());
}
