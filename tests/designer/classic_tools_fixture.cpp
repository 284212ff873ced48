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
#include "platform/errors.h"

#include <cmath>
#include <numbers>

void ToolFace::ShowEditorTab(int Level)
{
    if (Level >= 0)
        Model->SetLevel(Level);
    if (AfterTab)
        AfterTab(Level);
}

int TableCandidate::ToolMode() const
{
    if (FailToolMode)
        throw Exception(QStringLiteral("tool unknown"));
    return FToolMode;
}

void TableCandidate::Movef(double X, double Y)
{
    const LinePoint p{X / 3, Y / 3};
    double a = 0, b = 0, c = 0;
    if (FToolMode == Horizontal) {
        b = 1;
        c = -p.Y;
    } else if (FToolMode == Vertical || (FToolMode == Free && FToolAngle == 90)) {
        a = 1;
        c = -p.X;
    } else if (FToolMode == Free) {
        a = std::tan(FToolAngle * std::numbers::pi / 180);
        b = -1;
        c = p.Y - a * p.X;
    }
    LinePoint start{-100000, -100000};
    LinePoint end{100000, 100000};
    DataSet &lines = *FModel.DesignLines();
    const auto value = [&lines](const char *Name) { return lines.FieldByName(QLatin1String(Name))->AsFloat(); };
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (value("R") != 0)
            continue;
        const LinePoint p1{value("X1"), value("Y1")};
        const LinePoint p2{value("X2"), value("Y2")};
        const double A = p1.Y - p2.Y, B = p2.X - p1.X, C = -p1.X * A - p1.Y * B;
        const double d = B * a - A * b;
        if (d == 0 || (b == 0 && B == 0))
            continue;
        const double xi = (b * C - B * c) / d;
        const double yi = b != 0 ? -(c + a * xi) / b : -(C + A * xi) / B;
        const LinePoint crossing{xi, yi};
        if (!SegmentOnSegment(crossing, crossing, p1, p2))
            continue;
        const int id = lines.FieldByName(QStringLiteral("ID"))->AsInteger();
        const double along = b != 0 ? xi : yi;
        const double at = b != 0 ? p.X : p.Y;
        const double startAlong = b != 0 ? start.X : start.Y;
        const double endAlong = b != 0 ? end.X : end.Y;
        if (along <= at && along >= startAlong) {
            start = crossing;
            FStartLine = id;
        }
        if (along >= at && along <= endAlong) {
            end = crossing;
            FEndLine = id;
        }
    }
    if (start.X == -100000 || end.X == 100000) {
        start = end = p;
        FStartLine = FEndLine = -1;
    } else if (start.X > end.X || end.Y > start.Y) {
        std::swap(start, end);
        std::swap(FStartLine, FEndLine);
    }
    FWindow.CandidateStart = start;
    FWindow.CandidateEnd = end;
}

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
    model.Regions(Region) = {{X1, Y1, 90, 0}, {X2, Y1, 90, 0}, {X2, Y2, 90, 0}, {X1, Y2, 90, 0}, {X1, Y1, 90, 0}};
    model.SetSashCodeByNOS(Region, Code);
    model.SetPaneActive(Region, true);
    ModelFile().Regions[Region].U90 = true;
    if (Region > model.CContur())
        model.SetCContur(Region);
}

void ClassicToolsTest::AddLineRecord(LinePoint P1, LinePoint P2)
{
    TLineModel &model = Model();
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
