// Cost of the classic drawing: DrawConstruction of a classic window of 4 and
// of 40 openings (a grid of fixed fields and turn-left sashes, every opening
// glazed) on a 493 x 493 picture, beside one plain QPainter pass that fills
// and outlines the same polygons on a picture of the same size. Targets,
// reported and not gates: at most 10 times the plain pass, and linear growth
// from 4 to 40 openings (at most 10 times).

#include "bench_support.h"
#include "calc_fixture.h"
#include "fixture_panel.h"

#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic/classic_drawing_context.h"
#include "editor/draw/zk_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Draws a window of openings through DrawConstruction and then replays the polygons of that
// drawing with a bare QPainter, so that the two times can be compared. A single shared
// ClassicWorld serves the registered benchmarks and the measurement in main. SetGrid has to run
// before Draw or Polygons, because both read the line model it fills. main runs the registered
// benchmarks first, then takes medians of its own for both grids and prints the ratios from those.
constexpr int PictureSize = 493;
// With these cells the 2 x 2 grid is 800 x 1000 and the 8 x 5 grid 3200 x 2500, both drawn on the
// same picture size.
constexpr double CellWidth = 400;
constexpr double CellHeight = 500;

// A canvas that keeps the polygons it is given, for the plain pass.
class PolygonCollector final : public ZkCanvas {
public:
    PolygonCollector()
        : ZkCanvas(Kind::VCL)
    {
    }
    // Fixed text measures need no font: the caption (4-16-4) has 8 characters and so is 48 wide.
    double TextWidth(const QString &S) override { return 6.0 * double(S.size()); }
    double TextHeight(const QString & /*S*/) override { return 10; }
    void Line(QPointF /*A*/, QPointF /*B*/) override {}
    // Only polygons are kept; the lines, ellipses and text of the drawing are dropped, so the
    // plain pass does not pay for them.
    void Polygon(const QList<QPointF> &Points) override { Polygons.push_back(QPolygonF(Points)); }
    void Ellipse(const QRectF & /*Box*/) override {}
    void TextOut(QPointF /*At*/, double /*A*/, const QString & /*S*/) override {}
    void FillBox(const QRectF & /*Box*/, const QTransform & /*Matrix*/) override {}
    void TextInBox(const QRectF & /*Box*/, const QTransform & /*Matrix*/, const QString & /*S*/) override {}

    std::vector<QPolygonF> Polygons;
};

// The calculation fixture bound to the calculation state, with a classic
// window of Columns x Rows openings in its line model.
class ClassicWorld {
public:
    ClassicWorld()
    {
        // The state receives pointers to this object's members, so the object must stay in place
        // while it is bound.
        CalcState &calc = Calc();
        calc.BindEnvironment(&Fixture.Environment());
        calc.BindPanel(&Fixture.Panel());
        Designer.Tip = 0;
        calc.BindDesigner(&Designer);
        CalcPanelState &panel = Fixture.Panel().State();
        panel.otshrg = 60;
        panel.otshig = 40;
        panel.otshro = 70;
        panel.otshio = 40;
        panel.otsvr = 20;
    }
    // The body runs before Fixture and Designer are destroyed, so the state is reset while the
    // objects bound to it still exist.
    ~ClassicWorld() { ReturnCalcStateToFresh(); }

    // Can be called again with another grid. It overwrites entries 1 to Columns x Rows and sets
    // the counts to match; it does not itself clear entries left by a larger grid.
    void SetGrid(int Columns, int Rows)
    {
        CalcState &calc = Calc();
        TLineModel &model = calc.LineModel;
        const double width = Columns * CellWidth;
        const double height = Rows * CellHeight;
        model.SetDrawScale(1);
        model.SetXG(width);
        model.SetYG(height);
        model.SetCConturR(0);
        model.SetClassicWidthDefault(20);
        model.SetClassicWidthLine(20);
        // Region 0 is the outline of the whole window; the openings start at 1.
        model.Regions(0) = Rectangle(0, 0, width, height);
        const int openings = Columns * Rows;
        model.SetCContur(openings);
        model.SetCConturS(openings);
        for (int n = 1; n <= openings; ++n) {
            // Openings are numbered from 1, row by row. In the 8-column grid n = 10 gives column
            // 1, row 1, so x runs from 400 to 800 and y from 500 to 1000.
            const int column = (n - 1) % Columns;
            const int row = (n - 1) / Columns;
            model.Regions(n) = Rectangle(column * CellWidth, row * CellHeight, (column + 1) * CellWidth,
                                         (row + 1) * CellHeight);
            // Both grids have an even number of columns, so fixed fields and sashes alternate by
            // column, not as a chessboard.
            model.SetSashCodeByNOS(n, n % 2 == 0 ? 1 : TLineModel::FixedGlazingCode);
            model.SetPaneActive(n, true);
            TPaneSize &pane = calc.CalcPanes[n];
            pane.name = QStringLiteral("4-16-4");
            pane.PaneType = 1;
            pane.w = CellWidth - 120;
            pane.h = CellHeight - 120;
            calc.PaneCaptions[n] = QStringLiteral("(4-16-4)");
        }
        calc.PaneCount = openings;
    }

    // Draw and Polygons share these parameters, so the collected polygons have the coordinates of
    // the timed drawing.
    static ClassicDrawingParams Params()
    {
        ClassicDrawingParams p;
        p.PictureWidth = p.PictureHeight = PictureSize;
        p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 30;
        p.WideMargins = true;
        return p;
    }

    void Draw(QImage &Image)
    {
        // The context is built anew on each call, so its cost is part of the measured time.
        ClassicDrawingContext context{ClassicDrawing(), &Calc().LineModel};
        DrawConstruction(context, Image, Params());
    }

    std::vector<QPolygonF> Polygons()
    {
        PolygonCollector collector;
        ClassicDrawingContext context{ClassicDrawing(), &Calc().LineModel};
        // The callback ignores the requested size and hands out a local collector, which must live
        // until DrawConstruction returns.
        DrawConstruction(context, Params(), [&](QSize) -> ZkCanvas * { return &collector; });
        return collector.Polygons;
    }

    CalcFixture Fixture;
    FixtureDesigner Designer;

private:
    static RegionVertices Rectangle(double X1, double Y1, double X2, double Y2)
    {
        // The outline is closed by repeating the first corner, which makes five vertices for four
        // corners.
        return {{X1, Y1, 0, 0}, {X2, Y1, 90, 0}, {X2, Y2, 90, 0}, {X1, Y2, 90, 0}, {X1, Y1, 0, 0}};
    }
};

SharedFixture<ClassicWorld> World;

// Indexed by the benchmark argument and by the loop in main. The second grid has ten times the
// openings of the first, which is why linear growth means a factor of 10.
const int Grids[][2] = {{2, 2}, {8, 5}};

void PlainPass(const std::vector<QPolygonF> &Polygons, QImage &Image)
{
    // The clearing of the whole picture counts in the plain time.
    Image.fill(Qt::white);
    QPainter painter(&Image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const QPolygonF &polygon : Polygons)
        painter.drawPolygon(polygon);
}

void BM_DrawConstruction(benchmark::State &state)
{
    const int *grid = Grids[state.range(0)];
    ClassicWorld &world = World.Get();
    // The world is shared and may still hold the other grid, so each benchmark sets its own before
    // the timed loop.
    world.SetGrid(grid[0], grid[1]);
    QImage image;
    for (auto _ : state) {
        world.Draw(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::to_string(grid[0] * grid[1]) + " openings");
}
BENCHMARK(BM_DrawConstruction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainPainterPass(benchmark::State &state)
{
    const int *grid = Grids[state.range(0)];
    ClassicWorld &world = World.Get();
    world.SetGrid(grid[0], grid[1]);
    const std::vector<QPolygonF> polygons = world.Polygons();
    QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
    for (auto _ : state) {
        PlainPass(polygons, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::to_string(polygons.size()) + " polygons");
}
BENCHMARK(BM_PlainPainterPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform has to be chosen before QGuiApplication is constructed, which reads it. A value
    // already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    double drawing[2] = {};
    double plain[2] = {};
    for (int i = 0; i < 2; ++i) {
        ClassicWorld &world = World.Get();
        world.SetGrid(Grids[i][0], Grids[i][1]);
        QImage image;
        drawing[i] = MedianNanoseconds(5, [&] { world.Draw(image); }) / 1e6;
        const std::vector<QPolygonF> polygons = world.Polygons();
        QImage canvas(PictureSize, PictureSize, QImage::Format_RGB32);
        plain[i] = MedianNanoseconds(5, [&] { PlainPass(polygons, canvas); }) / 1e6;
        std::printf("%d openings: drawing %.2f ms, plain pass %.3f ms, %.1f times (target at most 10)\n",
                    Grids[i][0] * Grids[i][1], drawing[i], plain[i], drawing[i] / plain[i]);
    }
    // Compares the two drawing medians only: 4 ms and 30 ms would print 7.5 times.
    std::printf("4 to 40 openings: %.1f times (linear: 10 times, target at most that)\n", drawing[1] / drawing[0]);
    World.Release();
    return 0;
}
