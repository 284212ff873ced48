// Cost of the classic region search against the drawing's size: FindUgols on
// grids of about 30 and 300 design lines (a line per cell side, a point per
// node), beside the copy of the same lines into the search's work list
// alone. Target, reported and not a gate: from 30 to 300 lines the search
// grows no worse than quadratically (x100 for tenfold lines); the copy's
// growth is printed beside it.
#include "bench_support.h"
#include "calc/model_file/model_file_globals.h"
#include "designer/classic/classic_regions.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Nodes are whole multiples of this side, which doubles hold exactly, so lines meeting at a node
// get identical coordinates.
constexpr double Cell = 100;

struct GridSize {
    int Rows;
    int Cols;
};

// 31 and 312 lines.
const GridSize Sizes[] = {{3, 4}, {12, 12}};

// Counts the vertical sides, then the horizontal ones. For 3 by 4 that is 3 * 5 + 4 * 4 = 31, for
// 12 by 12 it is 156 + 156 = 312.
int LineCountOf(GridSize Size)
{
    return Size.Rows * (Size.Cols + 1) + Size.Cols * (Size.Rows + 1);
}

// Model is handed pointers to the two data sets beside it, so build the object in place and do not
// copy or move it.
struct GridDrawing {
    TLineModel Model;
    DataSet Points;
    DataSet Lines;
    std::map<int, RegionMarks> Marks;

    explicit GridDrawing(GridSize Size)
    {
        Points.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        Points.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
        Points.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
        Points.CreateDataSet();
        // The constructor's loops already append the nodes in this order, by Y and then by X
        // within a row.
        Points.SetIndexFieldNames(QStringLiteral("Y;X"));
        // All the fields are floating point, RASM too, which CopyLines turns into a flag by
        // comparing it with zero.
        for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R", "LL", "RASM"})
            Lines.FieldDefs().Add(QString::fromLatin1(name), FieldType::Float);
        Lines.CreateDataSet();
        Model.SetPoints(&Points);
        Model.SetDesignLines(&Lines);
        // Both loops include their upper bound, because a grid has one more node than cells each
        // way: 3 by 4 cells need 4 * 5 = 20 nodes.
        for (int r = 0; r <= Size.Rows; ++r) {
            for (int c = 0; c <= Size.Cols; ++c) {
                Points.Append();
                Points.FieldByName(QStringLiteral("X"))->SetAsFloat(c * Cell);
                Points.FieldByName(QStringLiteral("Y"))->SetAsFloat(r * Cell);
                Points.Post();
                // Each node adds only the side towards the next column and the side towards the
                // next row, so a side shared by two cells is entered once. The last column and the
                // last row have no such neighbour and skip that side.
                if (c < Size.Cols)
                    AddLine(c * Cell, r * Cell, (c + 1) * Cell, r * Cell);
                if (r < Size.Rows)
                    AddLine(c * Cell, r * Cell, c * Cell, (r + 1) * Cell);
            }
        }
    }

    void AddLine(double X1, double Y1, double X2, double Y2)
    {
        Lines.Append();
        Lines.FieldByName(QStringLiteral("X1"))->SetAsFloat(X1);
        Lines.FieldByName(QStringLiteral("Y1"))->SetAsFloat(Y1);
        Lines.FieldByName(QStringLiteral("X2"))->SetAsFloat(X2);
        Lines.FieldByName(QStringLiteral("Y2"))->SetAsFloat(Y2);
        Lines.FieldByName(QStringLiteral("R"))->SetAsFloat(0);
        Lines.Post();
    }

    int Search()
    {
        // The result is read from the model's counter after the search, so it starts from zero on
        // every call. The benchmark calls this repeatedly on one grid.
        Model.SetCContur(0);
        ClassicRegionSearch(Model, Marks).FindUgolsExecute();
        return Model.CContur();
    }

    // The least the search must do with the lines: read them into its list.
    std::vector<WorkSegment> CopyLines() const
    {
        // Field positions are looked up by name once, so the loop over the records pays only for
        // reading values.
        const auto field = [this](const char *Name) { return Lines.FieldByName(QLatin1String(Name))->Index(); };
        const int x1 = field("X1"), y1 = field("Y1"), x2 = field("X2"), y2 = field("Y2");
        const int r = field("R"), ll = field("LL"), rasm = field("RASM");
        std::vector<WorkSegment> work;
        for (int i = 0; i < Lines.RecordCount(); ++i) {
            const auto value = [&](int f) { return Lines.ValueAt(i, f).toDouble(); };
            // The vector grows without a reserve, so its reallocations are part of the measured
            // copy.
            work.push_back({value(x1), value(y1), value(x2), value(y2), value(r), value(ll), value(rasm) != 0});
        }
        return work;
    }
};

void BM_FindUgols(benchmark::State &state)
{
    // The argument is an index into Sizes, not a line count. Building the drawing stays outside
    // the timed loop.
    GridDrawing grid(Sizes[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.Search());
    state.counters["lines"] = LineCountOf(Sizes[state.range(0)]);
}

void BM_CopyLines(benchmark::State &state)
{
    const GridDrawing grid(Sizes[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.CopyLines());
    state.counters["lines"] = LineCountOf(Sizes[state.range(0)]);
}

// DenseRange includes both ends, so 0 and 1 cover the two entries of Sizes. A further size needs a
// wider range here and longer arrays in main.
BENCHMARK(BM_FindUgols)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLines)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// Every cell must come out as an opening, so that a broken search cannot look fast.
bool CheckResults()
{
    for (const GridSize size : Sizes) {
        GridDrawing grid(size);
        const int found = grid.Search();
        // The expected counts are 3 * 4 = 12 and 12 * 12 = 144.
        if (found != size.Rows * size.Cols) {
            std::fprintf(stderr, "%d openings on a %dx%d grid\n", found, size.Rows, size.Cols);
            return false;
        }
    }
    return true;
}

} // namespace

// The results are checked before anything is timed, and a wrong count ends the run with 1. The
// growth verdict comes from separate medians taken after the benchmarks, and a missed target still
// returns 0.
int main(int argc, char **argv)
{
    if (!CheckResults())
        return 1;
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    double search[2] = {};
    double copy[2] = {};
    for (int i = 0; i < 2; ++i) {
        GridDrawing grid(Sizes[i]);
        search[i] = MedianNanoseconds(7, [&] { grid.Search(); }) / 1e6;
        copy[i] = MedianNanoseconds(7, [&] { benchmark::DoNotOptimize(grid.CopyLines()); }) / 1e6;
    }
    // The cast keeps the fraction: 312 / 31 is about 10.06, so the quadratic limit is about 101
    // where integer division would give 100.
    const double lines = double(LineCountOf(Sizes[1])) / LineCountOf(Sizes[0]);
    const double searchGrowth = search[1] / search[0];
    std::printf("median per call (ms) at %d and %d lines:\n", LineCountOf(Sizes[0]), LineCountOf(Sizes[1]));
    std::printf("  FindUgols   %9.3f %9.3f   growth x%.1f (quadratic x%.0f): %s\n", search[0], search[1],
                searchGrowth, lines * lines, searchGrowth <= lines * lines ? "met" : "MISSED");
    std::printf("  copy alone  %9.3f %9.3f   growth x%.1f (linear x%.1f)\n", copy[0], copy[1], copy[1] / copy[0],
                lines);
    return 0;
}
