// Cost of the classic builder's placements: 100 horizontal lines placed with
// a double click into the cells of a 12 x 12 grid of 312 lines (each
// placement takes its undo snapshot and splits two lines), then all 100
// undone, beside a plain copy of the two tables (nodes and lines) through
// their stored form. Target, reported and not a gate: a placement with its
// snapshot and its undo costs at most 10 such copies.

#include "bench_support.h"
#include "calc_fixture.h"
#include "fixture_panel.h"

#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_builder.h"
#include "designer/designer_face.h"
#include "designer/designer_window.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Gives 13 x 13 = 169 nodes, and 13 rows and 13 columns of 12 lines each, 312 lines in all.
constexpr int Cells = 12;
constexpr double Cell = 100;
// Must not exceed Cells * Cells, here 144, or the clicks would run past the last row of cells.
constexpr int Placements = 100;

// The window's controls: no size prompts, a picture of its own size.
class QuietFace : public DesignerFace {
public:
    // A const method can hand out a changeable model because the pointer, not the model it points
    // to, is const here.
    TZkImage &EditorModel() const override { return *FModel; }
    void SetVerticalImposts(bool) override {}
    void ShowGraphicFace() override {}
    void ShowClassicFace() override {}
    bool GraphicFaceShown() const override { return false; }
    void ShowEditorTab(int) override {}
    bool ModelTabActive() const override { return false; }
    void FocusNewModelButton() override {}
    void SetCalcCaption(const QString &) override {}
    void HideGlazingBarWarning() override {}
    void HideClassicTools() override {}
    void SetPictureMouse(bool, bool, bool) override {}
    QSize PictureArea() const override { return {DesignerWindow::PictureSide, DesignerWindow::PictureSide}; }
    void PictureChanged() override {}
    void SetSizeCaption(const QString &) override {}
    int ShapeSpin(const QString &) const override { return 0; }
    void SetShapeSpin(const QString &, int) override {}
    bool ShapeChecked(const QString &) const override { return false; }
    void SetShapeChecked(const QString &, bool) override {}
    void ShowModal() override {}
    void BringToFront() override {}
    // Nobody is there to answer a prompt, and the placements must run through without stopping.
    bool NoSizePrompt() const override { return true; }

private:
    std::unique_ptr<TZkImage> FModel = std::make_unique<TZkImage>();
};

// The grid's tables in the calculation state and a window over them.
class BuilderWorld {
public:
    // Binds the shared calculation state to this world, then defines the two tables, hands them to
    // the line model and fills in the grid. The state keeps pointers to members of this object,
    // which the destructor has to undo.
    BuilderWorld()
    {
        // Starts the numbering afresh, so that the ids do not depend on what ran before.
        ResetNodeNumbers();
        CalcState &calc = Calc();
        calc.BindEnvironment(&Fixture.Environment());
        calc.BindPanel(&Fixture.Panel());
        // The window is made over a state that already has its environment and panel, and is then
        // bound to the state in turn.
        Window = std::make_unique<DesignerWindow>(Face, calc);
        calc.BindDesigner(Window.get());
        Window->SetModelTip(4);
        Nodes.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        Nodes.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
        Nodes.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
        Nodes.CreateDataSet();
        // Keeps the nodes ordered by Y and, within one Y, by X, whatever order they are added in.
        Nodes.SetIndexFieldNames(QStringLiteral("Y;X"));
        for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R", "AI", "RASM", "LL", "IC"}) {
            const QByteArray n(name);
            const bool whole = n == "ID" || n == "AI" || n == "RASM" || n == "IC";
            // ID, AI, RASM and IC are whole numbers and the rest floats. LL alone is calculated,
            // so it is not stored with the record.
            Lines.AddField(std::make_unique<Field>(QString::fromLatin1(name),
                                                   whole ? FieldType::Integer : FieldType::Float, 0,
                                                   n == "LL" ? FieldKind::Calculated : FieldKind::Data));
        }
        // LL is the distance between the line's ends: 100 for a line from (0, 0) to (100, 0).
        // Since it is computed from the ends, it follows when a placement splits a line.
        Lines.Events().OnCalcFields = [](DataSet &Table) {
            const auto value = [&Table](const char *Name) { return Table.FieldByName(QLatin1String(Name))->AsFloat(); };
            Table.FieldByName(QStringLiteral("LL"))
                ->SetAsFloat(std::hypot(value("X2") - value("X1"), value("Y2") - value("Y1")));
        };
        Lines.CreateDataSet();
        TLineModel &model = calc.LineModel;
        model.SetDrawScale(1);
        model.SetXG(Cells * Cell);
        model.SetYG(Cells * Cell);
        // The model is given the tables by address, so both must stay in place for as long as it
        // is used.
        model.SetPoints(&Nodes);
        model.SetDesignLines(&Lines);
        // Each of the 13 passes adds 13 nodes, 12 horizontal lines at y = i * 100 and 12 vertical
        // ones at x = i * 100. The pass for i = 12 closes the far edges of the grid.
        for (int i = 0; i <= Cells; ++i) {
            for (int j = 0; j <= Cells; ++j)
                AddNode(i * Cell, j * Cell);
            for (int j = 0; j < Cells; ++j) {
                AddLine(j * Cell, i * Cell, (j + 1) * Cell, i * Cell);
                AddLine(i * Cell, j * Cell, i * Cell, (j + 1) * Cell);
            }
        }
    }
    // The window goes first, while the face and the state it was built over still exist. The state
    // is then cleared before the tables and the fixture it points to are destroyed, as members go
    // after this body.
    ~BuilderWorld()
    {
        Window.reset();
        ReturnCalcStateToFresh();
        ResetNodeNumbers();
    }

    // The lines placed one a cell, then all undone.
    void PlaceAndUndo()
    {
        Builder.ToolMode = HorizontalTool;
        ClassicMouseEvent click;
        click.Button = Qt::LeftButton;
        click.DoubleClick = true;
        for (int n = 0; n < Placements; ++n) {
            // Cells are taken row by row: n = 13 is column 1 of row 1 and gives the point (130,
            // 150). The offsets 30 and 50 keep the point inside its cell and off the grid lines.
            const double x = (n % Cells) * Cell + 30;
            const double y = (n / Cells) * Cell + 50;
            // The pointer is moved first because the click event is given no position here. Movef
            // gets three times the grid coordinates: (130, 150) goes in as (390, 450).
            Builder.Movef(*Window, 3 * x, 3 * y);
            Builder.Image1MouseDown(*Window, click);
        }
        // As many undos as placements, so that the tables are back to the bare grid and the next
        // call meets the same work.
        for (int n = 0; n < Placements; ++n)
            Builder.Canceld(*Window);
    }

    // The copies go through bytes in both directions, so their cost includes writing the stored
    // form and reading it back.
    void Copy(DataSet &NodesCopy, DataSet &LinesCopy)
    {
        NodesCopy.LoadFromBytes(Nodes.SaveToBytes());
        LinesCopy.LoadFromBytes(Lines.SaveToBytes());
    }

    int LineRecords() const { return Lines.RecordCount(); }

    CalcFixture Fixture;
    QuietFace Face;
    DataSet Nodes;
    DataSet Lines;
    std::unique_ptr<DesignerWindow> Window;
    // Constructed before the constructor's body runs, so it is given the calculation state before
    // anything is bound to it.
    ClassicBuilder Builder{Calc()};

private:
    // Takes its id from the "USELS" numbers, while AddLine takes its ids from "POINTS", so each
    // table is numbered by itself.
    void AddNode(double X, double Y)
    {
        Nodes.Append();
        Nodes.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("USELS")));
        Nodes.FieldByName(QStringLiteral("X"))->SetAsFloat(X);
        Nodes.FieldByName(QStringLiteral("Y"))->SetAsFloat(Y);
        Nodes.Post();
    }
    // LL is not set, as the table calculates it; AI, RASM and IC are left without a value.
    void AddLine(double X1, double Y1, double X2, double Y2)
    {
        Lines.Append();
        Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("POINTS")));
        const auto set = [this](const char *Name, double V) { Lines.FieldByName(QLatin1String(Name))->SetAsFloat(V); };
        set("X1", X1);
        set("Y1", Y1);
        set("X2", X2);
        set("Y2", Y2);
        set("R", 0);
        Lines.Post();
    }
};

SharedFixture<BuilderWorld> World;

// The time reported is for all 100 placements and their undos; main measures again to get the cost
// of one. The label shows the lines left at the end, 312 if the undos were complete.
void BM_PlaceAndUndo100(benchmark::State &state)
{
    BuilderWorld &world = World.Get();
    for (auto _ : state)
        world.PlaceAndUndo();
    state.SetLabel(std::to_string(world.LineRecords()) + " lines");
}
BENCHMARK(BM_PlaceAndUndo100)->Unit(benchmark::kMillisecond);

void BM_CopyBothTables(benchmark::State &state)
{
    BuilderWorld &world = World.Get();
    // Both targets are kept across the iterations, so their construction is not part of the
    // measure.
    DataSet nodes;
    DataSet lines;
    for (auto _ : state) {
        world.Copy(nodes, lines);
        // Makes the result count as used, so that the compiler cannot drop the work.
        benchmark::DoNotOptimize(lines.RecordCount());
    }
}
BENCHMARK(BM_CopyBothTables)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Falls back to "offscreen" if the variable is unset or empty, before the application object
    // reads it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    // The same world the benchmarks used, or a new one if a filter left them out.
    BuilderWorld &world = World.Get();
    const int lines = world.LineRecords();
    // The median of five runs in nanoseconds, divided by 100 placements and by 1,000 to give
    // microseconds: 5,000,000 ns is 50 us a placement with its undo.
    const double placement = MedianNanoseconds(5, [&] { world.PlaceAndUndo(); }) / Placements / 1e3;
    // Every placement must have been undone, or the figure is not one of placements.
    if (world.LineRecords() != lines || world.Window->LineActionCount != 0) {
        std::printf("placements were not undone: %d lines, %d placements left\n", world.LineRecords(),
                    world.Window->LineActionCount);
        return 1;
    }
    DataSet nodes;
    DataSet copied;
    const double copy = MedianNanoseconds(21, [&] { world.Copy(nodes, copied); }) / 1e3;
    // The targets were loaded 21 times over, so an equal count also shows that each load replaced
    // the records and did not add to them.
    if (copied.RecordCount() != lines) {
        std::printf("the copy holds %d lines of %d\n", copied.RecordCount(), lines);
        return 1;
    }
    std::printf("%d lines: a placement with its snapshot and undo %.1f us, a copy of both tables %.1f us, "
                "%.1f copies (target at most 10)\n",
                lines, placement, copy, placement / copy);
    // The window and the tables are destroyed while the application object still exists.
    World.Release();
    return 0;
}
