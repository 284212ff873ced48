// The element views of the calculation stage and the hinge check.

#include "classic_tools_fixture.h"

#include "calc/matlist/form4.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "designer/classic/position_check.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_seams.h"
#include "foundation/lang/translation.h"
#include "platform/errors.h"

namespace {

const QString HingeConflict = QStringLiteral("{Невозможно установить две створки петлями на один импост}!");

// The message CheckPOS raises on the window's model; empty when it passes.
QString CheckMessage(const TLineModel &Model, int ModelTip)
{
    try {
        CheckPOS(Model, ModelTip);
    } catch (const Exception &error) {
        return error.RawMessage();
    }
    return {};
}

} // namespace

TEST_F(ClassicToolsTest, HingesOfTwoSashesOnOneImpostAreRefused)
{
    struct Case {
        int Left;
        int Right;
        bool Refused;
    };
    // Left of the impost at X 500, right of it; 9 and 10 hang like 1 and 2.
    const Case cases[] = {
        {2, 1, true},   {10, 9, true},  {2, 9, true},   {1, 2, false}, {9, 10, false},
        {1, 1, false},  {2, 2, false},  {16, 1, false}, {2, 4, false}, {2, 16, false},
    };
    for (const Case &c : cases) {
        SetOpening(1, 0, 0, 500, 500, c.Left);
        SetOpening(2, 500, 0, 1000, 500, c.Right);
        EXPECT_EQ(CheckMessage(Model(), 0), c.Refused ? HingeConflict : QString()) << c.Left << "|" << c.Right;
    }
    // Sashes that touch the same line only at a corner hang on different imposts.
    SetOpening(1, 0, 0, 500, 500, 2);
    SetOpening(2, 500, 500, 1000, 1000, 1);
    EXPECT_EQ(CheckMessage(Model(), 0), QString());
}

TEST_F(ClassicToolsTest, TheCalculationChecksClassicModelsButNeverTheGraphicEditors)
{
    SetOpening(1, 0, 0, 500, 500, 2);
    SetOpening(2, 500, 0, 1000, 500, 1);
    EXPECT_EQ(CheckMessage(Model(), DesignerWindow::GraphicEditor), QString());

    Window->SetModelTip(0);
    Calc().CalcValid = true;
    try {
        Form4().FormActivate();
        ADD_FAILURE() << "the hinge conflict was calculated";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), HingeConflict);
    }
    // Sound hinges: a classic model with its results up to date passes.
    SetOpening(1, 0, 0, 500, 500, 1);
    EXPECT_NO_THROW(Form4().FormActivate());
}

namespace {

// The views over a recording drawing and panel: what the drawing saw of the
// switches, the parameters it got and what the skip flag was at PrizeCC.
class ViewsTest : public ClassicToolsTest {
protected:
    ViewsTest()
    {
        ClassicSeams().DrawConstruction = [this](QImage &, const ClassicDrawingParams &Params) {
            const ClassicDrawingState &s = ClassicDrawing();
            Drawn << QStringLiteral("bars %1 panes %2 sash %3 angles %4 hotspots %5 flags %6")
                         .arg(s.ShowGlazingBarSizesOnce)
                         .arg(s.ShowAllOpenings)
                         .arg(s.ShowSashOpeningSizes)
                         .arg(s.ShowAngles)
                         .arg(s.DesignerRedraw)
                         .arg(Params.ShowSizes && Params.ShowGlazedOpenings && Params.ShowUnglazedOpenings);
            EXPECT_EQ(Params.OutlineColor, QColor(0x80, 0x80, 0x80));
            // The drawing ends its own redraw.
            ClassicDrawing().DesignerRedraw = false;
        };
        Window->Links.PrizeCC = [this] {
            Priced << QStringLiteral("skip %1 valid %2").arg(Calc().VirtualConstruction).arg(Calc().CalcValid);
            if (PrizeFails)
                throw Exception(QStringLiteral("{Нет цены}"));
        };
        Window->DesignerStage = DesignerWindow::StageCalculation;
        Calc().CalcValid = true;
    }
    QStringList Drawn;
    QStringList Priced;
    bool PrizeFails = false;

    void ExpectSwitchesCleared()
    {
        const ClassicDrawingState &s = ClassicDrawing();
        EXPECT_FALSE(s.ShowGlazingBarSizesOnce || s.ShowAllOpenings || s.ShowSashOpeningSizes || s.ShowAngles);
        EXPECT_FALSE(Calc().VirtualConstruction);
    }
};

} // namespace

TEST_F(ViewsTest, EachViewDrawsWithItsOwnSwitchOnce)
{
    Window->ShowInnersAExecute();
    Window->ShowPanesAExecute();
    Window->ShowSashAExecute();
    Window->ShowUgolsAExecute();
    EXPECT_EQ(Drawn, (QStringList{"bars 1 panes 0 sash 0 angles 0 hotspots 1 flags 0",
                                  "bars 0 panes 1 sash 0 angles 0 hotspots 0 flags 1",
                                  "bars 0 panes 0 sash 1 angles 0 hotspots 0 flags 1",
                                  "bars 0 panes 0 sash 0 angles 1 hotspots 0 flags 1"}));
    // The three calculated views price first without material lists.
    EXPECT_EQ(Priced, QStringList(3, QStringLiteral("skip 1 valid 0")));
    EXPECT_EQ(Face.Repaints, 4);
    ExpectSwitchesCleared();
}

TEST_F(ViewsTest, OutsideTheCalculationStageTheButtonsDoNothing)
{
    for (int stage : {DesignerWindow::StageDrawing, DesignerWindow::StageOpeningsSet}) {
        Window->DesignerStage = stage;
        Window->ShowInnersAExecute();
        Window->ShowPanesAExecute();
        Window->ShowSashAExecute();
        Window->ShowUgolsAExecute();
    }
    EXPECT_TRUE(Drawn.isEmpty());
    EXPECT_TRUE(Priced.isEmpty());
    EXPECT_TRUE(Calc().CalcValid);
}

TEST_F(ViewsTest, AFailingPriceRefreshStillClearsTheSkipFlag)
{
    PrizeFails = true;
    EXPECT_THROW(Window->ShowUgolsAExecute(), Exception);
    EXPECT_TRUE(Drawn.isEmpty());
    ExpectSwitchesCleared();
}
