// The designer window's rules with spies for its form, the calculation
// panel, the calculation entries and the later seams.

#include "calc_fixture.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_face.h"
#include "designer/designer_seams.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QMap>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The form as the logic sees it, over values of its own; its calls go to the
// shared journal.
class SpyFace : public DesignerFace {
public:
    // Keeps a reference to the list, not a copy, so the list must outlive the face. Calls written
    // here fall between the panel's own entries in the order they happened.
    explicit SpyFace(QStringList &Journal)
        : FJournal(Journal)
    {
    }

    // A test may replace this model, so a reference taken from EditorModel() before the
    // replacement must not be used after it.
    std::unique_ptr<TZkImage> Model = std::make_unique<TZkImage>();
    bool Graphic = false;
    // Follows the last ShowEditorTab call, but a test may also set it directly to choose the tab
    // without touching the model.
    bool ModelTab = false;
    QString CalcCaption;
    int Repaints = 0;
    QMap<QString, int> Spins;

    TZkImage &EditorModel() const override { return *Model; }
    void SetVerticalImposts(bool On) override { FJournal << QStringLiteral("VerticalImposts(%1)").arg(On); }
    void ShowGraphicFace() override
    {
        Graphic = true;
        FJournal << QStringLiteral("GraphicFace");
    }
    void ShowClassicFace() override
    {
        Graphic = false;
        FJournal << QStringLiteral("ClassicFace");
    }
    bool GraphicFaceShown() const override { return Graphic; }
    // The model goes to the tab's level, as the control form builds it.
    void ShowEditorTab(int Level) override
    {
        // A negative level stands for the model tab and leaves the model's level alone. From 0 up,
        // the model is raised before the entry is written, so "Tab(9)" in the journal means the
        // model has already been taken to 9.
        ModelTab = Level < 0;
        if (Level >= 0)
            Model->SetLevel(Level);
        FJournal << QStringLiteral("Tab(%1)").arg(Level);
    }
    bool ModelTabActive() const override { return ModelTab; }
    void FocusNewModelButton() override { FJournal << QStringLiteral("FocusBitBtnRectModelA"); }
    void SetCalcCaption(const QString &Caption) override { CalcCaption = Caption; }
    // The empty overrides here and below accept their calls without a journal entry, so they never
    // disturb the comparisons of the whole journal.
    void HideGlazingBarWarning() override {}
    void HideClassicTools() override {}
    void SetPictureMouse(bool, bool, bool) override {}
    // Larger than the 493 x 493 picture on purpose of the offset check: the redraw test expects
    // (600 - 493) / 2 = 53 as the horizontal offset.
    QSize PictureArea() const override { return {600, 500}; }
    void PictureChanged() override { ++Repaints; }
    void SetSizeCaption(const QString &) override {}
    // A spin that was never set reads as 0, the default value of an int in the map.
    int ShapeSpin(const QString &Name) const override { return Spins.value(Name); }
    void SetShapeSpin(const QString &Name, int Value) override { Spins[Name] = Value; }
    bool ShapeChecked(const QString &) const override { return false; }
    void SetShapeChecked(const QString &, bool) override {}
    void ShowModal() override {}
    void BringToFront() override {}

private:
    QStringList &FJournal;
};

// The logic over the calculation fixture's panel and the spy form. The
// panel's journal records the panel, the calculation entries, the form and
// the seams in one order; message boxes answer Answer and keep their texts.
class DesignerWindowTest : public ::testing::Test {
protected:
    DesignerWindowTest()
    {
        // The environment and the panel are bound before the window is built over the calculation
        // state, so the logic never meets that state without them.
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindPanel(&Fixture.Panel());
        Window = std::make_unique<DesignerWindow>(Face, Calc());
        DesignerLinks &links = Window->Links;
        links.AddToOffer = [this] { Journal() << QStringLiteral("AddToOfferA"); };
        links.ShowPanel = [this] { Journal() << QStringLiteral("ShowPanel"); };
        links.ResetCalcState = [this] { Journal() << QStringLiteral("ResetCalcState"); };
        // The flag is written as a number, which is why the tests look for
        // "BuildSystemConfigXML(0)" when Distinct is false.
        links.BuildSystemConfig = [this](TXMLItem *Config, bool Distinct) {
            EXPECT_EQ(Config->Name(), QStringLiteral("Config"));
            Journal() << QStringLiteral("BuildSystemConfigXML(%1)").arg(Distinct);
        };
        DesignerSeams &seams = ClassicSeams();
        // The seams are shared by the whole process, so they are emptied before the spies go in.
        // EnterSZ, DrawElipse and SetEditedOpening stay unset here; a test that needs one installs
        // it itself.
        seams = {};
        seams.ConvertToOldDesigner = [this](DesignerWindow &) { Journal() << QStringLiteral("ConvertToOldDesigner"); };
        seams.ConvertToNewDesigner = [this](DesignerWindow &, bool ADS) {
            Journal() << QStringLiteral("ConvertToNewDesigner(%1)").arg(ADS);
        };
        seams.DrawConstruction = [this](QImage &, const ClassicDrawingParams &) {
            Journal() << QStringLiteral("DrawConstruction");
        };
        seams.FindUgols = [this](TLineModel &) { Journal() << QStringLiteral("FindUgols"); };
        seams.SetupShtulp = [this](DesignerWindow &) { Journal() << QStringLiteral("SetupShtulp"); };
        seams.ShowOpeningTypes = [this](DesignerWindow &) { Journal() << QStringLiteral("Form2"); };
        // Answer is read when the box is raised, not when the handler is installed, so a test can
        // change it between two clicks. The handler captures this fixture and has to be replaced
        // before the fixture goes.
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Asked << Text;
            return Answer;
        });
    }
    ~DesignerWindowTest() override
    {
        // The handler and the seams hold lambdas that capture this fixture, so both are taken out
        // while it still exists. The flags are shared as well and would otherwise carry over into
        // the next test. The window goes before the calculation state it was built over is reset.
        SetMessageDialogHandler(FPreviousDialog);
        ClassicSeams() = {};
        ClassicDrawing() = {};
        ModelLoad().ModelLoadedFlag = false;
        ModelLoad().CalcClosedByDesigner = false;
        Recalc().AddedToOrder = false;
        Window.reset();
        ReturnCalcStateToFresh();
    }

    QStringList &Journal() { return Fixture.Panel().Calls; }
    // The journal's entries among Names, in their order.
    QStringList Only(const QStringList &Names)
    {
        // Compares whole entries and keeps repeats: a step that ran twice appears twice in the
        // result, and "Tab(0)" does not match "Tab(9)".
        QStringList kept;
        for (const QString &entry : Journal()) {
            if (Names.contains(entry))
                kept << entry;
        }
        return kept;
    }
    void Load(const QString &Name)
    {
        // The raised model takes the place of the face's empty one, which is destroyed here. Call
        // this before the step under test, because the window reaches the model through the face.
        Face.Model = Fixture.RaiseModel(Name);
    }
    // A stored construction of that designer mode, activated.
    void ActivateStored(int Tip)
    {
        // The flag is what tells a stored construction from a new one, so it has to be set before
        // the activation. The same goes for the mode, which the activation uses to choose between
        // the graphic and the classic way.
        ModelLoad().ModelLoadedFlag = true;
        Window->SetModelTip(Tip);
        Window->FormActivate();
    }

    // Declared before Face, because Face is initialised with a reference to the journal that lives
    // in this fixture's panel.
    CalcFixture Fixture;
    SpyFace Face{Fixture.Panel().Calls};
    std::unique_ptr<DesignerWindow> Window;
    QStringList Asked;
    int Answer = mrYes;

private:
    MessageDialogHandler FPreviousDialog;
};

// A filter, not an expected sequence. Tests pass it to Only, so a panel step that should not have
// run shows up as an extra entry and fails the comparison.
const QStringList PanelSteps{"FilterPExecute", "BuildSystemConfigXML(0)", "TabSheetModelShow", "TabSheet4Show",
                             "TabSheet8Show", "ShowPanel", "AddToOfferA"};

TEST_F(DesignerWindowTest, ActivationRunsOncePerConstruction)
{
    // FilterPExecute serves as the counter: the second activation in a row must add nothing, so
    // the count stays at 1 until ClearActivated lets the third one raise it to 2.
    Window->FormActivate();
    Window->FormActivate();
    EXPECT_EQ(Journal().count(QStringLiteral("FilterPExecute")), 1);
    // A new calculation clears the mark: the next activation decides again.
    Window->ClearActivated();
    Window->FormActivate();
    EXPECT_EQ(Journal().count(QStringLiteral("FilterPExecute")), 2);
}

TEST_F(DesignerWindowTest, NewConstructionOpensTheGraphicEditorOnItsModelTab)
{
    for (int previous : {0, 4, 6, 7}) {
        Journal().clear();
        // Without this the second round would find the window already activated and its journal
        // would stay empty. Each round starts from another mode and must end in the graphic
        // editor.
        Window->ClearActivated();
        Window->SetModelTip(previous);
        Window->FormActivate();
        EXPECT_EQ(Window->ModelTip(), DesignerWindow::GraphicEditor) << previous;
        // The whole journal is compared, without a filter, so an extra step such as ShowPanel
        // would fail here too.
        EXPECT_EQ(Journal(), (QStringList{"GraphicFace", "FilterPExecute", "BuildSystemConfigXML(0)", "Tab(-1)",
                                          "FocusBitBtnRectModelA"}))
            << previous;
    }
}

TEST_F(DesignerWindowTest, StoredGraphicModelIsCalculatedAtOnce)
{
    // The activation calculates the model straight away, so it must be in the face before
    // ActivateStored.
    Load(QStringLiteral("base_window"));
    ActivateStored(DesignerWindow::GraphicEditor);
    EXPECT_EQ(Window->DesignerStage, DesignerWindow::StageCalculation);
    EXPECT_TRUE(Face.Graphic);
    // TabSheet4Show and TabSheet8Show are in the filter but not in the expected list: the graphic
    // way must leave out these two steps of the classic way.
    EXPECT_EQ(Only(PanelSteps),
              (QStringList{"FilterPExecute", "BuildSystemConfigXML(0)", "TabSheetModelShow", "ShowPanel"}));
    EXPECT_EQ(Face.Model->Level(), 9);
}

TEST_F(DesignerWindowTest, StoredClassicModelOpensTheClassicBuilderAndItsPanel)
{
    ActivateStored(0);
    EXPECT_FALSE(Face.Graphic);
    EXPECT_EQ(Window->SashLinesMode, 1);
    EXPECT_EQ(Window->DesignerStage, DesignerWindow::StageCalculation);
    EXPECT_EQ(Face.Repaints, 1);
    EXPECT_EQ(Fixture.Panel().ApplyCount, 1);
    // FilterPExecute is expected twice in a row, and BuildSystemConfigXML(0) not at all. The
    // drawing comes before the tab steps and the panel, and it happens once, in line with the
    // single repaint and the single apply above.
    EXPECT_EQ(Only(PanelSteps + QStringList{"ClassicFace", "DrawConstruction"}),
              (QStringList{"ClassicFace", "FilterPExecute", "FilterPExecute", "DrawConstruction", "TabSheet4Show",
                           "TabSheet8Show", "ShowPanel"}));
}

TEST_F(DesignerWindowTest, CalculateWithAClassicModeConvertsInstead)
{
    Load(QStringLiteral("base_window"));
    // Starting at level 1 makes the climb visible: the press ends at level 2, not at the result
    // level 9, because the conversion takes the place of the calculation.
    Face.Model->SetLevel(1);
    Window->SetModelTip(2);
    Window->CalcNewModelAExecute(true);
    EXPECT_EQ(Only(PanelSteps + QStringList{"ConvertToOldDesigner"}), QStringList{"ConvertToOldDesigner"});
    // The press still went up one level, and left the model not interactive.
    EXPECT_EQ(Face.Model->Level(), 2);
    EXPECT_FALSE(Face.Model->Interactive());
}

TEST_F(DesignerWindowTest, CalculateBuildsTheResultLevelAndTheFrameRegion)
{
    Load(QStringLiteral("impost_window"));
    Face.Model->SetLevel(1);
    // Both marks are set beforehand so that finding them false afterwards proves that the press
    // cleared them.
    Calc().CalcValid = true;
    Calc().PriceValid = true;
    Window->SetModelTip(DesignerWindow::GraphicEditor);
    Window->CalcNewModelAExecute(true);

    EXPECT_EQ(Face.Model->Level(), 9);
    // The editor is first sent back to level 0 and then to 9, and the panel opens only after the
    // result tab's own step.
    EXPECT_EQ(Only({"Tab(0)", "Tab(9)", "TabSheetModelShow", "ShowPanel"}),
              (QStringList{"Tab(0)", "Tab(9)", "TabSheetModelShow", "ShowPanel"}));
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_FALSE(Calc().PriceValid);

    const TLineModel &lines = Calc().LineModel;
    EXPECT_EQ(lines.DrawScale(), 1.0);
    EXPECT_EQ(lines.CConturR(), 0);
    // The contour comes from level 1 and the height from the parameters of level 0. The scale of 1
    // checked above lets the coordinates be compared without conversion.
    const TXMLItem *frame = FindItem(Face.Model->LevelItem(1), mn::Conturs)->SubItems(0);
    const double yMax = Num(FindItem(Face.Model->LevelItem(0), mn::Params), mn::YMAX);
    const RegionVertices &region = lines.Regions(0);
    // One vertex more than the frame has, since the region closes by repeating its first one: a
    // frame of four corners gives five vertices. This is an ASSERT because the loop below would
    // read past the end of a shorter region.
    ASSERT_EQ(int(region.size()), frame->Count() + 1);
    for (int j = 0; j < frame->Count(); ++j) {
        EXPECT_EQ(region[std::size_t(j)].X, Num(frame->SubItems(j), mn::X)) << j;
        // The vertical axis is turned over between the two models: with a YMAX of 1400, a corner
        // at Y = 0 lands at 1400 and one at 1400 lands at 0.
        EXPECT_EQ(region[std::size_t(j)].Y, yMax - Num(frame->SubItems(j), mn::Y)) << j;
    }
    EXPECT_EQ(region.back().X, region.front().X);
    EXPECT_EQ(region.back().Y, region.front().Y);
}

TEST_F(DesignerWindowTest, CloseInStageTwoGoesOnToTheCalculationWithoutOfferingASave)
{
    TLineModel &lines = Calc().LineModel;
    // Two openings are already counted. The search spy raises the count to 3, after which the
    // window is expected to put CContur back to 2 and keep the 3 in CConturS. Region 3 is thus the
    // inner one, and it gets fixed glazing and an active pane.
    lines.SetCContur(2);
    // The search appends one inner region after the two openings.
    ClassicSeams().FindUgols = [this](TLineModel &Model) {
        Journal() << QStringLiteral("FindUgols");
        Model.SetCContur(Model.CContur() + 1);
    };
    // The name and the caption below start with values that the step has to replace, so that an
    // untouched one would be noticed.
    Window->SetModelName(QStringLiteral("WINDOW2"));
    Window->DesignerStage = DesignerWindow::StageOpeningsSet;
    Face.CalcCaption = QStringLiteral("Сохранить");

    // False means that the window stays open: the Yes, which is the default answer, leads on to
    // the calculation instead of closing.
    EXPECT_FALSE(Window->BitBtn2Click());
    EXPECT_EQ(Asked, QStringList{TranslateText(QStringLiteral("{Перейти к расчету изделия?}"))});
    EXPECT_TRUE(Window->ModelName().isEmpty());
    EXPECT_EQ(Window->DesignerStage, DesignerWindow::StageCalculation);
    EXPECT_EQ(Face.CalcCaption, TranslateText(QStringLiteral("{Расчет}")));
    EXPECT_EQ(lines.CContur(), 2);
    EXPECT_EQ(lines.CConturS(), 3);
    EXPECT_EQ(lines.SashCodeByNOS(3), DesignerWindow::FixedGlazing);
    EXPECT_TRUE(lines.PaneActive(3));
    EXPECT_EQ(Only({"FindUgols", "SetupShtulp", "DrawConstruction", "ShowPanel"}),
              (QStringList{"FindUgols", "SetupShtulp", "DrawConstruction", "ShowPanel"}));
}

TEST_F(DesignerWindowTest, CloseInStageTwoCancelledClosesAsItIs)
{
    Window->DesignerStage = DesignerWindow::StageOpeningsSet;
    Answer = mrCancel;
    // True lets the window close. The stage is left as it was, and neither the search for openings
    // nor a panel step may have run.
    EXPECT_TRUE(Window->BitBtn2Click());
    EXPECT_EQ(Window->DesignerStage, DesignerWindow::StageOpeningsSet);
    EXPECT_EQ(Only(PanelSteps + QStringList{"FindUgols"}), QStringList());
}

// While the orders window's change-model command shows the designer, its
// close in stage two neither asks nor goes on to the calculation.
TEST_F(DesignerWindowTest, CloseInStageTwoWhileAModelIsChangedAsksNothing)
{
    Window->DesignerStage = DesignerWindow::StageOpeningsSet;
    // Held in a named variable so that it lives past the close call. The default answer is Yes, so
    // a question asked by mistake would also move the stage on and fail the checks below.
    ScopedRecalcMode changing(&RecalcSession::ChangeModelMode);
    EXPECT_TRUE(Window->BitBtn2Click());
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Window->DesignerStage, DesignerWindow::StageOpeningsSet);
    EXPECT_EQ(Only(PanelSteps + QStringList{"FindUgols"}), QStringList());
}

// One row of the close table. Mode is a single number, so a row turns on at most one of the three
// order modes, and Adds is the outcome expected in the journal.
struct CloseCase {
    const char *Name;
    bool Graphic;   // the exit button of the graphic editor, else the close button
    bool ModelTab;  // the control form shows its model tab
    int Mode;       // 0 none, 1 OrderEditMode, 2 AddedToOffer, 3 OrderBatchMode
    bool Adds;
};

class DesignerCloseTest : public DesignerWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DesignerCloseTest, AddsToTheOfferOutsideTheOrderModes)
{
    const CloseCase &c = GetParam();
    Window->DesignerStage = DesignerWindow::StageCalculation;
    // The mode is matched to the button, because the exit button with a classic mode converts the
    // model and refuses to close, which is a different case from the ones in this table.
    Window->SetModelTip(c.Graphic ? DesignerWindow::GraphicEditor : 0);
    Face.ModelTab = c.ModelTab;
    Window->OrderEditMode = c.Mode == 1;
    Recalc().AddedToOrder = c.Mode == 2;
    Recalc().OrderBatchMode = c.Mode == 3;
    // The fixture's destructor resets AddedToOrder but not this flag, so the guard clears it on
    // leaving the test. OrderEditMode needs no such care, since it belongs to the window.
    const auto batchOver = qScopeGuard([] { Recalc().OrderBatchMode = false; });
    // The window closes in every row, whether or not the construction is added; the rows differ
    // only in the journal entry checked next.
    EXPECT_TRUE(c.Graphic ? Window->BitBtn8Click() : Window->BitBtn2Click());
    EXPECT_EQ(Journal().contains(QStringLiteral("AddToOfferA")), c.Adds);
    EXPECT_TRUE(Asked.isEmpty());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores. ExitOnTheModelTab has no order mode set and still adds nothing: there the tab
// alone decides.
INSTANTIATE_TEST_SUITE_P(Buttons, DesignerCloseTest,
                         ::testing::Values(CloseCase{"ClassicStageOne", false, false, 0, true},
                                           CloseCase{"ClassicEditingAnOrder", false, false, 1, false},
                                           CloseCase{"ClassicAlreadyAdded", false, false, 2, false},
                                           CloseCase{"ClassicBatch", false, false, 3, false},
                                           CloseCase{"ExitOnALevelTab", true, false, 0, true},
                                           CloseCase{"ExitOnTheModelTab", true, true, 0, false},
                                           CloseCase{"ExitAlreadyAdded", true, false, 2, false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(DesignerWindowTest, ExitWithAClassicModeConvertsAndStays)
{
    Window->SetModelTip(0);
    EXPECT_FALSE(Window->BitBtn8Click());
    // AddToOfferA is in the filter, so the single expected entry also shows that nothing was added
    // to the offer.
    EXPECT_EQ(Only(PanelSteps + QStringList{"ConvertToOldDesigner"}), QStringList{"ConvertToOldDesigner"});
}

TEST_F(DesignerWindowTest, CloseQueryResetsAndRunsThePanelsCloseStep)
{
    QList<bool> during;
    // Samples the flag while the panel's close step is running. It is set to true beforehand, must
    // read false during the step and must be true again afterwards, so checking the end value
    // alone would not notice a missing reset.
    Fixture.Panel().OnCalcOnDestroy = [&during] { during << ModelLoad().CalcClosedByDesigner; };
    ModelLoad().CalcClosedByDesigner = true;
    Window->FormCloseQuery();
    EXPECT_EQ(Only({"ResetCalcState", "CalcOnDestroy", "ConvertToOldDesigner"}),
              (QStringList{"ResetCalcState", "CalcOnDestroy"}));
    EXPECT_EQ(during, QList<bool>{false});
    EXPECT_TRUE(ModelLoad().CalcClosedByDesigner);
}

TEST_F(DesignerWindowTest, CloseQueryOfAGraphicFaceWithAClassicModeOnlyConverts)
{
    // A graphic face with a classic mode is the mismatch that makes the close query convert. The
    // state is then not reset, the panel's close step does not run and the closed mark stays
    // false.
    Face.Graphic = true;
    Window->SetModelTip(2);
    Window->FormCloseQuery();
    EXPECT_EQ(Only({"ResetCalcState", "CalcOnDestroy", "ConvertToOldDesigner"}), QStringList{"ConvertToOldDesigner"});
    EXPECT_FALSE(ModelLoad().CalcClosedByDesigner);

    // A refusal reaches the caller and the face stays.
    ClassicSeams().ConvertToOldDesigner = [](DesignerWindow &) { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(Window->FormCloseQuery(), Exception);
    EXPECT_TRUE(Face.Graphic);
}

TEST_F(DesignerWindowTest, ConversionDoubleClickAsksOnlyTheUser)
{
    Answer = mrCancel;
    Window->Label1DblClick(true);
    EXPECT_EQ(Asked, QStringList{TranslateText(QStringLiteral("{Конвертировать модель?}"))});
    EXPECT_FALSE(Journal().contains(QStringLiteral("ConvertToNewDesigner(1)")));

    // OK counts as consent here, while Cancel above left the model alone. The (1) in the entry is
    // the flag handed on to the conversion.
    Answer = mrOk;
    Window->Label1DblClick(true);
    EXPECT_EQ(Journal().count(QStringLiteral("ConvertToNewDesigner(1)")), 1);

    // The main form's recalculation converts without asking.
    Asked.clear();
    // Called through the ModelDesigner interface, without the argument. The journal was not
    // cleared, so the count of 2 includes the conversion confirmed above.
    static_cast<ModelDesigner &>(*Window).Label1DblClick();
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Journal().count(QStringLiteral("ConvertToNewDesigner(1)")), 2);
}

TEST_F(DesignerWindowTest, StageZeroFindsTheOpeningsAndShowsTheOpeningTypes)
{
    TLineModel &lines = Calc().LineModel;
    // A stale count of 5 shows that counting restarts: the spy adds 2 to what it finds, so the
    // result is 2 only if the window set the count to 0 first, and 7 otherwise.
    lines.SetCContur(5);
    ClassicSeams().FindUgols = [this](TLineModel &Model) {
        Journal() << QStringLiteral("FindUgols");
        Model.SetCContur(Model.CContur() + 2);
    };
    QList<int> edited;
    ClassicSeams().SetEditedOpening = [&edited](int Opening) { edited << Opening; };
    Window->CalcConstrAExecute();
    EXPECT_EQ(lines.CContur(), 2); // counted afresh
    for (int opening : {1, 2}) {
        EXPECT_EQ(lines.SashCodeByNOS(opening), DesignerWindow::FixedGlazing);
        EXPECT_TRUE(lines.PaneActive(opening));
    }
    EXPECT_EQ(edited, QList<int>{0});
    // No stage is set in this test, so the window is still in its first one. ShowPanel is in the
    // filter and must be missing: this stage ends with the opening types and a drawing, not with
    // the calculation.
    EXPECT_EQ(Only({"FindUgols", "Form2", "DrawConstruction", "ShowPanel"}),
              (QStringList{"FindUgols", "Form2", "DrawConstruction"}));
}

TEST_F(DesignerWindowTest, RedrawDrawsStraightLinesBarsAndFrameArcs)
{
    TLineModel &lines = Calc().LineModel;
    lines.SetLineCount(2);
    lines.Lines(1) = LineRecord{};
    lines.Lines(1).X1 = 10;
    lines.Lines(1).Y1 = 20;
    lines.Lines(1).X2 = 100;
    lines.Lines(1).Y2 = 20;
    // The low byte is the red part here; read as a Qt RGB number, the same value would be blue.
    lines.Lines(1).typ = 0x0000FF; // red, as a classic colour
    lines.Lines(2) = lines.Lines(1);
    lines.Lines(2).Y1 = lines.Lines(2).Y2 = 60;
    lines.Lines(2).R = 50; // arched: left to the classic drawing
    lines.SetCConturR(0);
    // The region is left open, so it has two edges: a straight one along the top and one from
    // (100, 0) to (100, 100). The radius of an edge stands on its first vertex, and a negative one
    // marks it as clockwise.
    lines.Regions(0) = {{0, 0, 0, 0}, {100, 0, 0, -40}, {100, 100, 0, 0}};
    QList<QList<double>> arcs;
    ClassicSeams().DrawElipse = [&arcs](QPainter &, double X1, double Y1, double X2, double Y2, double R) {
        arcs << QList<double>{X1, Y1, X2, Y2, R};
    };

    Window->Image1redraw();
    const QImage &picture = Window->Picture();
    EXPECT_EQ(picture.size(), QSize(493, 493));
    // The picture coordinates checked here are three times the model's plus 5: x = 50 gives 155, y
    // = 20 gives 65 and y = 60 gives 185. The frame's top edge at y = 0 therefore lies on row 5.
    EXPECT_EQ(picture.pixelColor(155, 65), QColor(Qt::red));   // (50, 20) of line 1
    EXPECT_EQ(picture.pixelColor(155, 185), QColor(Qt::white)); // (50, 60) of the arched line
    EXPECT_EQ(picture.pixelColor(155, 5), QColor(Qt::black));   // the frame's straight edge
    // A clockwise edge is drawn from its end, counter-clockwise.
    EXPECT_EQ(arcs, (QList<QList<double>>{{305, 305, 305, 5, 120}}));
    // The panel's apply step is expected once for one redraw.
    EXPECT_EQ(Fixture.Panel().ApplyCount, 1);
    EXPECT_EQ(Window->PictureOffsetX, (600 - 493) / 2);
    EXPECT_TRUE(ClassicDrawing().DesignerRedraw);
}

TEST_F(DesignerWindowTest, RedrawShowsThePictureWhenTheDrawingFails)
{
    ClassicSeams().DrawConstruction = [](QImage &, const ClassicDrawingParams &) {
        throw Exception(QStringLiteral("drawing failed"));
    };
    // Both are required: the exception reaches the caller, and the face is still told to repaint
    // once.
    EXPECT_THROW(Window->Image1redraw(), Exception);
    EXPECT_EQ(Face.Repaints, 1);
}

// The segment size prompt over one line of the lines table.
class SegmentLengthTest : public DesignerWindowTest {
protected:
    SegmentLengthTest()
    {
        // The fields have to be defined before CreateDataSet builds the table from them. The base
        // constructor has already run and emptied the seams, so the EnterSZ set below stays in
        // place.
        for (const char *name : {"X1", "Y1", "X2", "Y2", "R", "LL"})
            Lines.FieldDefs().Add(QString::fromLatin1(name), FieldType::Float);
        Lines.CreateDataSet();
        Calc().LineModel.SetDesignLines(&Lines);
        ClassicSeams().EnterSZ = [this](const SegmentSizeRequest &Request) {
            Requests << Request;
            return Reply;
        };
    }
    // Lines is destroyed after this body but before the base class's destructor runs, so the line
    // model has to let go of the table here; the reset in the base would come too late.
    ~SegmentLengthTest() override { Calc().LineModel.SetDesignLines(nullptr); }

    void Line(double X1, double Y1, double X2, double Y2, double LL)
    {
        Lines.Append();
        // The values follow the order of the field names in the loop below, with R fixed at 0. LL
        // is taken as given and not worked out from the ends, so a caller has to pass a length
        // that fits them.
        const double values[] = {X1, Y1, X2, Y2, 0, LL};
        int i = 0;
        for (const char *name : {"X1", "Y1", "X2", "Y2", "R", "LL"})
            Lines.FieldByName(QString::fromLatin1(name))->SetAsFloat(values[i++]);
        Lines.Post();
    }

    DataSet Lines;
    QList<SegmentSizeRequest> Requests;
    // The answer the dialog will give, accepted with a length of 640. It is read at each request,
    // so a test can change it between calls.
    SegmentSizeAnswer Reply{true, 640};
};

TEST_F(SegmentLengthTest, RatiosAreZeroAlongAnAxis)
{
    struct Case {
        double X1, Y1, X2, Y2, LL;
        double RatioX, RatioY;
    };
    // Each ratio is the length divided by the extent along that axis: 500 / 300 is about 1.67 and
    // 500 / 400 is 1.25. An extent of zero must give 0, not the result of a division by zero.
    const Case cases[] = {
        {0, 10, 500, 10, 500, 1, 0},   // horizontal
        {20, 0, 20, 400, 400, 0, 1},   // vertical
        {0, 0, 300, 400, 500, 500.0 / 300, 500.0 / 400},
    };
    for (const Case &c : cases) {
        // Leaves the new line as the sole record, so that each case is measured on its own
        // segment.
        Lines.EmptyDataSet();
        Line(c.X1, c.Y1, c.X2, c.Y2, c.LL);
        Requests.clear();
        EXPECT_TRUE(Window->AskSegmentLength(0, 1000, 10, 0, true));
        ASSERT_EQ(Requests.size(), 1);
        EXPECT_DOUBLE_EQ(Requests[0].RatioX, c.RatioX);
        EXPECT_DOUBLE_EQ(Requests[0].RatioY, c.RatioY);
        EXPECT_FALSE(std::isnan(Requests[0].RatioX) || std::isnan(Requests[0].RatioY));
    }
}

TEST_F(SegmentLengthTest, SpinEditSpansTheWholeSegmentAndCancelGivesFalse)
{
    Line(0, 0, 1000, 0, 1000);
    EXPECT_TRUE(Window->AskSegmentLength(0, 1001, 10, 0, false));
    // With limits of 0 and 1001 the dialog is expected to get a maximum of 1002, which the caption
    // repeats, and to start at 501, half of it. The 10 passes through as the minimum, and the 640
    // of the reply ends up in EnteredLength.
    EXPECT_EQ(Requests[0].SpinMaximum, 1002);
    EXPECT_EQ(Requests[0].SpinMinimum, 10);
    EXPECT_EQ(Requests[0].SpinValue, 501);
    EXPECT_EQ(Requests[0].Caption, TranslateText(QStringLiteral("{Длина всего отрезка} ")) + QStringLiteral("1002"));
    EXPECT_EQ(Window->EnteredLength, 640);

    // A preset wins over the half; the dialog's Cancel answers false.
    Reply = {false, 333};
    // The fourth argument is the preset. The first call passed 0 and got the half; 250 is taken as
    // it is.
    EXPECT_FALSE(Window->AskSegmentLength(0, 1001, 10, 250, false));
    EXPECT_EQ(Requests[1].SpinValue, 250);
}

} // namespace
