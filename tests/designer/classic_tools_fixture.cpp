/*
 * Builds the designer window over the program-wide calculation state and takes everything down
 * again after each test. The constructor binds the tables and the window to that state, then fills
 * the shared seams and redirects the prompt and the message boxes to members of the fixture. The
 * destructor has to undo all of this, since those globals outlive the fixture. The helpers then
 * fill regions and line records in the same shared line model.
 */
#include "classic_tools_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_seams.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"


ClassicToolsTest::ClassicToolsTest()
{
    CalcState &calc = Calc();
    calc.BindEnvironment(&Fixture.Environment());
    calc.BindPanel(&Fixture.Panel());
    calc.LineModel.SetPoints(&Tables.Points);
    calc.LineModel.SetDesignLines(&Tables.Lines);
    Window = std::make_unique<DesignerWindow>(Face, calc);
    Window->Links.BuildSystemConfig = nullptr;
    calc.BindDesigner(Window.get());
    Candidate = std::make_unique<TableCandidate>(*Window, calc.LineModel);
    DesignerSeams &seams = ClassicSeams();
    // Emptied first so that no entry from earlier use remains; the overrides below must follow the
    // installers, which could otherwise replace them.
    seams = {};
    InstallClassicSeams(seams);
    InstallClassicToolSeams(seams);
    seams.DrawConstruction = nullptr;
    seams.CandidateLine = [this](DesignerWindow &) { return Candidate.get(); };
    SetShtulpPrompt(&Prompt);
    FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Shown << Text;
        return mrOk;
    });
}

ClassicToolsTest::~ClassicToolsTest()
{
    SetMessageDialogHandler(FPreviousDialog);
    SetShtulpPrompt(nullptr);
    ClassicSeams() = {};
    ClassicPositionCheck() = nullptr;
    ClassicDrawing() = {};
    ModelFile().Regions.clear();
    ModelFile().SProfile.clear();
    ModelFile().AProfile.clear();
    ResetNodeNumbers();
    // UseModel stores a plain pointer to the model that Face owns, so it is cleared before Face is
    // destroyed.
    Calc().ProductImage = nullptr;
    Window.reset();
    ReturnCalcStateToFresh();
}

TLineModel &ClassicToolsTest::Model()
{
    return Calc().LineModel;
}

void ClassicToolsTest::SetOpening(int Region, double X1, double Y1, double X2, double Y2, int Code)
{
    TLineModel &model = Model();
    // The first vertex is repeated at the end to close the outline.
    model.Regions(Region) = {{X1, Y1, 90, 0}, {X2, Y1, 90, 0}, {X2, Y2, 90, 0}, {X1, Y2, 90, 0}, {X1, Y1, 90, 0}};
    model.SetSashCodeByNOS(Region, Code);
    model.SetPaneActive(Region, true);
    ModelFile().Regions[Region].U90 = true;
    // The count only grows, so setting region 1 again keeps region 2.
    if (Region > model.CContur())
        model.SetCContur(Region);
}

void ClassicToolsTest::AddLineRecord(LinePoint P1, LinePoint P2)
{
    TLineModel &model = Model();
    // Records count from 1, so the new count is also the new record's index.
    model.SetLineCount(model.LineCount() + 1);
    LineRecord &line = model.Lines(model.LineCount());
    line = LineRecord{};
    line.X1 = P1.X;
    line.Y1 = P1.Y;
    line.X2 = P2.X;
    line.Y2 = P2.Y;
}

void ClassicToolsTest::UseModel(const QString &Name)
{
    Face.Model = Fixture.RaiseModel(Name);
    Calc().ProductImage = Face.Model.get();
    Window->SetModelTip(DesignerWindow::GraphicEditor);
}
