#pragma once

#include "designer/classic/candidate_line_interface.h"
#include "designer/designer_face.h"
#include "designer/designer_window.h"
#include "model/line_model/line_model.h"
#include "model/zk_image.h"

#include <QMap>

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

// The candidate line of the builder over the design lines: the line of the
// tool through the point, cut at the nearest line or arc it crosses on each
// side; without a crossing on a side it collapses to the point with no lines.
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

