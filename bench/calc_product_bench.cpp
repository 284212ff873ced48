// Cost of a product's calculation and of its model document, over the
// calculation fixture (tests/fixtures/calc): the base window calculated with
// 1, 10, 100 and 500 pieces (the panel's quantity), and products of 1, 10 and
// 50 impost windows with two sashes each and one of 100 one-sash windows (a
// product numbers at most 100 sash cells), with the process's peak memory
// while each is calculated; writing the model document of a product of 10
// constructions and reading it back into the panel, beside the bare parse of
// the same text by the XML tree. Targets, reported and not gates: the cost
// grows at most linearly in pieces and in constructions (from 10 to 50
// constructions at most 5.5 times, 50 constructions under 200 ms), and the
// peak memory by under 0.5 MB a construction.

#include "bench_support.h"
#include "calc_fixture.h"
#include "fixture_products.h"

#include "calc/state/calc_panel.h"
#include "calc/pipeline/calc_product.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int DocumentConstructions = 10;

// The fixture bound as the calculation's world, with the panel's selectors
// listing the fixture's catalogue; made on first use, freed before the
// program ends (and Firebird with it).
class World {
public:
    World()
    {
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        FixturePanel &panel = Fixture.Panel();
        Fixture.ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
    }
    ~World()
    {
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
    }

    CalcFixture Fixture;
    FixtureCalculation Calculation{Fixture};
};

SharedFixture<World> TheWorld;

World &Bound()
{
    return TheWorld.Get();
}

// The product of 10 constructions, calculated, and its model document's text.
struct ModelDocument {
    std::unique_ptr<TZkImage> Image;
    QByteArray Text;
};

const ModelDocument &TenConstructions()
{
    static ModelDocument document;
    if (!document.Image) {
        World &world = Bound();
        world.Calculation.Calculate(SideBySideProduct(world.Fixture, DocumentConstructions));
        document.Image = std::move(world.Calculation.Model);
        TECXMLParser written;
        SaveModelToXML(world.Fixture.Panel(), world.Calculation.Designer, written);
        document.Text = written.SaveToBytes();
    }
    return document;
}

std::string Key(const char *Kind, int Count)
{
    return std::string(Kind) + " " + std::to_string(Count);
}

// Calculates the designer's model afresh, timed.
void TimedCalculation(benchmark::State &state, const std::string &Key)
{
    for (auto _ : state) {
        Calc().ConstrSessionActive = true;
        Calc().CalcCurrent = false;
        Timed(state, Key.c_str(), [] { CalcProduct(); });
    }
}

void BM_CalcPieces(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    World &world = Bound();
    CalcPanelState &panel = world.Fixture.Panel().State();
    panel.Qty = panel.ProductQty = pieces;
    world.Calculation.Calculate(world.Fixture.RaiseModel(QStringLiteral("base_window")));
    TimedCalculation(state, Key("pieces", pieces));
    if (Calc().CalcXML.Root()->NamedItem(QStringLiteral("Count"))->AsInteger() != pieces)
        state.SkipWithError("the calculation did not take the pieces");
    panel.Qty = panel.ProductQty = 1;
    state.counters["rows"] = Calc().CalcSpisok.Last + 1;
}

// The process's peak memory while a product of that many constructions was
// calculated, in megabytes.
std::map<int, double> &PeakMB()
{
    static std::map<int, double> peaks;
    return peaks;
}

void BM_CalcConstructions(benchmark::State &state)
{
    const int constructions = int(state.range(0));
    // A product numbers at most 100 sash cells: the largest is of one-sash windows.
    const int sashesEach = constructions > 50 ? 1 : 2;
    World &world = Bound();
    world.Calculation.Calculate(
        SideBySideProduct(world.Fixture, constructions, sashesEach == 1 ? "base_window" : "impost_window", sashesEach));
    ResetPeakMemory();
    TimedCalculation(state, Key("constructions", constructions));
    PeakMB()[constructions] = PeakMemoryMB();
    if (Calc().SashCount != sashesEach * constructions)
        state.SkipWithError("the product lacks sashes");
    state.counters["rows"] = Calc().CalcSpisok.Last + 1;
    state.counters["peak_MB"] = PeakMB()[constructions];
}

BENCHMARK(BM_CalcPieces)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CalcConstructions)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelWrite(benchmark::State &state)
{
    World &world = Bound();
    world.Calculation.Designer.Model = TenConstructions().Image.get();
    qsizetype size = 0;
    for (auto _ : state) {
        Timed(state, "write", [&] {
            TECXMLParser document;
            SaveModelToXML(world.Fixture.Panel(), world.Calculation.Designer, document);
            size = document.SaveToBytes().size();
        });
    }
    if (size != TenConstructions().Text.size())
        state.SkipWithError("the document differs from the first one written");
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ModelRead(benchmark::State &state)
{
    World &world = Bound();
    const QByteArray &text = TenConstructions().Text;
    TZkImage loaded;
    world.Calculation.Designer.Model = &loaded;
    for (auto _ : state) {
        Timed(state, "read", [&] {
            TECXMLParser document;
            ReadModelDocument(text, document);
            LoadModelFromXML(world.Fixture.Panel(), world.Calculation.Designer, &document);
        });
    }
    world.Calculation.Designer.Model = nullptr;
    if (loaded.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->Count() != DocumentConstructions)
        state.SkipWithError("the model read back lacks constructions");
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_TreeParse(benchmark::State &state)
{
    const QByteArray &text = TenConstructions().Text;
    int children = 0;
    for (auto _ : state) {
        Timed(state, "parse", [&] {
            TECXMLParser document;
            document.LoadFromBytes(text);
            children = document.Root()->Count();
        });
    }
    if (children == 0)
        state.SkipWithError("the parse found no document");
    state.SetBytesProcessed(state.iterations() * text.size());
}

BENCHMARK(BM_ModelWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ModelRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TreeParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

double Seconds(const std::string &Key)
{
    const auto found = TimedSeconds().find(Key);
    return found == TimedSeconds().end() ? 0.0 : found->second;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    // Cost against the linear growth from the smallest case.
    const auto growth = [](const char *Kind, std::initializer_list<int> Counts) {
        const int first = *Counts.begin();
        const double base = Seconds(Key(Kind, first));
        if (base <= 0)
            return;
        for (int count : Counts) {
            const double seconds = Seconds(Key(Kind, count));
            if (seconds > 0)
                std::printf("%d %s: %.1f ms, %.2f times %d %s (linear: %d times, target at most that)\n", count,
                            Kind, seconds * 1000, seconds / base, first, Kind, count / first);
        }
    };
    growth("pieces", {1, 10, 100, 500});
    growth("constructions", {1, 10, 50, 100});
    const auto seconds = [](int Count) { return Seconds(Key("constructions", Count)); };
    if (seconds(10) > 0 && seconds(50) > 0)
        std::printf("constructions 10 -> 50: %.2f times the time (target at most 5.5); 50 constructions %.0f ms "
                    "(target under 200 ms: %s)\n",
                    seconds(50) / seconds(10), seconds(50) * 1000, seconds(50) < 0.2 ? "met" : "missed");
    for (const auto &[count, peak] : PeakMB())
        std::printf("%d constructions: peak memory %.1f MB\n", count, peak);
    if (PeakMB().count(10) && PeakMB().count(50)) {
        const double perConstruction = (PeakMB()[50] - PeakMB()[10]) / 40;
        std::printf("peak memory 10 -> 50 constructions: %.2f MB a construction (target under 0.5: %s)\n",
                    perConstruction, perConstruction < 0.5 ? "met" : "missed");
    }
    if (Seconds("parse") > 0) {
        std::printf("model document of %d constructions, %lld bytes: write %.2f ms, read %.2f ms, "
                    "tree parse %.2f ms (read %.1f times the parse)\n",
                    DocumentConstructions, static_cast<long long>(TenConstructions().Text.size()),
                    Seconds("write") * 1000, Seconds("read") * 1000, Seconds("parse") * 1000,
                    Seconds("read") / Seconds("parse"));
    }
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
