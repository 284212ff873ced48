// Cost of the mouse editing on the model benchmark's grid of 36 fields,
// painted into a 1003 x 700 image, against one rendering pass of the same
// model on the same level: a press on level 1 at a crossing of imposts, which
// runs every group of the hit test and redraws on each better candidate, and
// one drag step of a frame vertex on level 0 with its snapping and redraw.
// Targets, reported and not gates: the press at most 3 passes, the drag step
// at most 1.5 passes. The drag of an impost's end at that crossing on level
// 1 (the edit, the lines it extends and the level's repaint, its 36 sashes
// with it) under one frame at 60 frames a second, 16 ms.
#include "bench_support.h"
#include "grid_models.h"

#include "editor/core/mouse_editing.h"
#include "editor/core/zk_editor_view.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointF>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int Side = 6;
constexpr double Cell = 600;
// One frame at 60 frames a second.
constexpr double FrameMilliseconds = 16;

class CountingView final : public ZkEditorView {
public:
    void Paint(TZkImage &Image) override
    {
        ++Passes;
        ZkEditorView::Paint(Image);
    }
    int Passes = 0;
};

ZkShiftState LeftButton()
{
    ZkShiftState state;
    state.Left = true;
    return state;
}

// The grid raised to level 9, shown on Level.
struct Editor {
    explicit Editor(int Level)
    {
        Image.Data()->LoadFromBytes(GridModel(Side));
        Image.SetLevel(9);
        // The pass reads every field's construction type (none: the default).
        TXMLItem *types = Item(Image.LevelItem(1), mn::ConstrTypes);
        for (int i = 0; i < Side * Side; ++i)
            Item(types, ModelName(QStringLiteral("S") + QString::number(i)));
        Image.SetView(&View);
        View.SetCanvas(&Picture);
        Image.SetLevel(Level);
    }
    ~Editor()
    {
        View.SetCanvas(nullptr);
        Image.SetView(nullptr);
    }
    QPointF Screen(double X, double Y) const
    {
        return {Image.DeltaX + X * Image.CurrMST, Image.DeltaY - Y * Image.CurrMST};
    }
    void Press(double X, double Y)
    {
        const QPointF at = Screen(X, Y);
        Mouse.MouseDown(LeftButton(), at.x(), at.y());
    }
    void Release() { Mouse.MouseUp(ZkShiftState(), 0, 0); }

    CountingView View;
    TZkImage Image;
    QImage Picture{1003, 700, QImage::Format_RGB32};
    ZkMouseEditing Mouse{Image};
};

// Where the second vertical impost of the bottom row meets the first horizontal one.
constexpr double CrossingX = 2 * Cell;
constexpr double CrossingY = Cell;

void BM_Pass(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    for (auto _ : state)
        editor.Image.UpdateDrawing(true);
}
BENCHMARK(BM_Pass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Press(benchmark::State &state)
{
    Editor editor(1);
    int presses = 0;
    int passes = 0;
    for (auto _ : state) {
        const int before = editor.View.Passes;
        editor.Press(CrossingX, CrossingY);
        passes += editor.View.Passes - before;
        ++presses;
        state.PauseTiming();
        editor.Release();
        state.ResumeTiming();
    }
    state.counters["passes"] = double(passes) / presses;
    state.counters["select"] = editor.Image.SelectType();
}
BENCHMARK(BM_Press)->Unit(benchmark::kMillisecond);

// The frame's bottom right vertex dragged to and fro by 10 mm.
void BM_DragStep(benchmark::State &state)
{
    Editor editor(0);
    const double width = Side * Cell;
    editor.Press(width, 0);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        const QPointF at = editor.Screen(width + (out ? 10 : 0), 0);
        editor.Mouse.MouseMove(LeftButton(), at.x(), at.y());
    }
    editor.Release();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// One step of an impost end's drag on level 1: to and fro by 10 mm.
void ImpostDragStep(Editor &Level1, bool &Out)
{
    Out = !Out;
    const QPointF at = Level1.Screen(CrossingX + (Out ? 10 : 0), CrossingY);
    Level1.Mouse.MouseMove(LeftButton(), at.x(), at.y());
}

void BM_ImpostDragStep(benchmark::State &state)
{
    Editor editor(1);
    editor.Press(CrossingX, CrossingY);
    bool out = false;
    for (auto _ : state)
        ImpostDragStep(editor, out);
    editor.Release();
}
BENCHMARK(BM_ImpostDragStep)->Unit(benchmark::kMillisecond);

double MedianMilliseconds(int Runs, const std::function<void()> &Prepare,
                          const std::function<void()> &Work)
{
    return MedianNanoseconds(
               Runs, [&] { Prepare(); return 0; }, [&](int) { Work(); })
         / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    Editor level1(1);
    const double pass1 = MedianMilliseconds(15, [] {}, [&] { level1.Image.UpdateDrawing(true); });
    const int before = level1.View.Passes;
    level1.Press(CrossingX, CrossingY);
    const int passes = level1.View.Passes - before;
    const double press = MedianMilliseconds(
        15, [&] { level1.Release(); }, [&] { level1.Press(CrossingX, CrossingY); });
    level1.Release();
    level1.Press(CrossingX, CrossingY);
    bool impostOut = false;
    const double impostDrag = MedianMilliseconds(15, [] {}, [&] { ImpostDragStep(level1, impostOut); });
    level1.Release();
    // The first step of a drag takes its undo copy.
    const double firstStep = MedianMilliseconds(
        15,
        [&] {
            level1.Release();
            level1.Image.RestoreFromHistory();
            level1.Press(CrossingX, CrossingY);
            impostOut = false;
        },
        [&] { ImpostDragStep(level1, impostOut); });
    level1.Release();

    Editor level0(0);
    const double pass0 = MedianMilliseconds(15, [] {}, [&] { level0.Image.UpdateDrawing(true); });
    const double width = Side * Cell;
    level0.Press(width, 0);
    bool out = false;
    const double drag = MedianMilliseconds(15, [] {}, [&] {
        out = !out;
        const QPointF at = level0.Screen(width + (out ? 10 : 0), 0);
        level0.Mouse.MouseMove(LeftButton(), at.x(), at.y());
    });
    level0.Release();

    std::printf("36 fields, level 1: pass %.2f ms, press %.2f ms = %.2f passes (target <= 3): %s, "
                "%d redraws in a press\n",
                pass1, press, press / pass1, Outcome(press / pass1 <= 3), passes);
    std::printf("36 fields, level 0: pass %.2f ms, drag step %.2f ms = %.2f passes "
                "(target <= 1.5): %s\n",
                pass0, drag, drag / pass0, Outcome(drag / pass0 <= 1.5));
    std::printf("36 fields, level 1: drag step of an impost end %.2f ms (target under %.0f ms): %s\n", impostDrag,
                FrameMilliseconds, Outcome(impostDrag < FrameMilliseconds));
    std::printf("36 fields, level 1: the first step of that drag, its undo copy with it, %.2f ms (target under "
                "%.0f ms): %s\n",
                firstStep, FrameMilliseconds, Outcome(firstStep < FrameMilliseconds));
    return 0;
}
