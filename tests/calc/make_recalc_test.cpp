// The recalculation of a loaded construction in the caller's modes, over the
// calculation fixture with the recording panel and designer, and the reset
// that ends every load.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/line_model/line_model.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

namespace {

// Gives the closed outline of a rectangle as region texts: five points, the first repeated at the
// end. Box(0, 1000, 0, 1000) has X 0, 1000, 1000, 0, 0 and Y 0, 0, 1000, 1000, 0. QString::number
// writes a whole value of this size without decimals, so the split test can compare the stored
// text with "1000".
RegionTexts Box(double Left, double Right, double Top, double Bottom)
{
    RegionTexts texts;
    for (const auto &[x, y] : {std::pair{Left, Top}, {Right, Top}, {Right, Bottom}, {Left, Bottom}, {Left, Top}}) {
        texts.X << QString::number(x);
        texts.Y << QString::number(y);
        texts.R << QStringLiteral("0");
        texts.U << QStringLiteral("90");
    }
    return texts;
}

// Appends one frame 1400 high to the list of contours. Unlike Box it gives four vertices and does
// not repeat the first. The left edge comes first, so the X of vertex 0 tells which frame a split
// part holds.
void AddFrame(TXMLItem *Conturs, double Left, double Right)
{
    TXMLItem *frame = Conturs->New(QStringLiteral("Item"));
    for (const auto &[x, y] : {std::pair{Left, 1400.0}, {Right, 1400.0}, {Right, 0.0}, {Left, 0.0}}) {
        TXMLItem *vertex = frame->New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
        vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(0);
    }
}

// Follows names separated by slashes, one NamedItem per step, so the "0" in "ImgParam/Contur/0/X"
// is an item's name and not an index. NamedItem also serves here to fill items just made, so a
// wrong path shows as an empty item; callers check the count before they read.
TXMLItem *Path(TXMLItem *Item, const QString &Names)
{
    for (const QString &name : Names.split(QLatin1Char('/')))
        Item = Item->NamedItem(name);
    return Item;
}

// Runs MakeRecalc against state that outlives a single test: the calculation state, the
// recalculation session, the load state, the model file globals and the hooks. Both the
// constructor and the destructor reset them, so the tests do not depend on their order.
class MakeRecalcTest : public ::testing::Test {
protected:
    MakeRecalcTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Panel);
        // The panel knows just this one construction type. The split by frames relies on that: it
        // renames a type to one outside this list to make the writer refuse.
        Panel.SetItems(PanelSelector::ConstrType, {QStringLiteral("Окно")});
        Panel.SelectItem(PanelSelector::ConstrType, 0);
        Designer.Tip = 0;
        Recalc().Clear();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        RecalcHooks() = MakeRecalcHooks();
        // Silent unless a test shows the designer.
        Recalc().SilentRecalc = true;
    }
    // The body runs before the members are destroyed, so the state lets go of the environment and
    // the panel while both still exist.
    ~MakeRecalcTest() override
    {
        Recalc().Clear();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        // A test may install a hook that captures its own locals by reference, as the offcut test
        // does. Those locals are gone by now, so the hook must not stay for the next test.
        RecalcHooks() = MakeRecalcHooks();
        State.LineModel.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
    }

    DataSet &Set(const char *Name) { return Fixture.Set(QString::fromLatin1(Name)); }
    void Run() { MakeRecalc(Panel, Designer); }

    CalcState &State = Calc();
    CalcFixture Fixture;
    // Refers into Fixture and must be declared after it, because members are initialized in the
    // order of declaration.
    FixturePanel &Panel = Fixture.Panel();
    FixtureDesigner Designer;
};

// The refusal has to come before the split touches its results: the one model put into SplitModels
// beforehand is still the only one afterwards. ConstructionChanged is dropped even though the call
// ends in an exception.
TEST_F(MakeRecalcTest, VirtualProductIsNotSplit)
{
    Panel.State().CheckBoxVirtual = true;
    Recalc().ConstructionChanged = true;
    Recalc().SplitModels.push_back(std::make_unique<TECXMLParser>());
    ScopedRecalcMode split(&RecalcSession::SplitIntoPositionsMode);
    try {
        Run();
        FAIL() << "a virtual product was split";
    } catch (const Exception &error) {
        // The message is compared character for character, braces included, so a change of the
        // wording must be made in both places.
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Виртульную конструкцию разбить на позиции невозможно}!"));
    }
    EXPECT_FALSE(Recalc().ConstructionChanged);
    EXPECT_EQ(Recalc().SplitModels.size(), 1u);
}

TEST_F(MakeRecalcTest, ClassicProductSplitsIntoOneModelPerContourRegion)
{
    // Contours -3, -2, -1 side by side, left to right 0, 1000, 2000.
    TLineModel &model = State.LineModel;
    model.SetCConturR(-3);
    for (int region = -3; region <= -1; ++region) {
        // Turns the region number into a position: -3 gives 0, -2 gives 1000 and -1 gives 2000.
        // Each contour thus has its own left edge, by which its model is recognized below.
        const double left = (region + 3) * 1000;
        model.SetRegionTexts(region, Box(left, left + 1000, 0, 1000));
    }
    ScopedRecalcMode split(&RecalcSession::SplitIntoPositionsMode);
    Run();

    const auto &models = Recalc().SplitModels;
    // Three contours give four models, because region 0 gets one too, although no outline was set
    // for it here.
    ASSERT_EQ(models.size(), 4u);
    // Regions 0, -1, -2, -3 in that order: each contour written as region 0.
    const QStringList lefts = {QString(), QStringLiteral("2000"), QStringLiteral("1000"), QStringLiteral("0")};
    // Model i comes from region -i, so the left edges run from right to left. The loop starts at 1
    // and the empty first entry of the list only keeps the indexes equal.
    for (std::size_t i = 1; i < models.size(); ++i) {
        TXMLItem *xs = Path(models[i]->Root(), QStringLiteral("ImgParam/Contur/0/X"));
        ASSERT_GT(xs->Count(), 0) << i;
        EXPECT_EQ(xs->SubItems(0)->Text(), lefts[int(i)]) << i;
    }
    // The split leaves the current region at 1, which is none of the regions 0 to -3 it wrote, and
    // marks the product as virtual. By the rule of the test above, a second split would then be
    // refused.
    EXPECT_EQ(ModelFile().CurrentRegion, 1);
    EXPECT_TRUE(Panel.State().CheckBoxVirtual);
}

TEST_F(MakeRecalcTest, GraphicProductSplitsIntoOneModelPerFrame)
{
    auto image = std::make_unique<TZkImage>();
    TXMLItem *frames = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    AddFrame(frames, 0, 1200);
    AddFrame(frames, 1300, 2500);
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
    image->SetLevel(9);
    // The designer gets a plain pointer while the test keeps the ownership, so the image has to
    // live until the last Run.
    Designer.Model = image.get();
    // With this Tip the split goes by the frames of the image. The fixture's 0 leads to the split
    // by regions of the line model instead.
    Designer.Tip = 7;
    ScopedRecalcMode split(&RecalcSession::SplitIntoPositionsMode);
    Run();

    const auto &models = Recalc().SplitModels;
    ASSERT_EQ(models.size(), 2u);
    for (std::size_t i = 0; i < models.size(); ++i) {
        TXMLItem *part = Path(models[i]->Root(), QStringLiteral("ImgParam/ModelParam/XMLConstruct/0/Conturs"));
        ASSERT_EQ(part->Count(), 1) << i;
        // Each part holds one frame at its old place: the second still starts at 1300 and is not
        // moved to zero.
        EXPECT_EQ(part->SubItems(0)->SubItems(0)->NamedItem(QStringLiteral("X"))->AsFloat(), i == 0 ? 0 : 1300) << i;
    }
    EXPECT_EQ(ModelFile().SelectedConstrIndex, -1);

    // A part the writer refuses (a construction type the panel lacks) leaves
    // the index reset too.
    Panel.State().CheckBoxVirtual = false;
    // The virtual mark is cleared just before this, otherwise the refusal of virtual products
    // could satisfy EXPECT_THROW, which checks only the type of the exception. The new name is
    // missing from the panel's list, so the failure comes from writing the part.
    Path(image->LevelItem(1), QStringLiteral("ConstrTypes/S1/Name"))->SetText(QStringLiteral("Балкон"));
    EXPECT_THROW(Run(), Exception);
    EXPECT_EQ(ModelFile().SelectedConstrIndex, -1);
}

TEST_F(MakeRecalcTest, OffcutsReplaceTheOffcutAdditionsPerPiece)
{
    DataSet offcuts;
    for (const auto &[name, type] : {std::pair{"NAME", FieldType::String}, {"CKB", FieldType::Boolean},
                                     {"QtyToOffer", FieldType::Float}, {"GID", FieldType::Integer}})
        offcuts.FieldDefs().Add(QString::fromLatin1(name), type, type == FieldType::String ? 100 : 0);
    offcuts.CreateDataSet();
    const auto offcut = [&](const char *Name, bool Checked, double Qty, int GID) {
        AppendRecord(offcuts, [&] {
            offcuts.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(Name));
            offcuts.FieldByName(QStringLiteral("CKB"))->SetAsBoolean(Checked);
            offcuts.FieldByName(QStringLiteral("QtyToOffer"))->SetAsFloat(Qty);
            offcuts.FieldByName(QStringLiteral("GID"))->SetAsInteger(GID);
        });
    };
    // Of these four only the first and the last may be taken: R60 900 is not checked, and R60 600
    // is checked but has a quantity of 0.
    offcut("R60 1200", true, 6, 11);
    offcut("R60 900", false, 3, 12);
    offcut("R60 600", true, 0, 13);
    offcut("I80 700", true, 1, 14);
    // Hands out the address of a local table, so the hook is valid only while this test body runs.
    RecalcHooks().recprofiles = [&] { return &offcuts; };
    DataSet &items = Set("curkompl");
    // KID -1 marks a row as an offcut addition, which the run replaces; the row with KID 5 is an
    // ordinary addition and has to survive.
    for (const int kid : {-1, 5}) {
        AppendRecord(items, [&] {
            items.FieldByName(QStringLiteral("KID"))->SetAsInteger(kid);
            items.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("old %1").arg(kid));
        });
    }
    DataSet &constructions = Set("constructions");
    ScopedRecalcMode add(&RecalcSession::AddOffcutsMode);

    // Pieces of the construction: 4; 0 as stored counts as one piece.
    struct Case {
        int Pieces;
        QStringList Quantities;
    };
    // The offered quantity is divided by the pieces: 6 and 1 over 4 give 1.5 and 0.25, over 3 they
    // give 2 and 0.333333, and a stored 0 leaves 6 and 1. The rows are not cleared between cases,
    // so each run must also remove what the one before added; otherwise the list of names would
    // grow.
    for (const Case &c : {Case{4, {"1.5", "0.25"}}, Case{3, {"2", "0.333333"}}, Case{0, {"6", "1"}}}) {
        constructions.Edit();
        constructions.FieldByName(QStringLiteral("Q"))->SetAsInteger(c.Pieces);
        constructions.Post();
        Run();
        QStringList names, quantities;
        for (items.First(); !items.Eof(); items.Next()) {
            names << items.FieldByName(QStringLiteral("NAME"))->AsString();
            if (items.FieldByName(QStringLiteral("KID"))->AsInteger() != -1)
                continue;
            quantities << XMLFloatToText(items.FieldByName(QStringLiteral("PAR1"))->AsFloat());
            EXPECT_EQ(items.FieldByName(QStringLiteral("UQTY"))->AsString(),
                      items.FieldByName(QStringLiteral("PAR1"))->AsString());
        }
        EXPECT_EQ(names, QStringList({"old 5", "R60 1200", "I80 700"})) << c.Pieces;
        EXPECT_EQ(quantities, c.Quantities) << c.Pieces;
    }
    // Moves to the row whose fixed values are checked next. PAR3 carries the GID of the offcut, 14
    // for this one.
    items.Locate(QStringLiteral("NAME"), QStringLiteral("I80 700"));
    EXPECT_EQ(items.FieldByName(QStringLiteral("ZDESC"))->AsString(), QStringLiteral("остатки"));
    EXPECT_EQ(items.FieldByName(QStringLiteral("TIP"))->AsInteger(), 7);
    EXPECT_EQ(items.FieldByName(QStringLiteral("DEMONT"))->AsFloat(), -1.0);
    EXPECT_EQ(items.FieldByName(QStringLiteral("PAR2"))->AsFloat(), 1000.0);
    EXPECT_EQ(items.FieldByName(QStringLiteral("PAR3"))->AsInteger(), 14);
    EXPECT_EQ(items.FieldByName(QStringLiteral("COL"))->AsInteger(), 1);
    EXPECT_EQ(items.FieldByName(QStringLiteral("UP5"))->AsInteger(), 1);
}

TEST_F(MakeRecalcTest, OptionsCapturedOnTheFirstLoadApplyToTheNext)
{
    TXMLItem *options = Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(QStringLiteral("OfferOptions"));
    for (const int id : {4, 5, 6})
        options->New()->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
    CalcPanelState &panel = Panel.State();
    for (const int id : {4, 5, 6})
        panel.OfferOptions[id] = false;
    ScopedRecalcMode options_(&RecalcSession::OptionsDialogMode);
    {
        // The user types discounts and rates, ticks option 4, clears option 5
        // and leaves 6 grayed, and then cancels.
        ScopedLoadMode capture(&ModelLoadState::CapturePass);
        // Stands in for the user's input while the dialog is open. Options 4 and 5 leave the
        // grayed set; 6 is not touched, so it is captured as grayed. The handler stays installed
        // after the capture, and the MPRG of 0 expected at the end shows that it does not run in
        // those last loads.
        Panel.OnOptionsDialog = [&] {
            panel.RR[1] = QStringLiteral("7,5");
            panel.RR[9] = QStringLiteral("3");
            panel.MountingRates[0] = QStringLiteral("150");
            panel.MountingRates[7] = QStringLiteral("2.5");
            panel.MPRG = 1;
            panel.MountingOnlyBox = true;
            panel.OfferOptions[4] = true;
            panel.OfferOptionGrayed.remove(4);
            panel.OfferOptionGrayed.remove(5);
        };
        // Cancel switches OptionsDialogMode off, yet the values typed before it are captured all
        // the same, as the expectations below show.
        Panel.OptionsDialogOK = false;
        Run();
    }
    const RecalcSession &session = Recalc();
    EXPECT_FALSE(session.OptionsDialogMode);
    EXPECT_EQ(Panel.Calls.filter(QStringLiteral("RecreateForm")).size(), 1);
    // The panel counts discounts from 1 and the session from 0, so RR[1] lands in slot 0 and RR[9]
    // in slot 8. Both the comma of "7,5" and the point of "2.5" are read as decimal signs.
    EXPECT_EQ(session.CapturedDiscounts[0], 7.5);
    EXPECT_EQ(session.CapturedDiscounts[8], 3.0);
    EXPECT_EQ(session.CapturedMV[0], 150.0);
    EXPECT_EQ(session.CapturedDV[3], 2.5);
    EXPECT_EQ(session.CapturedMPRG, 1);
    EXPECT_EQ(session.CapturedCheckBoxes, (std::array<bool, 3>{false, true, false}));
    QList<int> states;
    for (int i = 0; i < options->Count(); ++i)
        states << options->SubItems(i)->NamedItem(QStringLiteral("OC_Value"))->AsInteger();
    // The states follow the order of the table, 4, 5, 6: ticked is 1, cleared is 0 and grayed is
    // 2.
    EXPECT_EQ(states, QList<int>({1, 0, 2}));

    // A later silent load of another construction takes them.
    Recalc().OptionsDialogMode = true;
    // The name is a reference, so this wipes the panel's own state and leaves the session as the
    // only source of the values expected below. The mode is set again before it because Cancel had
    // ended it.
    panel = CalcPanelState();
    // This construction's panel has no box for option 5.
    panel.OfferOptions = {{4, false}, {6, true}};
    panel.OfferOptionGrayed.clear();
    Run();
    EXPECT_EQ(panel.RR[1], XMLFloatToText(7.5));
    EXPECT_EQ(panel.MountingRates[0], FormatFloat(QStringLiteral("0.00"), 150));
    EXPECT_EQ(panel.MountingRates[7], FormatFloat(QStringLiteral("0.00"), 2.5));
    EXPECT_EQ(panel.MPRG, 1);
    EXPECT_TRUE(panel.MountingOnlyBox);
    // Option 4 takes the captured tick. Option 6 was captured as grayed, so it keeps this
    // construction's own true. Option 5 has no box here and must not be added to the map.
    EXPECT_EQ(panel.OfferOptions, (QMap<int, bool>{{4, true}, {6, true}}));

    // Report data or a load that is not silent keeps the construction's own.
    for (const bool reportData : {true, false}) {
        // Each round breaks one condition: first the load is silent but only for report data, then
        // it is an ordinary load that is not silent. In both the fresh panel keeps its MPRG of 0.
        panel = CalcPanelState();
        Recalc().ReportDataOnly = reportData;
        Recalc().SilentRecalc = reportData;
        Run();
        EXPECT_EQ(panel.MPRG, 0) << reportData;
    }
}

TEST_F(MakeRecalcTest, ArticlesCapturedOnTheFirstLoadApplyToTheNext)
{
    DataSet &articles = Set("articuls");
    AppendRecord(articles, [&] {
        articles.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
        articles.FieldByName(QStringLiteral("ARTICUL"))->SetAsString(QStringLiteral("R70"));
        articles.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(0);
    });
    DataSet &profiles = Set("curarticuls");
    // Changes the article of the profile row with PARENTTIP 0, the same key under which the
    // session keeps the captured article.
    const auto setFrameArticle = [&](const QString &Article) {
        profiles.Locate(QStringLiteral("PARENTTIP"), 0);
        profiles.Edit();
        profiles.FieldByName(QStringLiteral("NART"))->SetAsString(Article);
        profiles.Post();
    };
    ScopedRecalcMode articles_(&RecalcSession::ArticlesDialogMode);
    {
        ScopedLoadMode capture(&ModelLoadState::CapturePass);
        // The article is typed in lower case while the table holds "R70", so the second load can
        // find it only if case is ignored.
        Designer.OnShowModal = [&] { setFrameArticle(QStringLiteral("r70")); };
        Run();
        // Without this the next showing of the designer could set the article again and hide
        // whether the captured one was applied.
        Designer.OnShowModal = nullptr;
    }
    EXPECT_EQ(Recalc().CapturedArticles.value(0), QStringLiteral("r70"));
    // The profile the user left alone is captured as well, with the article it already had.
    EXPECT_EQ(Recalc().CapturedArticles.value(1), QStringLiteral("I80"));

    // Puts another article back, so the r70 expected after the run can come only from the capture.
    setFrameArticle(QStringLiteral("R60"));
    Run();
    ASSERT_TRUE(profiles.Locate(QStringLiteral("PARENTTIP"), 0));
    // The ID is that of the "R70" row added above, while the name next to it keeps the user's
    // spelling.
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("ARTICULID"))->AsInteger(), 7);
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("NART"))->AsString(), QStringLiteral("r70"));
    ASSERT_TRUE(profiles.Locate(QStringLiteral("PARENTTIP"), 1));
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("ARTICULID"))->AsInteger(), 2);
}

TEST_F(MakeRecalcTest, ClassicProductTakesTheNewSize)
{
    TLineModel &model = State.LineModel;
    model.SetDrawScale(2);
    model.SetCConturR(-1);
    model.SetCContur(1);
    model.SetCConturS(1);
    for (const int region : {-1, 1})
        model.SetRegionTexts(region, Box(0, 500, 0, 250));
    // One line is set on purpose: the change of size must bring the count back to 0.
    model.SetLinedCount(1);
    Recalc().NewWidth = 1200;
    Recalc().NewHeight = 700;
    ScopedRecalcMode size(&RecalcSession::ChangeSizeMode);
    Run();
    EXPECT_DOUBLE_EQ(model.XG(), 1200);
    EXPECT_DOUBLE_EQ(model.YG(), 700);
    EXPECT_EQ(model.LinedCount(), 0);
    // The height goes first in this call, the reverse of the order in which the new sizes were set
    // above.
    EXPECT_TRUE(Designer.Calls.contains(QStringLiteral("SetShapeSize(700,1200)")));
    const int raspr = Panel.Calls.indexOf(QStringLiteral("Raspr"));
    EXPECT_GE(raspr, 0);
    // The two profile runs must follow each other directly, Raspr first, with no other panel call
    // between them.
    EXPECT_EQ(Panel.Calls.indexOf(QStringLiteral("PricPr")), raspr + 1);
    // Both runs follow the new edges without asking, and the flag ends with them.
    EXPECT_EQ(Panel.SilentProfileRuns, QList<bool>({true, true}));
    EXPECT_FALSE(Recalc().ProfilesSilentRun);
}

TEST_F(MakeRecalcTest, GlazingBarsTakeOneTypeOrTheUserIsTold)
{
    TLineModel &model = State.LineModel;
    model.SetLinedCount(2);
    model.LINED(1).NAME = QStringLiteral("Шпросс18");
    QStringList messages;
    // The handler applies to the whole program. It answers OK at once, so the run does not wait
    // for a user, and collects the texts in a local list.
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        messages << Text;
        return int(mrOk);
    });
    ScopedRecalcMode bars(&RecalcSession::ChangeGlazingBarMode);
    Recalc().NewGlazingBarName = QStringLiteral("шпросс26");
    Run();
    EXPECT_EQ(model.LINED(1).NAME, QStringLiteral("шпросс26"));
    EXPECT_EQ(model.LINED(2).NAME, QStringLiteral("шпросс26"));
    EXPECT_TRUE(messages.isEmpty());

    // A type that is not known leaves the bars as the first run made them and gives one message
    // with the name in quotes.
    Recalc().NewGlazingBarName = QStringLiteral("Шпросс99");
    Run();
    // Restored before the checks, because a failing ASSERT leaves the test at once and would keep
    // a handler that refers to a local list.
    SetMessageDialogHandler(previous);
    EXPECT_EQ(model.LINED(1).NAME, QStringLiteral("шпросс26"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Шпросс99\""))) << messages[0].toStdString();
}

TEST_F(MakeRecalcTest, TabsRefreshThenConversionThenTheDesignerUnlessSilent)
{
    ScopedRecalcMode convert(&RecalcSession::ConvertDesignerMode);
    Recalc().SilentRecalc = false;
    // The user's closing of the designer may save: the rebuild is over.
    bool rebuilding = true;
    // Samples RecalcMode at the moment the designer is shown. The variable starts as true, so the
    // check fails as well if the designer is not shown at all.
    Designer.OnShowModal = [&rebuilding] { rebuilding = Recalc().RecalcMode; };
    Run();
    EXPECT_EQ(Panel.Calls, QStringList({"TabSheet8Show", "TabSheet4Show", "TabSheetModelShow"}));
    EXPECT_EQ(Panel.CorrectRedictsCount, 1);
    EXPECT_EQ(Designer.Calls, QStringList({"ClearLabel1", "Label1DblClick", "ShowModal"}));
    EXPECT_FALSE(rebuilding);
    EXPECT_FALSE(Recalc().RecalcMode);

    Designer.Calls.clear();
    Recalc().SilentRecalc = true;
    Run();
    EXPECT_EQ(Designer.Calls, QStringList({"ClearLabel1", "Label1DblClick"}));
}

TEST_F(MakeRecalcTest, ClearNewCalcEndsWhatLastsOneLoad)
{
    RecalcSession &session = Recalc();
    // Raises the flags through pointers so that one loop can set them all. OptionsDialogMode is
    // among them but is left out of the list checked afterwards, because it has to survive the
    // reset.
    for (bool *flag : {&session.ConstructionChanged, &session.SilentRecalc, &session.ReportDataOnly,
                       &session.ChangeSizeMode, &session.Requests.OfferFile, &session.Requests.ExternalOffer,
                       &session.Requests.CalcExtract, &session.Requests.OfferLoad, &session.Requests.ReportData,
                       &session.Requests.ClassicDesignerEdit, &session.OptionsDialogMode,
                       &ModelLoad().CapturePass, &ModelLoad().ModelLoadedFlag, &ModelLoad().BatchQtyOverride})
        *flag = true;
    // Works the other way round from the flags above: its resting value is true, so it is set to
    // false here.
    State.ReportRefusals = false;
    ClearNewCalc();
    for (const bool flag : {session.ConstructionChanged, session.SilentRecalc, session.ReportDataOnly,
                            session.ChangeSizeMode, session.Requests.OfferFile, session.Requests.ExternalOffer,
                            session.Requests.CalcExtract, session.Requests.OfferLoad, session.Requests.ReportData,
                            session.Requests.ClassicDesignerEdit, ModelLoad().CapturePass,
                            ModelLoad().ModelLoadedFlag, ModelLoad().BatchQtyOverride})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(State.ReportRefusals);
    // The caller's own modes last the caller's scope instead.
    EXPECT_TRUE(session.OptionsDialogMode);
    {
        ScopedRecalcMode sizes(&RecalcSession::ArticlesDialogMode);
        EXPECT_TRUE(session.ArticlesDialogMode);
    }
    EXPECT_FALSE(session.ArticlesDialogMode);
}

} // namespace

// With both modes the options dialog comes first; its Cancel ends the
// capture, so the designer does not show for the articles.
TEST_F(MakeRecalcTest, TheArticlesAreCapturedOnlyAfterTheOptionsDialogsOK)
{
    ScopedRecalcMode articles_(&RecalcSession::ArticlesDialogMode);
    for (const bool ok : {true, false}) {
        // Set again in each round because a Cancel clears it; an OK leaves it on.
        Recalc().OptionsDialogMode = true;
        Designer.Calls.clear();
        Panel.OptionsDialogOK = ok;
        ScopedLoadMode capture(&ModelLoadState::CapturePass);
        Run();
        EXPECT_EQ(Recalc().OptionsDialogMode, ok);
        EXPECT_EQ(Designer.Calls.count(QStringLiteral("ShowModal")), ok ? 1 : 0) << ok;
    }
}
