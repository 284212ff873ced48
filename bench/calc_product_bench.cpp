// Cost of a product's calculation and of its model document, over the
// calculation fixture (tests/fixtures/calc): the base window calculated with
// 1, 10, 100 and 500 pieces (the panel's quantity), and products of 1, 10
// and 50 constructions with two sashes each; writing the model document of a
// product of 10 constructions and reading it back into the panel, beside the
// bare parse of the same text by the XML tree. Target, reported and not a
// gate: the calculation's cost grows at most linearly in pieces and in
// constructions.

#include "bench_support.h"
#include "calc_fixture.h"
#include "fixture_tables.h"

#include "calc/calc_panel.h"
#include "calc/calc_product.h"
#include "calc/calc_state.h"
#include "calc/model_file_globals.h"
#include "calc/model_reader.h"
#include "calc/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int DocumentConstructions = 10;
// The gap between two constructions of a product.
constexpr double ConstructionStep = 1300;

void ShiftX(TXMLItem *Item, std::initializer_list<const char *> Names, double Shift)
{
    for (const char *name : Names) {
        TXMLItem *x = Item->NamedItem(QString::fromLatin1(name));
        x->SetAsFloat(x->AsFloat() + Shift);
    }
}

// A product of Constructions copies of the fixture's impost window side by
// side, both fields of each an opening sash (turn-left): two sashes a
// construction.
std::unique_ptr<TZkImage> ProductModel(const CalcFixture &Fixture, int Constructions)
{
    const FixtureFile file(QStringLiteral("models/impost_window.xml"));
    TXMLItem &drawn = file.Root();
    TXMLItem *drawnFrames = drawn.NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("Conturs"));
    TXMLItem *drawnLines = drawn.NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("Lines"));
    auto image = std::make_unique<TZkImage>();
    TXMLItem *frames = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    TXMLItem *lines = image->LevelItem(1)->NamedItem(QStringLiteral("Lines"));
    for (int c = 0; c < Constructions; ++c) {
        const double shift = c * ConstructionStep;
        for (int f = 0; f < drawnFrames->Count(); ++f) {
            TXMLItem *frame = frames->New(QStringLiteral("Item"));
            frame->CopyFrom(drawnFrames->SubItems(f));
            for (int v = 0; v < frame->Count(); ++v)
                ShiftX(frame->SubItems(v), {"X"}, shift);
        }
        for (int l = 0; l < drawnLines->Count(); ++l) {
            TXMLItem *line = lines->New(QStringLiteral("Item"));
            line->CopyFrom(drawnLines->SubItems(l));
            ShiftX(line, {"X1", "X2", "XN", "XK"}, shift);
        }
    }
    TXMLItem *codes = image->LevelItem(2)->NamedItem(QStringLiteral("SashCodes"));
    for (int s = 0; s < 2 * Constructions; ++s)
        codes->NamedItem(QLatin1Char('S') + QString::number(s))->SetAsInteger(1);
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
    image->SetLevel(9);
    return image;
}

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

std::unique_ptr<World> &TheWorld()
{
    static std::unique_ptr<World> world;
    return world;
}

World &Bound()
{
    if (!TheWorld())
        TheWorld() = std::make_unique<World>();
    return *TheWorld();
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
        world.Calculation.Calculate(ProductModel(world.Fixture, DocumentConstructions));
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

void BM_CalcConstructions(benchmark::State &state)
{
    const int constructions = int(state.range(0));
    World &world = Bound();
    world.Calculation.Calculate(ProductModel(world.Fixture, constructions));
    TimedCalculation(state, Key("constructions", constructions));
    if (Calc().SashCount != 2 * constructions)
        state.SkipWithError("the product lacks sashes");
    state.counters["rows"] = Calc().CalcSpisok.Last + 1;
}

BENCHMARK(BM_CalcPieces)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CalcConstructions)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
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
    growth("constructions", {1, 10, 50});
    if (Seconds("parse") > 0) {
        std::printf("model document of %d constructions, %lld bytes: write %.2f ms, read %.2f ms, "
                    "tree parse %.2f ms (read %.1f times the parse)\n",
                    DocumentConstructions, static_cast<long long>(TenConstructions().Text.size()),
                    Seconds("write") * 1000, Seconds("read") * 1000, Seconds("parse") * 1000,
                    Seconds("read") / Seconds("parse"));
    }
    TheWorld().reset();
    benchmark::Shutdown();
    return 0;
}
