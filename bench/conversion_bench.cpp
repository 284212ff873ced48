// Cost of converting a graphic model into the classic line model:
// ConvertToOldDesigner of the 9- and 36-field grids of the model benchmark
// (imposts, an arched top, tilt-and-turn and fixed sashes, a glazing bar in
// every column), each from its saved level 0, beside the plain raise of the
// same grids from level 0 to 9 (SetLevel 9) in the same run. The conversion
// raises the model itself, then places every impost and glazing bar through
// the candidate line and searches the classic regions; the classic drawing
// is left out (its own benchmark covers it). Targets, reported and not gates:
// at most 10 times the raise, and from 9 to 36 fields no worse than
// quadratic growth (16 times).

#include "bench_support.h"
#include "calc_fixture.h"
#include "classic_drawing_fixture.h"
#include "classic_tool_doubles.h"
#include "grid_models.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/designer_seams.h"
#include "foundation/xml/ecxml_parser.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QByteArray &Grid(int n)
{
    static std::map<int, QByteArray> grids;
    QByteArray &bytes = grids[n];
    if (bytes.isEmpty())
        bytes = GridModel(n);
    return bytes;
}

// The designer window's logic over the calculation fixture, the classic
// tables of a drawing and the test candidate line.
class ConversionWorld {
public:
    ConversionWorld()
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
        InstallClassicSeams(seams);
        InstallClassicToolSeams(seams);
        seams.DrawConstruction = nullptr;
        seams.CandidateLine = [this](DesignerWindow &) { return Candidate.get(); };
    }
    ~ConversionWorld()
    {
        ClassicSeams() = {};
        ModelFile().Regions.clear();
        Window.reset();
        ReturnCalcStateToFresh();
    }
    ConversionWorld(const ConversionWorld &) = delete;
    ConversionWorld &operator=(const ConversionWorld &) = delete;

    // The grid of n x n fields as saved, the window's graphic model.
    void Load(int n)
    {
        Face.Model = std::make_unique<TZkImage>();
        Face.Model->Data()->LoadFromBytes(Grid(n));
        Calc().ProductImage = Face.Model.get();
        Window->SetModelTip(DesignerWindow::GraphicEditor);
        ModelFile().Regions.clear();
        Fixture.Panel().Calls.clear();
    }
    void Convert() { Window->ConvertToOldDesigner(); }

    CalcFixture Fixture;
    ClassicDrawing Tables;
    ToolFace Face;
    std::unique_ptr<DesignerWindow> Window;
    std::unique_ptr<TableCandidate> Candidate;
};

SharedFixture<ConversionWorld> World;

int Side(const benchmark::State &State)
{
    return int(State.range(0));
}

void BM_ConvertToOldDesigner(benchmark::State &state)
{
    ConversionWorld &world = World.Get();
    for (auto _ : state) {
        state.PauseTiming();
        world.Load(Side(state));
        state.ResumeTiming();
        world.Convert();
    }
    state.counters["fields"] = Side(state) * Side(state);
}
BENCHMARK(BM_ConvertToOldDesigner)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_RaiseToResult(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<TZkImage>();
        image->Data()->LoadFromBytes(Grid(Side(state)));
        state.ResumeTiming();
        image->SetLevel(9);
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
    state.counters["fields"] = Side(state) * Side(state);
}
BENCHMARK(BM_RaiseToResult)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

double ConversionMilliseconds(int n)
{
    ConversionWorld &world = World.Get();
    return MedianNanoseconds(
               9, [&world, n] { world.Load(n); return 0; }, [&world](int) { world.Convert(); })
           / 1e6;
}

double RaiseMilliseconds(int n)
{
    const auto prepare = [n] {
        auto image = std::make_unique<TZkImage>();
        image->Data()->LoadFromBytes(Grid(n));
        return image;
    };
    return MedianNanoseconds(9, prepare, [](std::unique_ptr<TZkImage> &image) { image->SetLevel(9); }) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    std::map<int, double> conversion;
    for (int n : {3, 6}) {
        const int fields = n * n;
        conversion[fields] = ConversionMilliseconds(n);
        const double raise = RaiseMilliseconds(n);
        // The conversion must have worked for its time to count.
        const TLineModel &model = Calc().LineModel;
        std::printf("%2d fields: ConvertToOldDesigner %.2f ms (%d openings, %d imposts, %d glazing bars), raise "
                    "%.2f ms: %.1f times (target <= 10)\n",
                    fields, conversion[fields], model.CContur(), model.LineCount(), model.LinedCount(), raise,
                    conversion[fields] / raise);
    }
    std::printf("ConvertToOldDesigner 36 fields against 9: %.1f times (target <= 16, quadratic)\n",
                conversion[36] / conversion[9]);
    World.Release();
    benchmark::Shutdown();
    return 0;
}
