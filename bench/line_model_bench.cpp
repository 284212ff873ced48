// Cost of the classic line model's whole-model operations against the model
// size: UpdateLineEndFlags, ResizeX and UpdateConstrGabarits on grids of about
// 10, 100 and 1000 line records, with an opening per cell, a point per node
// and a design line per line record. Each is set beside a bare loop doing the
// least the operation must (the ratio lines). Target, reported and not a
// gate: each call on the largest model under 50 ms.
#include "bench_support.h"
#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"
#include "model/line_model/line_model_edits.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double Cell = 100;

struct GridSize {
    int Rows;
    int Cols;
};

// About 10, 100 and 1000 line records: rows + 1 full-width horizontal lines
// and a vertical segment on every side of every cell.
const GridSize Sizes[] = {{1, 7}, {9, 9}, {30, 31}};

int LineCountOf(GridSize size)
{
    return size.Rows + 1 + (size.Cols + 1) * size.Rows;
}

// A construction of Rows x Cols openings; the vertical segments end in the
// middle of the horizontal lines (T-joints) except at the frame.
struct GridModel {
    TLineModel Model;
    DataSet Points;
    DataSet DesignLines;
    GridSize Size;

    explicit GridModel(GridSize size)
        : Size(size)
    {
        Points.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        Points.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
        Points.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
        Points.CreateDataSet();
        for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R"})
            DesignLines.FieldDefs().Add(QString::fromLatin1(name), FieldType::Float);
        DesignLines.CreateDataSet();
        Model.SetPoints(&Points);
        Model.SetDesignLines(&DesignLines);

        const double width = size.Cols * Cell;
        const double height = size.Rows * Cell;
        Model.SetCConturR(0);
        Model.SetCContur(size.Rows * size.Cols);
        Model.SetCConturS(size.Rows * size.Cols);
        SetRect(0, 0, 0, width, height);
        for (int r = 0; r < size.Rows; ++r) {
            for (int c = 0; c < size.Cols; ++c) {
                const int opening = r * size.Cols + c + 1;
                SetRect(opening, c * Cell, r * Cell, (c + 1) * Cell, (r + 1) * Cell);
                Model.SetSashCodeByNOS(opening, (r + c) % 2 ? 2 : TLineModel::FixedGlazingCode);
            }
        }
        for (int r = 0; r <= size.Rows; ++r)
            AddLine(0, r * Cell, width, r * Cell);
        for (int r = 0; r < size.Rows; ++r) {
            for (int c = 0; c <= size.Cols; ++c)
                AddLine(c * Cell, r * Cell, c * Cell, (r + 1) * Cell);
        }
        for (int r = 0; r <= size.Rows; ++r) {
            for (int c = 0; c <= size.Cols; ++c) {
                Points.Append();
                Points.FieldByName(QStringLiteral("X"))->SetAsFloat(c * Cell);
                Points.FieldByName(QStringLiteral("Y"))->SetAsFloat(r * Cell);
                Points.Post();
            }
        }
    }

    double Width() const { return Size.Cols * Cell; }

    void SetRect(int region, double x0, double y0, double x1, double y1)
    {
        Model.Regions(region) = {{x0, y0, 90, 0}, {x1, y0, 90, 0}, {x1, y1, 90, 0}, {x0, y1, 90, 0}, {x0, y0, 90, 0}};
    }

    void AddLine(double x1, double y1, double x2, double y2)
    {
        const int index = Model.LineCount() + 1;
        Model.SetLineCount(index);
        LineRecord &line = Model.Lines(index);
        line.X1 = line.DrawX1 = x1;
        line.Y1 = line.DrawY1 = y1;
        line.X2 = line.DrawX2 = x2;
        line.Y2 = line.DrawY2 = y2;
        DesignLines.Append();
        DesignLines.FieldByName(QStringLiteral("X1"))->SetAsFloat(x1);
        DesignLines.FieldByName(QStringLiteral("Y1"))->SetAsFloat(y1);
        DesignLines.FieldByName(QStringLiteral("X2"))->SetAsFloat(x2);
        DesignLines.FieldByName(QStringLiteral("Y2"))->SetAsFloat(y2);
        DesignLines.Post();
    }
};

ConstrAreaInputs Inputs()
{
    ConstrAreaInputs inputs;
    inputs.PanelExists = true;
    return inputs;
}

// Each model resizes to 1.5 times its width and back, by turns.
struct Resizer {
    bool Grown = false;
    void operator()(GridModel &grid)
    {
        const double width = grid.Width();
        if (Grown)
            ResizeX(grid.Model, width * 1.5, width, Inputs());
        else
            ResizeX(grid.Model, width, width * 1.5, Inputs());
        Grown = !Grown;
    }
};

// The bare loops: every end against every line by a plain cross product;
// every coordinate scaled in place; the shoelace sum of every region.
int BareEndTests(const TLineModel &model)
{
    int onLine = 0;
    for (int i = 1; i <= model.LineCount(); ++i) {
        const LineRecord &a = model.Lines(i);
        for (int j = 1; j <= model.LineCount(); ++j) {
            const LineRecord &b = model.Lines(j);
            for (const LinePoint E : {a.End1(), a.End2()}) {
                const double cross = (E.X - b.X1) * (b.Y2 - E.Y) - (b.X2 - E.X) * (E.Y - b.Y1);
                onLine += std::abs(cross) <= 1e-5 && E.X >= std::min(b.X1, b.X2) && E.X <= std::max(b.X1, b.X2)
                    && E.Y >= std::min(b.Y1, b.Y2) && E.Y <= std::max(b.Y1, b.Y2);
            }
        }
    }
    return onLine;
}

// Scales every X by turns to 1.5 times and back, as the resizer does.
struct BareScale {
    bool Grown = false;
    void operator()(GridModel &grid)
    {
        Scale(grid.Model, Grown ? 1 / 1.5 : 1.5);
        Grown = !Grown;
    }
    static void Scale(TLineModel &model, double factor);
};

void BareScale::Scale(TLineModel &model, double factor)
{
    for (int i = 1; i <= model.LineCount(); ++i) {
        model.Lines(i).X1 *= factor;
        model.Lines(i).X2 *= factor;
    }
    for (int r = model.CConturR(); r <= model.CConturS(); ++r) {
        for (RegionVertex &v : model.Regions(r))
            v.X *= factor;
    }
}

double BareAreas(const TLineModel &model)
{
    double sum = 0;
    for (int r = model.CConturR(); r <= model.CConturS(); ++r) {
        const RegionVertices &v = model.Regions(r);
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            sum += v[i].X * v[i + 1].Y - v[i + 1].X * v[i].Y;
    }
    return sum;
}

struct Operation {
    const char *Name;
    std::function<void(GridModel &)> Run;
    std::function<void(GridModel &)> Bare;
};

const std::vector<Operation> &Operations()
{
    static const std::vector<Operation> operations = {
        {"UpdateLineEndFlags", [](GridModel &g) { g.Model.UpdateLineEndFlags(); },
         [](GridModel &g) { benchmark::DoNotOptimize(BareEndTests(g.Model)); }},
        {"ResizeX", Resizer{}, BareScale{}},
        {"UpdateConstrGabarits", [](GridModel &g) { UpdateConstrGabarits(g.Model, Inputs()); },
         [](GridModel &g) { benchmark::DoNotOptimize(BareAreas(g.Model)); }},
    };
    return operations;
}

void RunOperation(benchmark::State &state, const Operation *operation)
{
    GridModel grid(Sizes[state.range(0)]);
    auto run = operation->Run;
    for (auto _ : state)
        run(grid);
    state.SetComplexityN(LineCountOf(grid.Size));
}

// The answers must be right, so that a broken operation cannot look fast.
bool CheckResults()
{
    for (const GridSize size : Sizes) {
        GridModel grid(size);
        grid.Model.UpdateLineEndFlags();
        int held = 0;
        for (int i = 1; i <= grid.Model.LineCount(); ++i)
            held += !grid.Model.Lines(i).r1 + !grid.Model.Lines(i).r2;
        // Both ends of every inner vertical segment rest on a horizontal line.
        if (held != 2 * (size.Cols - 1) * size.Rows) {
            std::fprintf(stderr, "%d ends held on a %dx%d grid\n", held, size.Rows, size.Cols);
            return false;
        }
        ResizeX(grid.Model, grid.Width(), grid.Width() * 1.5, Inputs());
        const double last = grid.Model.Lines(grid.Model.LineCount()).X1;
        if (grid.Model.XG() != grid.Width() * 1.5 || last != grid.Width() * 1.5) {
            std::fprintf(stderr, "resize gave XG %g, last line at %g\n", grid.Model.XG(), last);
            return false;
        }
        const ConstrFigures &f = grid.Model.Figures();
        const double area = grid.Width() * 1.5 * size.Rows * Cell / 1e6;
        if (std::abs(f.TotalArea - area) > 1e-9 || f.SashCount != size.Rows * size.Cols / 2) {
            std::fprintf(stderr, "area %g (expected %g), %d sashes\n", f.TotalArea, area, f.SashCount);
            return false;
        }
    }
    return true;
}

double MedianMilliseconds(const std::function<void(GridModel &)> &work, GridModel &grid)
{
    return MedianNanoseconds(7, [&] { work(grid); }) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (!CheckResults())
        return 1;
    for (const Operation &operation : Operations()) {
        benchmark::RegisterBenchmark(operation.Name, RunOperation, &operation)
            ->DenseRange(0, 2)
            ->Unit(benchmark::kMillisecond)
            ->Complexity();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("median per call (ms) at %d, %d and %d line records; target < 50 ms at the largest:\n",
                LineCountOf(Sizes[0]), LineCountOf(Sizes[1]), LineCountOf(Sizes[2]));
    for (const Operation &operation : Operations()) {
        double ms[3] = {};
        double bare = 0;
        for (int i = 0; i < 3; ++i) {
            GridModel grid(Sizes[i]);
            ms[i] = MedianMilliseconds(std::function(operation.Run), grid);
            if (i == 2)
                bare = MedianMilliseconds(std::function(operation.Bare), grid);
        }
        std::printf("  %-22s %8.3f %8.3f %8.3f   growth 100->1000 x%5.1f   %s   against the bare loop x%.1f\n",
                    operation.Name, ms[0], ms[1], ms[2], ms[2] / ms[1], ms[2] < 50 ? "met" : "MISSED",
                    ms[2] / bare);
    }
    std::printf("(tenfold lines: x10 is linear, x100 quadratic)\n");
    return 0;
}
