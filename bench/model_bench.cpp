// Cost of raising a construction model from level 0 to 9: grids of 1, 9 and
// 36 fields (imposts, an arched top, tilt-and-turn and fixed sashes, a
// glazing bar in every column), cold (no caches), warm (nothing changed) and
// after the local edits an editor's drag makes: a frame corner, a sash vertex
// and an impost end moved by 1 mm. Targets, reported and not gates: the warm
// raise costs under 5% of the cold one, the raise after a moved sash vertex or
// impost end at most half of the cold one (the frame corner is reported), and
// a field of the 36-field grid at most 1.5 times what the single field costs
// cold. Freeing a model is not part of its raise. Moving
// the frame corner resizes the frame's field, which stretches the imposts
// inside it, so the summary also tells how many sash fields each edit changes.
// Under callgrind, --toggle-collect='*RaiseToTop*' counts the raises alone.
#include "bench_support.h"
#include "grid_models.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const QByteArray &Model(int n)
{
    static std::vector<QByteArray> models(7);
    if (models[std::size_t(n)].isEmpty())
        models[std::size_t(n)] = GridModel(n);
    return models[std::size_t(n)];
}

int FieldsSide(const benchmark::State &state)
{
    return int(state.range(0));
}

// A local edit, made with the model lowered to its level; Out and back again
// by turns, so that repeated edits stay near the saved model.
struct Edit {
    const char *Name;
    int Level;
    // Held to half the cold raise; the frame corner, which resizes fields, is only reported.
    bool Targeted;
    void (*Apply)(TZkImage &Image, bool Out);
};

void Shift(TXMLItem *Item, const char *Name, double By)
{
    TXMLItem *field = Item->NamedItem(QString::fromLatin1(Name));
    field->SetAsFloat(field->AsFloat() + By);
}

const Edit Edits[] = {
    {"frame corner", 0, false,
     [](TZkImage &Image, bool Out) {
         Shift(Image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->SubItems(0)->SubItems(2), "X",
               Out ? 1 : -1);
     }},
    // The first sash's first vertex.
    {"sash vertex", 2, true,
     [](TZkImage &Image, bool Out) {
         Shift(Image.LevelItem(2)->NamedItem(QStringLiteral("Conturs"))->SubItems(0)->SubItems(0), "Y",
               Out ? -1 : 1);
     }},
    // The lower end of the first row's first vertical impost.
    {"impost end", 1, true,
     [](TZkImage &Image, bool Out) {
         TXMLItem *lines = Image.LevelItem(1)->NamedItem(QStringLiteral("Lines"));
         for (int i = 0; i < lines->Count(); ++i) {
             TXMLItem *line = lines->SubItems(i);
             if (line->NamedItem(QStringLiteral("X1"))->AsFloat() != line->NamedItem(QStringLiteral("X2"))->AsFloat())
                 continue;
             Shift(line, "X1", Out ? 1 : -1);
             Image.UpdateLineXYbyCoors(i, 1);
             return;
         }
     }},
};

// The raise that callgrind counts (see above).
[[gnu::noinline]] void RaiseToTop(TZkImage &Image)
{
    Image.SetLevel(9);
}

void BM_RaiseCold(benchmark::State &state)
{
    const QByteArray &bytes = Model(FieldsSide(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<TZkImage>();
        image->Data()->LoadFromBytes(bytes);
        state.ResumeTiming();
        RaiseToTop(*image);
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
    state.counters["fields"] = FieldsSide(state) * FieldsSide(state);
}
BENCHMARK(BM_RaiseCold)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_RaiseWarm(benchmark::State &state)
{
    TZkImage image;
    image.Data()->LoadFromBytes(Model(FieldsSide(state)));
    image.SetLevel(9);
    for (auto _ : state) {
        image.SetLevel(0);
        RaiseToTop(image);
    }
    state.counters["fields"] = FieldsSide(state) * FieldsSide(state);
}
BENCHMARK(BM_RaiseWarm)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Args: fields a side, the edit's index in Edits.
void BM_RaiseAfterEdit(benchmark::State &state)
{
    const Edit &edit = Edits[state.range(1)];
    TZkImage image;
    image.Data()->LoadFromBytes(Model(FieldsSide(state)));
    image.SetLevel(9);
    bool out = true;
    for (auto _ : state) {
        image.SetLevel(edit.Level);
        edit.Apply(image, out);
        out = !out;
        RaiseToTop(image);
    }
    state.SetLabel(edit.Name);
    state.counters["fields"] = FieldsSide(state) * FieldsSide(state);
}
BENCHMARK(BM_RaiseAfterEdit)
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgsProduct({{3, 6}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// Median of a raise from level 0 to 9 of a model prepared untimed: cold
// unless Warm, else warm and then edited (not at all when edit is null).
double MedianMilliseconds(int n, const Edit *edit, bool Warm)
{
    const auto prepare = [n, edit, Warm] {
        auto image = std::make_unique<TZkImage>();
        image->Data()->LoadFromBytes(Model(n));
        if (Warm) {
            image->SetLevel(9);
            image->SetLevel(edit ? edit->Level : 0);
            if (edit)
                edit->Apply(*image, true);
        }
        return image;
    };
    const int runs = n < 6 ? 21 : 9;
    return MedianNanoseconds(runs, prepare, [](std::unique_ptr<TZkImage> &image) { image->SetLevel(9); })
           / 1e6;
}

// How many sash fields come out different after the edit.
int SashFieldsChangedBy(int n, const Edit &edit)
{
    TZkImage image;
    image.Data()->LoadFromBytes(Model(n));
    image.SetLevel(9);
    const TXMLItem *sashes = image.LevelItem(2)->NamedItem(QStringLiteral("Conturs"));
    QStringList before;
    for (int i = 0; i < sashes->Count(); ++i)
        before.append(sashes->SubItems(i)->GetAsString());
    image.SetLevel(edit.Level);
    edit.Apply(image, true);
    image.SetLevel(9);
    int changed = 0;
    for (int i = 0; i < sashes->Count(); ++i)
        changed += i >= before.size() || sashes->SubItems(i)->GetAsString() != before[i];
    return changed;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::map<int, double> coldPerField;
    for (int n : {1, 3, 6}) {
        TZkImage check;
        check.Data()->LoadFromBytes(Model(n));
        check.SetLevel(9);
        const int fields = n * n;
        std::printf("%2d fields: %d sash fields, %d glass openings, %d panes\n", fields,
                    check.LevelItem(2)->NamedItem(QStringLiteral("Conturs"))->Count(),
                    check.LevelItem(6)->NamedItem(QStringLiteral("Conturs"))->Count(),
                    check.LevelItem(6)->NamedItem(QStringLiteral("IConturs"))->Count());
        const double cold = MedianMilliseconds(n, nullptr, false);
        const double warm = MedianMilliseconds(n, nullptr, true);
        coldPerField[fields] = cold / fields;
        std::printf("%2d fields: cold %.2f ms (%.2f ms a field), warm %.3f ms (%.1f%% of cold, target "
                    "< 5%%)\n",
                    fields, cold, cold / fields, warm, 100 * warm / cold);
        for (const Edit &edit : Edits) {
            if (n == 1 && edit.Level == 1)
                continue; // a single field has no impost
            const double edited = MedianMilliseconds(n, &edit, true);
            std::printf("%2d fields: after a moved %s %.2f ms (%.0f%% of cold, %s; %d sash fields changed)\n",
                        fields, edit.Name, edited, 100 * edited / cold,
                        !edit.Targeted             ? "reported"
                        : edited <= cold / 2       ? "target <= 50%: met"
                                                   : "target <= 50%: missed",
                        SashFieldsChangedBy(n, edit));
        }
    }
    std::printf("cold cost a field, 36 fields against 1: %.2f times (target <= 1.5)\n",
                coldPerField[36] / coldPerField[1]);
    return 0;
}
