#pragma once

#include "designer/classic/classic_builder_candidate.h"
#include "designer/classic/classic_builder_history.h"
#include "designer/classic/candidate_line_interface.h"
#include "designer/designer_seams.h"

#include <QLine>
#include <QPoint>
#include <QTimer>
#include <QtCore/qnamespace.h>

#include <array>
#include <optional>

class CalcState;
class DataSet;
class DesignerWindow;
class QPainter;
struct SizeHotspot;

// The classic builder's editing of the line drawing on the designer window's
// picture: the line tools and their candidate line, placing a line with a
// double click (its size prompts and the splitting of the crossed lines),
// the clickable size labels, the glazing bars drawn by hand, the balcony
// sill, the right-button rotation of the free line, the undo and the keys.
// It works on the line model of the calculation state and its two tables;
// the window's handlers forward to it.
class ClassicBuilder {
public:
    // The placement capacities: line records, glazing-bar lines, placements
    // and undo snapshots.
    static constexpr int MaxPlacements = 1000;
    // Milliseconds between two degrees of the right-button rotation.
    static constexpr int RotationStepMs = 15;

    explicit ClassicBuilder(CalcState &Calc);
    ClassicBuilder(const ClassicBuilder &) = delete;
    ClassicBuilder &operator=(const ClassicBuilder &) = delete;

    // --- the candidate line's state ---------------------------------------
    int ToolMode = NoTool;
    double ToolAngle = 0; // degrees, the free line's angle
    int StartLine = -1;
    int EndLine = -1;
    // --- the editing state ------------------------------------------------
    bool MouseHeld = false;
    BuilderHistory History;
    // The placement being made sits on the balcony sill: its line IDs go
    // into the impost alignment record.
    bool BalRecFlag = false;
    // The centring offsets of the last mouse move.
    int OffsetX = 0;
    int OffsetY = 0;

    // --- tools ------------------------------------------------------------
    void X_line() { ToolMode = HorizontalTool; }
    void y_line() { ToolMode = VerticalTool; }
    // The free line, its angle asked; a text that is no whole number keeps
    // the angle, and Cancel takes the offered 45.
    void C_line();
    void C_arc() { ToolMode = ArcTool; }
    void SegmentTool1();
    // Undoes the last placement: the last glazing bar in the glazing-bar
    // mode, else the tables as they were before the last line.
    void Canceld(DesignerWindow &Window);
    // A tool by its action's name, or SpeedButton4; other names do nothing.
    void ToolCommand(DesignerWindow &Window, const QString &Command);

    // --- the picture's events ---------------------------------------------
    void Image1MouseDown(DesignerWindow &Window, const ClassicMouseEvent &Event);
    void Image1MouseUp(DesignerWindow &Window, const ClassicMouseEvent &Event);
    void FormMouseMove(DesignerWindow &Window, const ClassicMouseEvent &Event);
    // F1 shows the help topic of the control form's page; in the graphic
    // editor's face the key goes on to the control form. True when taken.
    bool FormKeyDown(DesignerWindow &Window, int Key, Qt::KeyboardModifiers Modifiers);

    // --- the candidate line -------------------------------------------------
    // The candidate through (X / 3, Y / 3) drawing units; millimetre models
    // end with MoveFN at that point. Program code passes three times the
    // position.
    void Movef(DesignerWindow &Window, double X, double Y);
    // The same for a millimetre model at (X, Y).
    void MoveFN(DesignerWindow &Window, int X, int Y);
    // One degree of the right-button rotation: the angle turns on, past 179
    // back to 0, and the candidate follows at the press position.
    void RotationStep(DesignerWindow &Window);
    bool Rotating() const { return FRotation.isActive(); }

    // Paints the candidate (when asked) and the end-line mark of a size
    // prompt over the picture, whose bitmap's corner is at Origin.
    void PaintOverlay(QPainter &Painter, QPoint Origin, bool WithCandidate) const;
    std::optional<QLine> CandidateOverlay() const { return FCandidateOverlay; }

    // The candidate line on Window as the program's own placements drive it
    // (the impost command, the conversion of a graphic model).
    ClassicCandidateLine &ProgramCandidate(DesignerWindow &Window);

private:
    class ProgramCandidateLine : public ClassicCandidateLine {
    public:
        explicit ProgramCandidateLine(ClassicBuilder &Builder) : FBuilder(Builder) {}
        int ToolMode() const override { return FBuilder.ToolMode; }
        void SetToolMode(int Mode) override { FBuilder.ToolMode = Mode; }
        void SetToolAngle(double Degrees) override { FBuilder.ToolAngle = Degrees; }
        void Movef(double X, double Y) override { FBuilder.Movef(*Window, X, Y); }
        int StartLine() const override { return FBuilder.StartLine; }
        int EndLine() const override { return FBuilder.EndLine; }
        DesignerWindow *Window = nullptr;

    private:
        ClassicBuilder &FBuilder;
    };

    DataSet &Lines() const;
    DataSet &Nodes() const;
    double UnitK() const;
    bool MillimetreModel() const { return UnitK() == 1.0; }
    void StoreCandidate(DesignerWindow &Window, const CandidateLine &Line);
    void ShowCandidate(DesignerWindow &Window);
    bool ConvertOnDoubleClick(DesignerWindow &Window, const ClassicMouseEvent &Event);
    bool HitHotspot(DesignerWindow &Window, QPoint Pixel);
    bool HandleHotspot(DesignerWindow &Window, const SizeHotspot &Hotspot);
    void ResizeCorner(DesignerWindow &Window, const SizeHotspot &Hotspot);
    bool ResizeLine(DesignerWindow &Window, const SizeHotspot &Hotspot);
    void ConvertToNewDesigner(DesignerWindow &Window);
    void StartRotation(DesignerWindow &Window, const ClassicMouseEvent &Event);

    // Placement (classic_builder_placement.cpp).
    void PlaceLine(DesignerWindow &Window);
    void CheckRoomForPlacement(const DesignerWindow &Window) const;
    void OrientCandidate(DesignerWindow &Window);
    void PaneInsets(const DesignerWindow &Window, int &c1, int &c2);
    void BalconySill(DesignerWindow &Window, double &Position, LinePoint &M);
    bool AskEndPosition(DesignerWindow &Window);
    bool InsideSash(DesignerWindow &Window, bool &Nastvor);
    // Snapshot, new line, nodes and splits or glazing bar: all or nothing.
    void CommitPlacement(DesignerWindow &Window, double Radius, bool Nastvor);
    struct NewDesignLine {
        LinePoint P1;
        LinePoint P2;
        double R = 0;
        int AI = 0;
        std::optional<int> IC;
        std::optional<int> RASM;
    };
    int AppendLine(const NewDesignLine &Line);
    int AppendNode(LinePoint P);
    // The line ends at At; the rest becomes a new line. Returns its ID.
    int SplitLine(int ID, LinePoint At, bool EndOfCandidate);
    void RecordGlazingBar(const DesignerWindow &Window);
    void UndoGlazingBar(DesignerWindow &Window);

    CalcState &FCalc;
    ProgramCandidateLine FProgramCandidate{*this};
    std::optional<QLine> FCandidateOverlay;
    std::optional<QLine> FEndLineMark;
    QTimer FRotation;
    DesignerWindow *FRotated = nullptr;
    ClassicMouseEvent FPressed;
};

// The program's classic builder, on the program's calculation state.
ClassicBuilder &ProgramClassicBuilder();
