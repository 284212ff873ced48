// The panel's pages: the order page, the articles and the default special
// profiles of the bottom frame edges.

#include "pricing_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// S1 names the item of an edge's configuration record whose text is the profile. SAuto is a number
// below that item: SetExplicit writes 1 for a profile chosen by hand, and the panel leaves 0 on
// one it assigned itself.
const ModelName S1("S1");
const ModelName SAuto("SAuto");

// A frame contour by its box; the model's Y grows upwards.
struct Frame {
    // Because Y grows upwards, Top is the larger number: {0, 1400, 1200, 0} is 1200 wide and 1400
    // high.
    double Left, Top, Right, Bottom;
};

// An editor half that records the bar dialogs and drawings, with what the
// model said at that moment; it may be told to fail.
class BarDialogView : public ZkImageView {
public:
    explicit BarDialogView(CalcState &Calc)
        : FCalc(Calc)
    {
    }
    void Paint(TZkImage &) override {}
    void MakeAlign(TZkImage &) override {}
    void EditLineProperties(TZkImage &, bool) override {}
    void EditBarProperties(TZkImage &Image) override
    {
        // The mark and the tip are read while the dialog is open, since the panel changes the mark
        // back afterwards and a later look would miss it. The line is recorded before the throw
        // below, so a failing dialog still counts as opened.
        Dialogs << QStringLiteral("%1:%2 mark %3 tip %4")
                       .arg(Image.SelectContur())
                       .arg(Image.SelectIndex())
                       .arg(Int(Image.DConfig(), mn::MarkID))
                       .arg(FCalc.Designer().ModelTip());
        if (Fail)
            throw EMathError(QStringLiteral("dialog failed"));
    }
    void DrawBar(TZkImage &, const TXMLItem &, int) override {}
    double TextHeight(const QString &) override { return 12; }
    double TextWidth(const QString &) override { return 0; }
    void PrintSizeRec(TZkImage &, TXMLItem *) override {}
    void GetModelDraw(TZkImage &Image, QPaintDevice &, int DLevel, int MarginX, int MarginY, int, int, int FColor,
                      int DrawContur, bool, bool, bool, bool) override
    {
        // MaxLevel and FontSizesO are read from the model inside the call because the panel sets
        // them for the drawing and puts them back after it. This is the one moment when a test can
        // see them.
        Draws << QStringLiteral("level %1 margins %2 %3 colour %4 contour %5 max level %6 font %7")
                     .arg(DLevel)
                     .arg(MarginX)
                     .arg(MarginY)
                     .arg(FColor)
                     .arg(DrawContur)
                     .arg(Int(Image.DConfig(), ModelName("MaxLevel")))
                     .arg(Int(Image.DConfig(), ModelName("FontSizesO")));
        if (Fail)
            throw EMathError(QStringLiteral("drawing failed"));
    }

    QStringList Dialogs;
    QStringList Draws;
    bool Fail = false;

private:
    CalcState &FCalc;
};

// Tests call Draw first, then change the model or the tables, then call TabSheetModelShow and
// compare Profiles, Dialogs or Draws. Calling it without an argument stands for the program
// refreshing the page; passing the tab sheet stands for the user opening it, which alone brings
// dialogs and the preview.
class SpecialProfilePage : public ::testing::Test {
protected:
    SpecialProfilePage()
        : View(Calc())
    {
        // "Окно" is the single construction type on offer and is selected, so a contour without a
        // type of its own counts as a window.
        World.Panel.ComboBoxCTypes.SetItems({QStringLiteral("Окно")});
        World.Panel.ComboBoxCTypes.SetItemIndex(0);
    }

    // The frames as the model's level 0, raised, with the fixture's Config
    // whose first special profile (SP30) is used by Mode.
    void Draw(const std::vector<Frame> &Frames, int Mode)
    {
        // This destroys the model of an earlier Draw, and with it the items and type names a test
        // took from it or wrote to it. The last step of Draw therefore points the designer at the
        // new model, and tests fetch their items again.
        Model = std::make_unique<TZkImage>();
        TXMLItem *conturs = Item(Model->LevelItem(0), mn::Conturs);
        for (const Frame &frame : Frames) {
            TXMLItem *contur = conturs->New(QStringLiteral("Item"));
            // The corners run from the top left to the right and then down, which is clockwise
            // with Y upwards. Edges start at their first vertex, so as drawn here they come in the
            // order top, right, bottom, left.
            for (const auto &[x, y] : {std::pair{frame.Left, frame.Top}, std::pair{frame.Right, frame.Top},
                                       std::pair{frame.Right, frame.Bottom}, std::pair{frame.Left, frame.Bottom}}) {
                TXMLItem *vertex = contur->New(QStringLiteral("Item"));
                SetNum(vertex, mn::X, x);
                SetNum(vertex, mn::Y, y);
                SetNum(vertex, mn::R, 0);
            }
        }
        TXMLItem *config = Model->Root()->NamedItem(QStringLiteral("Config"));
        config->CopyFrom(&World.Fixture.Config());
        // Mode is written after the copy, so the fixture's own NDef cannot replace it. It goes to
        // the first item below L0, the special profile SP30 that the tests expect to see assigned.
        SetInt(FindItem(config, mn::L0)->SubItems(0), ModelName("NDef"), Mode);
        // The frames were written to level 0, while Contur and the helpers built on it read level
        // 1. Without raising the model they would have no contours to look at.
        Model->SetLevel(9);
        Model->SetView(&View);
        World.Designer.Model = Model.get();
    }

    // Index counts the contours in the order of the frames given to Draw and must name an existing
    // one, as the found items are used without a check.
    const TXMLItem &Contur(int Index) const
    {
        return *FindItem(Model->LevelItem(1), mn::Conturs)->SubItems(Index);
    }
    // The edge of Contur from its vertex Vertex to the next.
    int Direction(int Index, int Vertex) const
    {
        const TXMLItem &contur = Contur(Index);
        const TXMLItem *start = contur.SubItems(Vertex);
        // The remainder closes the contour: with four vertices the edge from vertex 3 ends at (3 +
        // 1) % 4 = 0.
        const TXMLItem *end = contur.SubItems((Vertex + 1) % contur.Count());
        return SegmentDirection(Num(start, mn::X), Num(start, mn::Y), Num(end, mn::X), Num(end, mn::Y), 0);
    }
    // Finds the edge by its direction, 4 being the bottom, instead of relying on a fixed vertex
    // number on the raised level. It gives -1 when no edge runs that way, so callers that use the
    // result as an index need a contour with a bottom edge.
    int BottomEdge(int Index) const
    {
        for (int vertex = 0; vertex < Contur(Index).Count(); ++vertex) {
            if (Direction(Index, vertex) == 4)
                return vertex;
        }
        return -1;
    }
    // An edge has no item of its own: its configuration record is reached through the vertex it
    // starts from.
    TXMLItem *Record(int Index, int Vertex) const { return Model->GetConfigRecord(Contur(Index).SubItems(Vertex)); }
    // Imitates a choice made by hand on the bottom edge. It needs a drawn model, and the SAuto of
    // 1 is what sets this profile apart from one the panel may replace.
    void SetExplicit(int Index, const QString &Profile)
    {
        TXMLItem *s1 = Item(Record(Index, BottomEdge(Index)), S1);
        s1->SetText(Profile);
        SetInt(s1, SAuto, 1);
    }
    // Every edge with a special profile: "contour:direction=profile".
    QStringList Profiles() const
    {
        // Edges without a profile are left out, so an empty list means that nothing is assigned
        // anywhere. The entries follow contour and then vertex order, and they name the direction
        // instead of the vertex, so the expected lists do not depend on where a contour starts.
        QStringList found;
        const int count = FindItem(Model->LevelItem(1), mn::Conturs)->Count();
        for (int index = 0; index < count; ++index) {
            for (int vertex = 0; vertex < Contur(index).Count(); ++vertex) {
                const QString profile = Txt(Record(index, vertex), S1);
                if (!profile.isEmpty())
                    found << QStringLiteral("%1:%2=%3").arg(index).arg(Direction(index, vertex)).arg(profile);
            }
        }
        return found;
    }
    // A later construction type (F 1) of that IW for contour Index, the
    // panel taking a type per contour.
    void SecondType(int Index, int IW)
    {
        // Adds the type to the table and then names a type for each contour on level 1, so it has
        // to follow Draw. A further Draw drops those names but keeps the table row.
        DataSet &types = World.Fixture.Set(QStringLiteral("constrtypes"));
        types.Append();
        types.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дверь"));
        types.FieldByName(QStringLiteral("IW"))->SetAsInteger(IW);
        types.Post();
        TXMLItem *cache = World.Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(
            QStringLiteral("ConstrTypes"));
        cache->NamedItem(QStringLiteral("Дверь"))->NamedItem(QStringLiteral("F"))->SetAsInteger(1);
        TXMLItem *named = Model->LevelItem(1)->NamedItem(QStringLiteral("ConstrTypes"));
        for (int contur = 0; contur < FindItem(Model->LevelItem(1), mn::Conturs)->Count(); ++contur) {
            // The door's contour gets its name in lower case although the table and the cache
            // spell it "Дверь", so tests using this helper also meet a difference in letter case.
            named->NamedItem(SKey(contur))->NamedItem(QStringLiteral("Name"))->SetText(
                contur == Index ? QStringLiteral("дверь") : QStringLiteral("Окно"));
        }
        World.Panel.CheckBoxDistConstrTypes.SetCheckedSilently(true);
    }

    // The order of these members matters: Model is destroyed first, then the View it was given,
    // and World last.
    PanelWorld World;
    BarDialogView View;
    std::unique_ptr<TZkImage> Model;
};

const std::vector<Frame> Window = {{0, 1400, 1200, 0}};
// Window, door, window under one top, the door reaching lower.
const std::vector<Frame> BalconyBlock = {{0, 2100, 700, 800}, {700, 2100, 1500, 0}, {1500, 2100, 2200, 800}};

} // namespace

// Runs the modes over a single window and a balcony block. Mode 1 takes every bottom edge, mode 3
// leaves out the door of a balcony block, and modes 0 and 2 assign nothing.
TEST_F(SpecialProfilePage, ModesPutTheDefaultProfileOnBottomEdges)
{
    struct Case {
        const char *Name;
        std::vector<Frame> Frames;
        int Mode;
        QStringList Expected;
    };
    std::vector<Frame> uneven = BalconyBlock;
    // A difference of 0.1 against the other tops at 2100 is enough for the three frames to stop
    // being a balcony block, so in mode 3 the door gets the profile like its neighbours.
    uneven[2].Top = 2099.9;
    const std::vector<Case> cases = {
        {"mode 1: the bottom edge only", Window, 1, {QStringLiteral("0:4=SP30")}},
        {"mode 3 outside a balcony block", Window, 3, {QStringLiteral("0:4=SP30")}},
        {"mode 3 skips the door", BalconyBlock, 3, {QStringLiteral("0:4=SP30"), QStringLiteral("2:4=SP30")}},
        {"mode 3, tops differing",
         uneven,
         3,
         {QStringLiteral("0:4=SP30"), QStringLiteral("1:4=SP30"), QStringLiteral("2:4=SP30")}},
        {"mode 1 with the door",
         BalconyBlock,
         1,
         {QStringLiteral("0:4=SP30"), QStringLiteral("1:4=SP30"), QStringLiteral("2:4=SP30")}},
        {"mode 0 assigns nothing", Window, 0, {}},
        {"another mode assigns nothing", Window, 2, {}},
    };
    for (const Case &c : cases) {
        // A new model for each case keeps the profiles assigned in one case out of the next.
        Draw(c.Frames, c.Mode);
        World.Panel.TabSheetModelShow();
        EXPECT_EQ(Profiles(), c.Expected) << c.Name;
    }
    // These hold for all the cases together, mode 0 included, because the page was shown without a
    // sender.
    EXPECT_TRUE(View.Dialogs.isEmpty());
    EXPECT_TRUE(View.Draws.isEmpty());
}

// Both halves start with SPX set by hand on the first window. Mode 4 keeps it and fills only the
// second window; mode 1 replaces it with SP30.
TEST_F(SpecialProfilePage, ExplicitProfilesStayInModeFourOnly)
{
    const std::vector<Frame> twoWindows = {{0, 1400, 1000, 0}, {1000, 1400, 2000, 0}};
    Draw(twoWindows, 4);
    SetExplicit(0, QStringLiteral("SPX"));
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), (QStringList{QStringLiteral("0:4=SPX"), QStringLiteral("1:4=SP30")}));

    Draw(twoWindows, 1);
    SetExplicit(0, QStringLiteral("SPX"));
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), (QStringList{QStringLiteral("0:4=SP30"), QStringLiteral("1:4=SP30")}));
    // SAuto falls from 1 to 0 along with the replaced text, so the new profile is known as an
    // automatic one.
    EXPECT_EQ(Int(FindItem(Record(0, BottomEdge(0)), S1), SAuto), 0);
}

TEST_F(SpecialProfilePage, AutomaticProfilesOffTheBottomAreCleared)
{
    Draw(Window, 1);
    // The edge to the right of the top left corner is the top.
    const int top = BottomEdge(0) ^ 2;
    // Only the text is set, without SAuto, so this counts as an automatic profile. The index is
    // that of the opposite edge: in a contour of four vertices, xor 2 swaps 0 with 2 and 1 with 3.
    Item(Record(0, top), S1)->SetText(QStringLiteral("SP30"));
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), QStringList{QStringLiteral("0:4=SP30")});
}

// Goes through three states of the second contour's type: a door with IW 0, the same type with IW
// 1, and IW 0 again in mode 0. IW decides whether the contour is treated as a window, not the
// type's name.
TEST_F(SpecialProfilePage, ALaterTypeThatIsNoWindowGetsNoProfile)
{
    const std::vector<Frame> windowAndDoor = {{0, 2100, 1000, 800}, {1000, 2100, 1800, 0}};
    Draw(windowAndDoor, 1);
    SecondType(1, 0);
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), QStringList{QStringLiteral("0:4=SP30")});

    // A later type that is a window is treated like the first.
    Draw(windowAndDoor, 1);
    // Edit works on the current row, so the cursor is put on the door type before its IW is
    // changed.
    World.Fixture.Set(QStringLiteral("constrtypes")).Locate(QStringLiteral("NAME"), QStringLiteral("Дверь"));
    DataSet &types = World.Fixture.Set(QStringLiteral("constrtypes"));
    types.Edit();
    types.FieldByName(QStringLiteral("IW"))->SetAsInteger(1);
    types.Post();
    // The names written by SecondType went with the earlier model, so they are written again. "S0"
    // and "S1" are the keys of contours 0 and 1 here; this "S1" has nothing to do with the profile
    // item of the same name.
    TXMLItem *named = Model->LevelItem(1)->NamedItem(QStringLiteral("ConstrTypes"));
    named->NamedItem(QStringLiteral("S1"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Дверь"));
    named->NamedItem(QStringLiteral("S0"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Окно"));
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), (QStringList{QStringLiteral("0:4=SP30"), QStringLiteral("1:4=SP30")}));

    // Opened by the user in mode 0, only the window's bottom edge asks.
    Draw(windowAndDoor, 0);
    // There is no new Locate, so this relies on the cursor still standing on the door row after
    // the page was shown.
    types.Edit();
    types.FieldByName(QStringLiteral("IW"))->SetAsInteger(0);
    types.Post();
    named = Model->LevelItem(1)->NamedItem(QStringLiteral("ConstrTypes"));
    named->NamedItem(QStringLiteral("S0"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Окно"));
    named->NamedItem(QStringLiteral("S1"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Дверь"));
    World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel);
    // An assertion, because the next line reads the first entry. The blank at the end of the
    // expected prefix closes the vertex number, so that 2 cannot pass for 20.
    ASSERT_EQ(View.Dialogs.size(), 1);
    EXPECT_TRUE(View.Dialogs[0].startsWith(QStringLiteral("0:%1 ").arg(BottomEdge(0)))) << qPrintable(View.Dialogs[0]);
}

// The checked box outweighs the mode and the choice by hand: mode 1 would assign SP30 here, and
// SPX carries SAuto 1, yet no edge keeps a profile.
TEST_F(SpecialProfilePage, AFictitiousFrameTakesTheProfilesOff)
{
    Draw(Window, 1);
    SetExplicit(0, QStringLiteral("SPX"));
    World.Panel.FBox1.SetCheckedSilently(true);
    World.Panel.TabSheetModelShow();
    EXPECT_EQ(Profiles(), QStringList{});
}

// The door is asked about as well, since it is mode 3 and not mode 0 that passes over it. During a
// dialog the edge is marked by its ConfigID, and the mark is back at 0 when the page is done.
TEST_F(SpecialProfilePage, ModeZeroAsksPerBottomEdgeOnlyWhenTheUserOpensThePage)
{
    Draw(BalconyBlock, 0);
    World.Panel.TabSheetModelShow();
    EXPECT_TRUE(View.Dialogs.isEmpty());
    EXPECT_TRUE(World.Prompt.PanelShown.isEmpty());

    World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel);
    QStringList expected;
    for (int contur = 0; contur < 3; ++contur) {
        const int edge = BottomEdge(contur);
        expected << QStringLiteral("%1:%2 mark %3 tip 7")
                        .arg(contur)
                        .arg(edge)
                        .arg(Int(Contur(contur).SubItems(edge), mn::ConfigID));
    }
    EXPECT_EQ(View.Dialogs, expected);
    // The panel is hidden before each dialog and shown after it, not once around all three, hence
    // three pairs of false and true.
    EXPECT_EQ(World.Prompt.PanelShown, (QList<bool>{false, true, false, true, false, true}));
    EXPECT_EQ(World.Designer.Tip, 7);
    EXPECT_EQ(Int(Model->DConfig(), mn::MarkID), 0);
    EXPECT_EQ(Model->SelectType(), 0);
}

// The error has to reach the caller, but the panel must be shown again and the mark taken off on
// the way out. Otherwise a failed dialog would leave the user without a panel and the model with
// an edge still marked.
TEST_F(SpecialProfilePage, AFailingBarDialogLeavesThePanelShownAndTheModelInGraphicMode)
{
    Draw(Window, 0);
    View.Fail = true;
    EXPECT_THROW(World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel), Exception);
    EXPECT_EQ(View.Dialogs.size(), 1);
    EXPECT_EQ(World.Prompt.PanelShown, (QList<bool>{false, true}));
    EXPECT_EQ(World.Designer.Tip, 7);
    EXPECT_EQ(Int(Model->DConfig(), mn::MarkID), 0);
}

TEST_F(SpecialProfilePage, OnlyAGraphicModelIsTouched)
{
    Draw(Window, 1);
    // The other tests run with tip 7. With -7 even mode 1 and an opening by the user change
    // nothing, though the same model would otherwise get SP30 and a preview.
    World.Designer.Tip = -7;
    World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel);
    EXPECT_EQ(Profiles(), QStringList{});
    EXPECT_TRUE(View.Draws.isEmpty());
}

TEST_F(SpecialProfilePage, ThePreviewDrawsTheResultLevelOnlyForTheUser)
{
    Draw(Window, 1);
    World.Panel.State().DrawingColor = 0xC0C0C0;
    World.Panel.TabSheetModelShow();
    EXPECT_TRUE(View.Draws.isEmpty());
    World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel);
    // The colour is DrawingColor in decimal: 0xC0C0C0 is 192 * 65536 + 192 * 256 + 192 = 12632256.
    // Max level 1 and font 8 apply during the drawing; the checks below find MaxLevel at 100
    // again.
    EXPECT_EQ(View.Draws, QStringList{QStringLiteral("level 9 margins 25 25 colour 12632256 contour -1 max level 1 font 8")});
    EXPECT_EQ(World.Panel.ImageSProfiles.size(), World.Panel.ImageSProfilesSize);
    EXPECT_EQ(Int(Model->DConfig(), ModelName("MaxLevel")), 100);

    View.Fail = true;
    // The settings made for the drawing are put back even when it throws, so a failed preview does
    // not leave the model limited to level 1.
    EXPECT_THROW(World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel), Exception);
    EXPECT_EQ(Int(Model->DConfig(), ModelName("MaxLevel")), 100);
    EXPECT_EQ(Int(Model->DConfig(), ModelName("FontSizesO")), 0);

    // Without an editor half the preview stays blank.
    Model->SetView(nullptr);
    // View.Fail is still set, so a drawing through the old editor half would throw here instead of
    // leaving the image white.
    World.Panel.TabSheetModelShow(&World.Panel.TabSheetModel);
    EXPECT_EQ(World.Panel.ImageSProfiles.pixelColor(10, 10), QColor(Qt::white));
}

// --- the order page ------------------------------------------------------------

namespace {

class OrderHandlers : public ::testing::Test {
protected:
    // Returned by reference, so the state and the fields seen by a test are those the panel's
    // handlers have just changed.
    DataSet &Offers() { return World.Fixture.Set(QStringLiteral("offers")); }
    Field &OfferField(const char *Name) { return *Offers().FieldByName(QString::fromLatin1(Name)); }

    PanelWorld World;
};

} // namespace

// Both dates are in the state from the start, yet a picker's change writes its own field alone:
// after the first call ACTDATE is still null. The order is put into the Edit state and not posted.
TEST_F(OrderHandlers, TheDatePickersWriteTheirOwnFields)
{
    PricingPanel &panel = World.Panel;
    panel.State().OfferDate = QStringLiteral("2026-03-02");
    panel.State().ReadyDate = QStringLiteral("2026-04-15");
    panel.DTOfferReadyChange(&panel.DTOfferReady);
    EXPECT_EQ(Offers().State(), DataSetState::Edit);
    EXPECT_EQ(OfferField("ZREADYD").AsDateTime().date(), QDate(2026, 4, 15));
    EXPECT_TRUE(OfferField("ACTDATE").IsNull());

    panel.DTOfferDateChange(&panel.DTOfferDate);
    EXPECT_EQ(OfferField("ACTDATE").AsDateTime().date(), QDate(2026, 3, 2));
    EXPECT_EQ(OfferField("ZREADYD").AsDateTime().date(), QDate(2026, 4, 15));
}

// Posting first leaves the order in Browse, so the click itself has to open the edit. The number
// goes 1, 2, 1, 0.
TEST_F(OrderHandlers, TheNumberSpinEditsTheOrderInBrowseState)
{
    Offers().Edit();
    OfferField("NONAKL").SetAsInteger(1);
    Offers().Post();
    ASSERT_EQ(Offers().State(), DataSetState::Browse);
    World.Panel.SpinButton1.UpClick();
    EXPECT_EQ(OfferField("NONAKL").AsInteger(), 2);
    EXPECT_EQ(Offers().State(), DataSetState::Edit);
    World.Panel.SpinButton1.DownClick();
    World.Panel.SpinButton1.DownClick();
    EXPECT_EQ(OfferField("NONAKL").AsInteger(), 0);
}

TEST_F(OrderHandlers, PickersWriteAChosenIDAndNothingWithoutAChoice)
{
    PricingPanel &panel = World.Panel;
    panel.DButton.Click();
    panel.MButton.Click();
    // The lists were offered, but nothing was chosen. The order must then stay in Browse, as an
    // opened edit would look like a change.
    EXPECT_EQ(World.Prompt.PickedLists, (QStringList{QStringLiteral("Directions"), QStringLiteral("managers")}));
    EXPECT_EQ(Offers().State(), DataSetState::Browse);

    World.Prompt.PickedListID = 7;
    panel.DButton.Click();
    EXPECT_EQ(OfferField("DIRECTID").AsInteger(), 7);
    World.Prompt.PickedListID = 3;
    panel.MButton.Click();
    EXPECT_EQ(OfferField("MANAGERID").AsInteger(), 3);
}

// The two clients have different discounts, so the 7 expected at the end can come only from client
// 5 and not from client 4 with its 3.
TEST_F(OrderHandlers, AChosenCustomerBringsTheClientsDataAndDiscounts)
{
    DataSet &clients = World.Fixture.Set(QStringLiteral("Clients"));
    for (const auto &[id, discount] : {std::pair{4, "3"}, std::pair{5, "7"}}) {
        clients.Append();
        clients.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        clients.FieldByName(QStringLiteral("RS1"))->SetAsString(QString::fromLatin1(discount));
        clients.Post();
    }
    int copies = 0;
    World.Panel.OnSetClientData = [&] { ++copies; };

    World.Panel.CButton.Click();
    EXPECT_EQ(World.Prompt.PickedLists, QStringList{QStringLiteral("Clients editable")});
    EXPECT_EQ(Offers().State(), DataSetState::Browse);
    EXPECT_EQ(copies, 0);

    World.Prompt.PickedListID = 5;
    // Moves the cursor away from client 5, the row posted last, so the button has to find the
    // chosen client itself before its data are taken over.
    clients.First();
    World.Panel.CButton.Click();
    EXPECT_EQ(OfferField("CLIENTID").AsInteger(), 5);
    EXPECT_EQ(clients.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(World.Panel.RR[1]->Text(), QStringLiteral("7"));
}

TEST_F(OrderHandlers, ANewOrderBecomesTheOrderOfTheConstruction)
{
    World.Panel.BitBtn23.Click();
    // Without an OnNewOffer handler the button has no new order to take, and the ID stays 0.
    EXPECT_EQ(ModelLoad().LoadedModelOrderID, 0);
    World.Panel.OnNewOffer = [] { return 42; };
    World.Panel.BitBtn23.Click();
    EXPECT_EQ(ModelLoad().LoadedModelOrderID, 42);
    // ModelLoad() outlives the test, so the ID is put back for the tests that follow.
    ModelLoad().LoadedModelOrderID = 0;
}

// --- the article page ----------------------------------------------------------

TEST(ArticlePage, ARightDoubleClickGivesEveryPartTheCurrentArticle)
{
    PanelWorld world;
    DataSet &parts = world.Fixture.Set(QStringLiteral("curarticuls"));
    // Collects every part as "NART ID ARTICULID". It leaves the cursor behind the last row, which
    // is why the current part is located again before each further step.
    const auto articles = [&] {
        QStringList found;
        for (parts.First(); !parts.Eof(); parts.Next()) {
            found << QStringLiteral("%1 %2 %3")
                         .arg(parts.FieldByName(QStringLiteral("NART"))->AsString())
                         .arg(parts.FieldByName(QStringLiteral("ID"))->AsInteger())
                         .arg(parts.FieldByName(QStringLiteral("ARTICULID"))->AsInteger());
        }
        return found;
    };
    const QStringList before = articles();
    ASSERT_TRUE(parts.Locate(QStringLiteral("NART"), QStringLiteral("I80")));
    // Either flag alone must do nothing; the parts change only when both are true.
    world.Panel.ll1MouseDown(false, true);
    world.Panel.ll1MouseDown(true, false);
    EXPECT_EQ(articles(), before);

    ASSERT_TRUE(parts.Locate(QStringLiteral("NART"), QStringLiteral("I80")));
    // The handler changes every row, and the bookmark shows that it then returns to the part it
    // started from.
    const Bookmark current = parts.GetBookmark();
    world.Panel.ll1MouseDown(true, true);
    EXPECT_EQ(parts.GetBookmark(), current);
    EXPECT_EQ(articles(), QStringList(before.size(), QStringLiteral("I80 2 2")));
}

TEST(ArticlePage, AnArticleMissingFromTheCatalogueChangesNoPart)
{
    PanelWorld world;
    DataSet &parts = world.Fixture.Set(QStringLiteral("curarticuls"));
    parts.First();
    parts.Edit();
    // The edit is left open on purpose of the check below: the call must end it, and the dataset
    // is back in Browse although no part took the article.
    parts.FieldByName(QStringLiteral("NART"))->SetAsString(QStringLiteral("r60"));
    world.Panel.ll1MouseDown(true, true);
    EXPECT_EQ(parts.State(), DataSetState::Browse);
    parts.Next();
    EXPECT_EQ(parts.FieldByName(QStringLiteral("NART"))->AsString(), QStringLiteral("I80"));
}
