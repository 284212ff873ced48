// The editor's property commands, answered by scripted prompts.

#include "property_test_support.h"

#include "editor/core/bar_properties.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/property_commands.h"
#include "editor/core/query_size.h"
#include "editor/core/zk_editor_view.h"
#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the property commands on a profile model with no dialog on screen. The fixture registers
// two scripted prompts; a test selects an edge or line, scripts the answer, runs a command and
// then checks the records, the default line and the undo history. A bar answer edits the
// BarProperties it is given and returns true for OK or false for cancel, while a size answer is a
// plain number. The last tests cover the size formula, the size query and the radius and arc
// height commands built on it.
class ScriptedBarPrompt : public BarPropertiesPrompt {
public:
    bool Ask(BarProperties &Properties) override
    {
        ++Asked;
        // Copied before Answer runs, because Answer may switch to another profile list.
        Shown = Properties.Names;
        // Without an Answer the prompt counts as cancelled, which some tests use on purpose.
        return Answer ? Answer(Properties) : false;
    }
    std::function<bool(BarProperties &)> Answer;
    int Asked = 0;
    QStringList Shown;
};

// Answers size queries with a fixed Result and keeps the value the command proposed, so that a
// test can check both directions.
class ScriptedSizePrompt : public QuerySizePrompt {
public:
    bool Ask(SizeQuery &Query) override
    {
        Offered = Query.Current;
        // Written on a cancel too, so a caller has to look at the returned flag.
        Query.Result = Result;
        return Accept;
    }
    int Result = 0;
    bool Accept = true;
    int Offered = -1;
};

class PropertyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Frame = BuildProfileModel(Image);
        SetBarPropertiesPrompt(&Bars);
        SetQuerySizePrompt(&Sizes);
    }
    void TearDown() override
    {
        // The registered prompts are members of the fixture, so the pointers have to be dropped
        // before it is destroyed.
        SetBarPropertiesPrompt(nullptr);
        SetQuerySizePrompt(nullptr);
    }

    TXMLItem *SelectEdgeAt(int Level, double X, double Y) { return ::SelectEdgeAt(Image, Level, X, Y); }
    void SelectLine(const TXMLItem *Line) { ::SelectLine(Image, Line); }
    QString DefaultText() const { return TranslateText(QStringLiteral("{по умолчанию}")); }

    TZkImage Image;
    TXMLItem *Frame = nullptr;
    ScriptedBarPrompt Bars;
    ScriptedSizePrompt Sizes;
};

TEST_F(PropertyCommandsTest, BarListFollowsTheEdgeDirectionAndItsDefault)
{
    // Level 1's frame keeps the corners of level 0: the bottom edge, from
    // (1000, 0), runs left and takes R14; the top one runs right and keeps
    // R1 because R12 has no entries.
    struct Case {
        double X, Y;
        QStringList Names;
        // Position of the default entry in Names: 0 where the list has one, -1 for the list that
        // holds just Sill.
        int UCIndex;
        QString Chosen;
    };
    const Case cases[] = {
        {0, 1400, {DefaultText(), "Frame", "Wide", "Fixed"}, 0, DefaultText()},
        {1000, 0, {"Sill"}, -1, "Sill"},
        {0, 0, {DefaultText(), "Frame", "Wide", "Fixed"}, 0, DefaultText()},
    };
    Image.SetLevel(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.X << ", " << c.Y);
        SelectEdgeAt(1, c.X, c.Y);
        // No case expects -2, so a prompt that is not asked fails the comparison.
        int ucIndex = -2;
        QString chosen;
        Bars.Answer = [&](BarProperties &P) {
            ucIndex = P.UCIndex;
            chosen = P.BarName();
            // Cancelling keeps the model as built for the next case.
            return false;
        };
        PropertyCommands(Image).EditBarProperties();
        EXPECT_EQ(Bars.Shown, c.Names);
        EXPECT_EQ(ucIndex, c.UCIndex);
        EXPECT_EQ(chosen, c.Chosen);
    }
}

TEST_F(PropertyCommandsTest, ChosenProfileIsMergedWithJointsSizesAndConnectors)
{
    TXMLItem *vertex = SelectEdgeAt(1, 0, 1400);
    Bars.Answer = [](BarProperties &P) {
        // Looked up by name because the default entry shifts the positions; Wide is at 2 here, not
        // 1.
        P.SetBarIndex(int(P.Names.indexOf("Wide")));
        EXPECT_TRUE(P.JointsEnabled);
        // Allowed is a bit mask: 1, 2 and 4 for the joint choices and 8 for the tenon, so 15
        // permits everything.
        EXPECT_EQ(P.Joints[0].Allowed, 15);
        EXPECT_EQ(P.Connectors, QStringList({QString(), "Conn", "Clip"}));
        P.Joints[0] = {2, true, 15};
        P.Joints[1] = {0, false, 15};
        P.Skip = true;
        P.FixSize = 700; // the size panel is hidden for bars: not written
        P.SL = 12;
        // Index 1 in Connectors is Conn; index 0 is the empty entry, meaning no connector.
        P.S[0] = 1;
        return true;
    };
    // Taken before the command, to show that the whole edit makes exactly one undo step.
    const int undo = Image.HistoryCount();
    PropertyCommands(Image).EditBarProperties();
    const TXMLItem *rec = Image.GetConfigRecord(vertex);
    EXPECT_EQ(Image.HistoryCount(), undo + 1);
    EXPECT_EQ(Txt(rec, mn::NAME), "Wide");
    EXPECT_EQ(Int(rec, mn::DP), 0);
    // The answer sets no such value: 80 arrives with the Wide profile when it is merged into the
    // record.
    EXPECT_EQ(Num(rec, ModelName("W")), 80);
    EXPECT_EQ(Int(rec, mn::DT1), 0);
    // Joint choice and tenon share one number: choice 2 plus 8 for the tenon gives 10.
    EXPECT_EQ(Int(rec, mn::T1), 2 + 8);
    // Choice 0 for the second joint is stored as this default flag, not as a joint of its own.
    EXPECT_EQ(Int(rec, mn::DT2), 1);
    EXPECT_TRUE(Bool(rec, mn::Skip));
    EXPECT_EQ(Int(rec, ModelName("FixSize")), 0);
    EXPECT_EQ(Int(rec, ModelName("SL")), 12);
    const TXMLItem *slot = FindItem(rec, ModelName("S1"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Text(), "Conn");
    EXPECT_EQ(Int(slot, ModelName("SAuto")), 1);
    // The answer gave just an index; the connector's own data is merged into the slot as well.
    EXPECT_EQ(Num(slot, ModelName("W0")), 30);
    const TXMLItem *empty = FindItem(rec, ModelName("S2"));
    // A slot left without a connector is still written, with empty text, so it must exist.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Text().isEmpty());
    EXPECT_EQ(Int(empty, ModelName("SAuto")), 1);

    // Shown again, the record's own choice comes back.
    Bars.Answer = [](BarProperties &P) {
        EXPECT_EQ(P.BarName(), "Wide");
        // The stored 10 is split again into choice 2 and the tenon tick.
        EXPECT_EQ(P.Joints[0].Choice, 2);
        EXPECT_TRUE(P.Joints[0].Tenon);
        EXPECT_EQ(P.Joints[1].Choice, 0);
        EXPECT_EQ(P.S[0], 1);
        EXPECT_EQ(P.SL, 12);
        return false;
    };
    PropertyCommands(Image).EditBarProperties();
}

TEST_F(PropertyCommandsTest, SashBarsHaveNoConnectors)
{
    Image.SetLevel(1);
    SetInt(Item(Image.LevelItem(1), mn::SashCodes), ModelName(QStringLiteral("S0")), 6);
    Image.SetLevel(2);
    Image.SetSelectType(2);
    Image.SetSelectContur(0);
    Image.SetSelectIndex(0);
    // Starts as true, so the expected false has to come from the prompt.
    bool connectors = true;
    Bars.Answer = [&](BarProperties &P) {
        connectors = P.ShowConnectors;
        // Chosen although the panel is hidden; the command must ignore it.
        P.S[0] = 1;
        return true;
    };
    PropertyCommands(Image).EditBarProperties();
    ASSERT_EQ(Bars.Asked, 1);
    EXPECT_EQ(Bars.Shown, QStringList{"Sash"});
    EXPECT_FALSE(connectors);
    const TXMLItem *vertex = Item(Image.LevelItem(2), mn::Conturs)->SubItems(0)->SubItems(0);
    // Not even the empty slot is written here, unlike for a frame edge.
    EXPECT_EQ(FindItem(Image.GetConfigRecord(vertex), ModelName(QStringLiteral("S1"))), nullptr);
}

TEST_F(PropertyCommandsTest, FixedJointProfileGreysTheJointsAndStoresDefaults)
{
    TXMLItem *vertex = SelectEdgeAt(1, 0, 1400);
    // Gives the edge a joint of its own first, so that the defaults checked below must have been
    // written by the command.
    SetInt(Image.GetConfigRecord(vertex), mn::DT1, 0);
    SetInt(Image.GetConfigRecord(vertex), mn::T1, 1);
    bool enabled = true;
    Bars.Answer = [&](BarProperties &P) {
        P.SetBarIndex(int(P.Names.indexOf("Fixed")));
        // Read after SetBarIndex, because the flag follows the chosen profile.
        enabled = P.JointsEnabled;
        return true;
    };
    PropertyCommands(Image).EditBarProperties();
    EXPECT_FALSE(enabled);
    const TXMLItem *rec = Image.GetConfigRecord(vertex);
    EXPECT_EQ(Int(rec, mn::DT1), 1);
    EXPECT_EQ(Int(rec, mn::DT2), 1);
}

TEST_F(PropertyCommandsTest, JointTheProfileDoesNotAllowIsRefused)
{
    // Frame allows joints 1 and 2 only (TT 3).
    struct Case {
        // The three values are the choice, the tenon tick and the mask of allowed joints.
        BarProperties::Joint Joint;
        bool Refused;
    };
    // Choice 0 passes because it stands for the default. Choice 4 is refused since 3 & 4 is 0, and
    // the tenon since 3 & 8 is 0.
    const Case cases[] = {
        {{0, false, 3}, false}, {{1, false, 3}, false}, {{2, false, 3}, false},
        {{4, false, 3}, true},  {{0, true, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Joint.Choice << " " << c.Joint.Tenon);
        BarProperties properties(Image);
        properties.Names = {QStringLiteral("Frame")};
        properties.Joints[1] = c.Joint;
        EXPECT_EQ(properties.Validate().isEmpty(), !c.Refused);
        // With the joints hidden the same choices pass, since there is nothing the user could
        // correct.
        properties.ShowJoints = false;
        EXPECT_TRUE(properties.Validate().isEmpty());
    }

    // A prompt that accepts a refused choice anyway changes nothing.
    TXMLItem *vertex = SelectEdgeAt(1, 0, 1400);
    Bars.Answer = [](BarProperties &P) {
        // The mask is kept as offered, so the refusal is due to the choice alone.
        P.Joints[0] = {4, false, P.Joints[0].Allowed};
        return true;
    };
    // Comparing the whole parameter tree as text catches a change in any record, not just that of
    // the selected edge.
    const QString before = Image.PParams()->GetAsString();
    const int undo = Image.HistoryCount();
    EXPECT_THROW(PropertyCommands(Image).EditBarProperties(), Exception);
    EXPECT_EQ(Image.PParams()->GetAsString(), before);
    // The refusal has to come before the undo step is taken, or a failed edit would leave an empty
    // one behind.
    EXPECT_EQ(Image.HistoryCount(), undo);
    EXPECT_NE(vertex, nullptr);
}

TEST_F(PropertyCommandsTest, ApplyToContourWritesEveryVertexRecord)
{
    SelectEdgeAt(1, 0, 1400);
    Bars.Answer = [](BarProperties &P) {
        P.SetBarIndex(int(P.Names.indexOf("Wide")));
        P.Skip = true;
        P.ApplyToContour = true;
        return true;
    };
    PropertyCommands(Image).EditBarProperties();
    // The bottom edge keeps to its own list when the level is configured.
    const TXMLItem *contur = Item(Image.LevelItem(1), mn::Conturs)->SubItems(0);
    for (int i = 0; i < contur->Count(); ++i) {
        SCOPED_TRACE(i);
        const TXMLItem *rec = Image.GetConfigRecord(contur->SubItems(i));
        // The skip flag reaches the bottom edge too, although Wide does not.
        EXPECT_TRUE(Bool(rec, mn::Skip));
        EXPECT_EQ(Txt(rec, mn::NAME), i == 2 ? "Sill" : "Wide");
    }
}

TEST_F(PropertyCommandsTest, LineDialogShowsThePanelsOfItsLevel)
{
    struct Case {
        int Level;
        bool ShowF;
        bool Size;
        bool LineType;
    };
    const Case cases[] = {{0, true, true, false}, {0, false, false, false}, {1, true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Level << " " << c.ShowF);
        Image.SetLevel(c.Level);
        // Type 0 selects nothing, so the dialog is about the next line to be drawn.
        Image.SetSelectType(0);
        // Both flags start as the opposite of what is expected, so a prompt that is not asked
        // fails the case.
        bool size = !c.Size;
        bool lineType = !c.LineType;
        Bars.Answer = [&](BarProperties &P) {
            size = P.ShowSize;
            lineType = P.ShowLineType;
            EXPECT_FALSE(P.ShowJoints);
            EXPECT_FALSE(P.ShowConnectors);
            return false;
        };
        Bars.Asked = 0;
        PropertyCommands(Image).EditLineProperties(c.ShowF);
        EXPECT_EQ(Bars.Asked, 1);
        EXPECT_EQ(size, c.Size);
        EXPECT_EQ(lineType, c.LineType);
    }
}

TEST_F(PropertyCommandsTest, NewLineChoiceBecomesTheDefaultLineAndCancelClearsIt)
{
    Image.SetLevel(1);
    Image.SetSelectType(0);
    // Set beforehand to show that accepting a new line ends vertex moving.
    Image.SetMoveVertex(true);
    Bars.Answer = [](BarProperties &P) {
        EXPECT_EQ(P.Names, QStringList({TranslateText(QStringLiteral("{по умолчанию}")), "Impost", "Mullion"}));
        P.SetLineType(1);
        EXPECT_EQ(P.Names, QStringList({"Shtulp"}));
        // Each SetLineType reloads Names, so the index is set after the last switch; 2 is then
        // Mullion, behind the default entry and Impost.
        P.SetLineType(0);
        P.SetBarIndex(2);
        return true;
    };
    PropertyCommands(Image).EditLineProperties(false);
    EXPECT_EQ(Image.DefLineName(), "Mullion");
    EXPECT_FALSE(Image.MoveVertex());

    // An empty Answer cancels, and a cancel drops the Mullion chosen above.
    Bars.Answer = nullptr;
    PropertyCommands(Image).EditLineProperties(false);
    EXPECT_TRUE(Image.DefLineName().isEmpty());
}

TEST_F(PropertyCommandsTest, SelectedLineTakesItsTypeAndProfile)
{
    Image.SetLevel(1);
    TXMLItem *line = AddLine(Image, 1, 500, 0, 500, 1400, 2);
    Image.UpdateDrawing(false);
    SelectLine(line);
    Bars.Answer = [](BarProperties &P) {
        EXPECT_EQ(P.LineType, 2);
        EXPECT_EQ(P.Names, QStringList({"Shtulp"}));
        // The type has to be switched first: Mullion is missing from the shtulp list, where
        // indexOf would give -1.
        P.SetLineType(0);
        P.SetBarIndex(int(P.Names.indexOf("Mullion")));
        return true;
    };
    PropertyCommands(Image).EditLineProperties(true);
    EXPECT_EQ(Int(line, mn::LType), 0);
    EXPECT_EQ(Txt(Image.GetConfigRecord(line), mn::NAME), "Mullion");
    // As for bars, the values of the chosen profile are merged into the line's record.
    EXPECT_EQ(Num(Image.GetConfigRecord(line), ModelName("W")), 50);
}

TEST_F(PropertyCommandsTest, AccessoryLinesCountAndKeepTheirProfile)
{
    struct Case {
        double AddL;
        int Offered;
    };
    // The count offered is a whole number from 1 to 1000: 0 is raised to 1, 2.5 becomes 2 and 5000
    // is cut to 1000.
    const Case cases[] = {{0, 1}, {2.5, 2}, {7, 7}, {5000, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.AddL);
        Image.SetSelectType(10);
        Image.SetDefLineName("HalfLine");
        // Offered as 600, and stored as 600 on OK although nothing was edited.
        Image.SetDefLineLength(599.6);
        Image.SetDefLineAddL(c.AddL);
        Bars.Answer = [&](BarProperties &P) {
            EXPECT_TRUE(P.AccessoryMode);
            EXPECT_EQ(P.FixSize, 600);
            EXPECT_EQ(P.AddSize, c.Offered);
            EXPECT_EQ(P.FDefLineName, "HalfLine");
            return true;
        };
        PropertyCommands(Image).EditLineProperties(true);
        EXPECT_EQ(Image.DefLineLength(), 600);
        EXPECT_EQ(Image.DefLineAddL(), c.Offered);
    }
}

TEST_F(PropertyCommandsTest, CommandsWithoutSuitableSelectionOrPromptDoNothing)
{
    // The prompt would accept, so a command that asked by mistake would also go on to write.
    Bars.Answer = [](BarProperties &) { return true; };
    struct Case {
        int Level;
        // 2 stands for a contour edge, 5 for a line and 0 for no selection.
        int SelectType;
        int Index;
        // True runs the bar command, false the line command.
        bool Bar;
    };
    const Case cases[] = {
        {0, 2, 0, true},  // bars of the frame level have no dialog
        {1, 5, 0, true},  // a line is no bar
        {1, 2, 9, true},  // no such vertex
        {2, 0, 0, false}, // no lines on the sash level
        {1, 2, 0, false}, // a contour edge has no line dialog
        {1, 5, 3, false}, // no such line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Level << " " << c.SelectType << " " << c.Bar);
        Image.SetLevel(c.Level);
        Image.SetSelectType(c.SelectType);
        Image.SetSelectContur(0);
        Image.SetSelectIndex(c.Index);
        Bars.Asked = 0;
        if (c.Bar)
            PropertyCommands(Image).EditBarProperties();
        else
            PropertyCommands(Image).EditLineProperties(true);
        EXPECT_EQ(Bars.Asked, 0);
    }

    // From here the selection is suitable and the prompt is what is missing.
    SetBarPropertiesPrompt(nullptr);
    SelectEdgeAt(1, 0, 1400);
    Image.SetDefLineName("Impost");
    const QString before = Image.PParams()->GetAsString();
    PropertyCommands(Image).EditBarProperties();
    Image.SetSelectType(0);
    PropertyCommands(Image).EditLineProperties(true);
    EXPECT_EQ(Image.PParams()->GetAsString(), before);
    // Without a prompt the default line survives, whereas a cancelled prompt clears it.
    EXPECT_EQ(Image.DefLineName(), "Impost");
}

// A catalogue without imposts for the system leaves L1 empty: the dialog
// still offers the shtulps, but OK on the empty impost list is refused with
// what is missing and where it is set, never accepted as no profile.
TEST_F(PropertyCommandsTest, OkOnAnEmptyListSaysWhatTheCatalogueLacks)
{
    // Removes the impost list but leaves L1_1, from which the shtulps are offered.
    Item(Image.Root(), mn::Config)->Delete(QStringLiteral("L1"));
    Image.SetLevel(1);
    Image.SetSelectType(0);
    Bars.Answer = [](BarProperties &P) {
        EXPECT_TRUE(P.Names.isEmpty());
        EXPECT_EQ(P.UCIndex, -1);
        EXPECT_EQ(P.BarIndex, -1);
        EXPECT_EQ(P.MConfigRec(), nullptr);
        // Accepting with nothing chosen makes the command itself do the refusing.
        return true;
    };
    try {
        PropertyCommands(Image).EditLineProperties(false);
        ADD_FAILURE() << "accepted without a profile";
    } catch (const Exception &refused) {
        const QString text = TranslateText(refused.Message());
        // Translatable parts stand in braces, so a brace left in the text would mean a part that
        // found no translation.
        EXPECT_FALSE(text.contains(QLatin1Char('{'))) << text.toStdString();
        for (const char *part : {"импост в раме", "Конфигуратор", "Профильные системы", "Основные профили"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << ": " << text.toStdString();
    }
    EXPECT_EQ(Bars.Asked, 1);
    EXPECT_TRUE(Image.DefLineName().isEmpty());

    // Switched to the shtulps, the same dialog accepts.
    Bars.Answer = [](BarProperties &P) {
        // Switching the type is enough: the first shtulp is taken without a call to SetBarIndex.
        P.SetLineType(1);
        return true;
    };
    PropertyCommands(Image).EditLineProperties(false);
    EXPECT_EQ(Image.DefLineName(), "Shtulp");
}

// With no line profile at all (a fresh catalogue) neither the dialog nor the
// division arms anything: the command says what is missing at once, for the
// lines of each level by their kind.
TEST_F(PropertyCommandsTest, NoProfileToOfferIsSaidBeforeTheDialog)
{
    struct Case {
        int Level;
        // Level 1 draws on two lists, and both must go: with the shtulps left, the dialog would
        // still have something to offer.
        QStringList Emptied;
        const char *Kind;
        const char *Page;
    };
    const Case cases[] = {
        {1, {"L1", "L1_1"}, "импост в раме", "Основные профили"},
        {0, {"L0"}, "спец. профиль", "Спец. профиля"},
    };
    // The model reaches the dialogs through its view, so one has to be attached.
    ZkEditorView view;
    Image.SetView(&view);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Level);
        for (const QString &list : c.Emptied)
            Item(Image.Root(), mn::Config)->Delete(list);
        Image.SetLevel(c.Level);
        Image.SetDefLineName(QString());
        Bars.Asked = 0;
        try {
            Image.AddNewLines(0, 1);
            // Reached when AddNewLines returns without throwing.
            ADD_FAILURE() << "nothing said";
        } catch (const Exception &refused) {
            const QString text = TranslateText(refused.Message());
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.Kind))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.Page))) << text.toStdString();
        }
        EXPECT_EQ(Bars.Asked, 0);
        EXPECT_FALSE(Image.SetupLines());
    }
    // The view is a local and dies before Image does, so the model must let go of it first.
    Image.SetView(nullptr);
}

TEST_F(PropertyCommandsTest, EditorViewOpensTheDialogsTheModelAsksFor)
{
    ZkEditorView view;
    Image.SetView(&view);
    Image.SetLevel(1);
    Image.ShowEditBarDialog(1, 0, 0);
    // No Answer is set, so both dialogs are cancelled; what counts is that the model's request
    // reached the prompt.
    EXPECT_EQ(Bars.Asked, 1);
    Image.AddNewLine(500, 700);
    EXPECT_EQ(Bars.Asked, 2);
    EXPECT_FALSE(Image.SetupLine()); // cancelled
    Image.SetView(nullptr);
}

TEST(SizeEntry, FormulasAndShorthand)
{
    struct Case {
        const char *Text;
        // The value a formula starts from when it begins with an operator: /4 on 1200 gives 300. A
        // plain number ignores it, so 0 on 500 stays 0.
        int Base;
        bool Valid;
        int Value;
    };
    // Products go before differences: 1000-2*35 is 1000-70, or 930. Spaces inside a number are
    // dropped, and halves go to the even neighbour, 2.5 to 2 but 3.5 to 4.
    const Case cases[] = {
        {"/4", 1200, true, 300},   {"1000-2*35", 0, true, 930}, {" 1 0 0 ", 0, true, 100},
        {"0", 500, true, 0},       {"2.5", 0, true, 2},         {"3.5", 0, true, 4},
        {"-/4", 1200, false, 0},   {"12*", 0, false, 0},        {"1/0", 0, false, 0},
        {"", 0, false, 0},         {"1e300", 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const SizeEntry entry = EvaluateSizeEntry(QString::fromUtf8(c.Text), c.Base);
        EXPECT_EQ(entry.Valid, c.Valid);
        // A refused entry has the value 0, which is also a valid size, so callers have to test
        // Valid.
        EXPECT_EQ(entry.Value, c.Value);
        EXPECT_EQ(entry.Error.isEmpty(), c.Valid);
    }
}

TEST_F(PropertyCommandsTest, QuerySizeOffersHalfTheMaximumAndHandsItsResultOver)
{
    TXMLItem record;
    Sizes.Result = 450;
    EXPECT_TRUE(QuerySize(0, 1200, &record));
    // A current size of 0 means none yet, and half of 1200 is offered instead.
    EXPECT_EQ(Sizes.Offered, 600);
    // The same record is handed back by address, not a copy, so it has to outlive the query.
    EXPECT_EQ(QuerySize().Record, &record);
    EXPECT_EQ(QuerySize().Size, 450);

    Sizes.Accept = false;
    EXPECT_FALSE(QuerySize(700, 1200, nullptr));
    EXPECT_EQ(Sizes.Offered, 700);
    // After a cancel the last accepted size stays; the 700 on offer does not replace it.
    EXPECT_EQ(QuerySize().Size, 450);
}

TEST_F(PropertyCommandsTest, RadiusBelowHalfTheChordIsRefused)
{
    Image.SetSelectType(2);
    Image.SetSelectContur(0);
    Image.SetSelectIndex(0); // the top edge, 1000 long
    TXMLItem *vertex = Frame->SubItems(0);
    struct Case {
        int Radius;
        bool Taken;
    };
    // The chord of 1000 needs a radius of at least 500 on either side, so -500 passes while 499
    // and -1 fail. 0 means a straight edge and is exempt.
    const Case cases[] = {{800, true}, {0, true}, {-500, true}, {499, false}, {-1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Radius);
        // Set again in each pass, so that a refused radius can be seen to leave 700 in place.
        SetNum(vertex, mn::R, 700);
        Sizes.Result = c.Radius;
        const int undo = Image.HistoryCount();
        if (c.Taken) {
            PropertyCommands(Image).SetupRadius();
            EXPECT_EQ(Num(vertex, mn::R), c.Radius);
        } else {
            EXPECT_THROW(PropertyCommands(Image).SetupRadius(), Exception);
            EXPECT_EQ(Num(vertex, mn::R), 700);
            EXPECT_EQ(Image.HistoryCount(), undo);
        }
    }
    EXPECT_EQ(Sizes.Offered, 700);
}

TEST_F(PropertyCommandsTest, ArcHeightGivesTheRadius)
{
    Image.SetLevel(1);
    TXMLItem *line = AddLine(Image, 1, 200, 100, 800, 100);
    SelectLine(line);
    struct Case {
        int Height;
        double Radius;
    };
    // Chord 600: height 0 straightens, 300 is a half circle, 100 gives 500.
    const Case cases[] = {{0, 0}, {300, 300}, {100, 500}, {-100, -500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Height);
        Sizes.Result = c.Height;
        PropertyCommands(Image).SetupArcHeight();
        EXPECT_DOUBLE_EQ(Num(line, mn::R), c.Radius);
    }
    // The height offered for an arc gives that arc back, on its side.
    Sizes.Accept = false;
    for (const double radius : {500.0, -500.0}) {
        SetNum(line, mn::R, radius);
        PropertyCommands(Image).SetupArcHeight();
        // The way back: 500 - sqrt(500² - 300²) = 500 - 400 = 100, with the sign of the radius.
        EXPECT_EQ(Sizes.Offered, radius > 0 ? 100 : -100);
    }
}

} // namespace
