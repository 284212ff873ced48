#pragma once

#include "calc_fixture.h"
#include "classic_drawing_fixture.h"
#include "designer/classic/candidate_line_port.h"
#include "designer/designer_face.h"
#include "designer/designer_window.h"
#include "model/shtulp_prompt.h"
#include "model/zk_image.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The designer form as the logic sees it, over a model of its own: a tab
// builds the model up to its level and then runs AfterTab.
class ToolFace : public DesignerFace {
public:
    std::unique_ptr<TZkImage> Model = std::make_unique<TZkImage>();
    bool Graphic = true;
    int Repaints = 0;
    QMap<QString, int> Spins;
    std::function<void(int Level)> AfterTab;

    TZkImage &EditorModel() const override { return *Model; }
    void SetVerticalImposts(bool) override {}
    void ShowGraphicFace() override { Graphic = true; }
    void ShowClassicFace() override { Graphic = false; }
    bool GraphicFaceShown() const override { return Graphic; }
    void ShowEditorTab(int Level) override;
    bool ModelTabActive() const override { return false; }
    void FocusNewModelButton() override {}
    void SetCalcCaption(const QString &) override {}
    void HideGlazingBarWarning() override {}
    void HideClassicTools() override {}
    void SetPictureMouse(bool, bool, bool) override {}
    QSize PictureArea() const override { return {600, 500}; }
    void PictureChanged() override { ++Repaints; }
    void SetSizeCaption(const QString &) override {}
    int ShapeSpin(const QString &Name) const override { return Spins.value(Name); }
    void SetShapeSpin(const QString &Name, int Value) override { Spins[Name] = Value; }
    bool ShapeChecked(const QString &) const override { return false; }
    void SetShapeChecked(const QString &, bool) override {}
    void ShowModal() override {}
    void BringToFront() override {}
};

// The candidate line of the builder over the design lines, for straight
// lines: the line of the tool through the point, cut at the nearest line it
// crosses on each side; without a crossing on a side it collapses to the
// point with no lines.
class TableCandidate : public ClassicCandidateLine {
public:
    TableCandidate(DesignerWindow &Window, const TLineModel &Model)
        : FWindow(Window)
        , FModel(Model)
    {
    }

    int ToolMode() const override;
    void SetToolMode(int Mode) override { FToolMode = Mode; }
    void SetToolAngle(double Degrees) override { FToolAngle = Degrees; }
    void Movef(double X, double Y) override;
    int StartLine() const override { return FStartLine; }
    int EndLine() const override { return FEndLine; }

    // Asking for the tool fails, as a broken builder would.
    bool FailToolMode = false;

private:
    DesignerWindow &FWindow;
    const TLineModel &FModel;
    int FToolMode = 0;
    double FToolAngle = 0;
    int FStartLine = -1;
    int FEndLine = -1;
};

// A shtulp question that records what it was offered and answers Answer.
class RecordingShtulpPrompt : public ShtulpPrompt {
public:
    int Ask(bool LeftEnabled, bool RightEnabled) override
    {
        Offers << QStringLiteral("%1/%2").arg(LeftEnabled).arg(RightEnabled);
        return Answer;
    }
    int Answer = ImpostResult;
    QStringList Offers;
};

// The designer window's logic over the calculation fixture, its tables of
// points and design lines bound to the program's line model, the classic
// seams and tool seams installed with the test candidate line, no classic
// drawing, and the message boxes answered OK with their texts kept.
class ClassicToolsTest : public ::testing::Test {
protected:
    ClassicToolsTest();
    ~ClassicToolsTest() override;

    TLineModel &Model();
    // Opening Region with the rectangle's vertices, clockwise on the screen,
    // and its type.
    void SetOpening(int Region, double X1, double Y1, double X2, double Y2, int Code);
    // A LINE record from P1 to P2.
    void AddLineRecord(LinePoint P1, LinePoint P2);
    // The design model of Name becomes the face's, raised to level 9.
    void UseModel(const QString &Name);

    CalcFixture Fixture;
    ClassicDrawing Tables;
    ToolFace Face;
    std::unique_ptr<DesignerWindow> Window;
    std::unique_ptr<TableCandidate> Candidate;
    RecordingShtulpPrompt Prompt;
    QStringList Shown;

private:
    MessageDialogHandler FPreviousDialog;
};
