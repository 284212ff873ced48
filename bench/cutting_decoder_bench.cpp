// The cutting optimiser's decoder: UseGenom of genomes of 30, 100 and 300
// genes on a 6000 x 3210 sheet (the jumbo glass sheet of the 2018
// international glass-cutting challenge), without and with five defects,
// over parts drawn with a fixed seed between 100 and 1500 mm a side; one
// FindPane of the same parts; and a plain shelf placement of the same parts
// as baseline, its result checked (inside the sheet, nothing overlapping);
// and a run stopped as it starts over a stock of two billion sheets that none
// of its parts fits on.
// Targets, reported and not gates: decode time grows at most linearly in
// genes, defects cost at most 1.5 times, and the stopped run ends within a
// second.

#include "bench_support.h"
#include "production/cut_input.h"
#include "production/gen_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr int SheetX = 6000;
constexpr int SheetY = 3210;
const QString FiveDefects = QStringLiteral("(700;400;20)(2100;1500;35)(3300;2800;10)(4500;900;25)(5600;2000;15)");

std::vector<TGenModel::CutEntry> DrawParts(int count)
{
    std::mt19937 random(2018);
    std::uniform_int_distribution<int> side(100, 1500);
    std::vector<TGenModel::CutEntry> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back({side(random), side(random), 1, 0, 0});
    return parts;
}

// A model whose first genome holds the given number of genes.
std::unique_ptr<TGenModel> MakeModel(int genes, bool defects)
{
    auto model = std::make_unique<TGenModel>();
    model->Settings.SawWidth = 4;
    model->MinRecSize = 200;
    model->MinRecSize1 = 200;
    model->_RandSeed = 1000;
    model->SetParts(DrawParts(genes));
    TGenModel::Pane sheet;
    sheet.x = SheetX;
    sheet.y = SheetY;
    sheet.zqty = 1;
    sheet.defect = defects ? FiveDefects : QString();
    model->SetSheets({sheet});
    model->SetColLists(1);
    for (int i = 1; i <= model->colcuts; ++i)
        model->CurCuts[i] = model->Cuts[i];
    model->RasmGenom(model->Generation[1], 2, 1);
    return model;
}

double Decode(TGenModel &model)
{
    return model.UseGenom(model.Generation[1], model.GenCRC[1], model.GenIns[1], 1, model.PanesI, false);
}

void BM_UseGenom(benchmark::State &state)
{
    auto model = MakeModel(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode(*model));
    state.counters["fill"] = Decode(*model);
}
BENCHMARK(BM_UseGenom)->ArgsProduct({{30, 100, 300}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_FindPane(benchmark::State &state)
{
    for (auto _ : state) {
        auto model = MakeModel(100, true);
        model->FindPane();
        state.counters["fill"] = model->ListF[1];
        state.counters["generations"] = model->BredGenerations;
    }
}
BENCHMARK(BM_FindPane)->Unit(benchmark::kMillisecond)->Iterations(1);

// Shelves: parts by falling width, side by side in rows as high as their first part.
struct Placed {
    int x1, y1, x2, y2;
};
std::vector<Placed> ShelfPlacement(std::vector<TGenModel::CutEntry> parts)
{
    std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.y > b.y; });
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0;
    for (const auto &part : parts) {
        if (x + part.x > SheetX) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (part.x > SheetX || y + part.y > SheetY)
            continue;
        placed.push_back({x, y, x + part.x, y + part.y});
        x += part.x;
        shelf = std::max(shelf, part.y);
    }
    return placed;
}

bool ShelfLayoutSound(const std::vector<Placed> &placed)
{
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed &a = placed[i];
        if (a.x1 < 0 || a.y1 < 0 || a.x2 > SheetX || a.y2 > SheetY)
            return false;
        for (size_t j = 0; j < i; ++j) {
            const Placed &b = placed[j];
            if (a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                return false;
        }
    }
    return true;
}

void BM_ShelfPlacement(benchmark::State &state)
{
    const auto parts = DrawParts(int(state.range(0)));
    const auto layout = ShelfPlacement(parts);
    if (!ShelfLayoutSound(layout)) {
        state.SkipWithError("the shelf layout is not sound");
        return;
    }
    double area = 0;
    for (const Placed &p : layout)
        area += double(p.x2 - p.x1) * double(p.y2 - p.y1);
    state.counters["fill"] = area / SheetX / SheetY;
    for (auto _ : state)
        benchmark::DoNotOptimize(ShelfPlacement(parts).size());
}
BENCHMARK(BM_ShelfPlacement)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// 100 parts of 2 x 2 m and a stock of two billion sheets of 1 x 1 m.
CutInput HugeStockInput()
{
    CutInput input;
    for (int i = 1; i <= 100; ++i) {
        CutPartRow part;
        part.DrawNo = i;
        part.ID = 100 + i;
        part.X = part.Y = 2000;
        part.ZQTY = 1;
        input.Parts.push_back(part);
    }
    input.Params.Open = true;
    input.Params.MAT = QStringLiteral("Стекло 4");
    input.UseStock = true;
    input.Stock = {{input.Params.MAT, 1000, 1000, 2000000000, QString(), QString(), QString()}};
    return input;
}

// From the start of the run to its end after the stop, the loading left out.
void BM_StoppedHugeStock(benchmark::State &state)
{
    const CutInput input = HugeStockInput();
    for (auto _ : state) {
        TGenModel model;
        model.NoCopy = 1;
        model.GetInitialData(input);
        const auto start = std::chrono::steady_clock::now();
        std::thread run([&model] { model.Execute(); });
        model.Terminate();
        run.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StoppedHugeStock)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void ReportTargets()
{
    auto decodeTime = [](int genes, bool defects) {
        auto model = MakeModel(genes, defects);
        return MedianNanoseconds(51, [&] {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(Decode(*model));
        });
    };
    const double plain30 = decodeTime(30, false), plain300 = decodeTime(300, false);
    const double defects300 = decodeTime(300, true);
    const double growth = (plain300 / 300) / (plain30 / 30);
    std::printf("decode per gene, 300 against 30 genes: %.2f times (at most 1: %s)\n", growth,
                Outcome(growth <= 1.0));
    const double defectCost = defects300 / plain300;
    std::printf("five defects, 300 genes: %.2f times (at most 1.5: %s)\n", defectCost, Outcome(defectCost <= 1.5));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    ReportTargets();
    return 0;
}
