// Parsing and writing a model-sized XML document, against pugixml as the
// baseline parser, and name lookups among many children.

#include "bench_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype TargetBytes = 10 * 1024 * 1024;

// A catalogue-cache-like document: many sibling records with Cyrillic texts
// and a few nested levels; every name is a valid XML name so pugixml accepts it.
const QByteArray &Document()
{
    static const QByteArray bytes = [] {
        TECXMLParser doc;
        TXMLItem *root = doc.Root();
        root->SetName(QStringLiteral("Каталог"));
        const auto addRecord = [root](int i) {
            TXMLItem *record = root->New();
            record->NamedItem(QStringLiteral("ID"))->SetAsInteger(i);
            record->NamedItem(QStringLiteral("Наименование"))->SetText(QStringLiteral("Профиль рамы %1 «Эконом» 70 мм").arg(i));
            record->NamedItem(QStringLiteral("Цена"))->SetAsFloat(i * 1.25);
            TXMLItem *sizes = record->NamedItem(QStringLiteral("Размеры"));
            sizes->NamedItem(QStringLiteral("W"))->SetAsInteger(1000 + i % 700);
            sizes->NamedItem(QStringLiteral("H"))->SetAsInteger(1400 - i % 500);
            record->NamedItem(QStringLiteral("Примечание"))->SetText(QStringLiteral("a < b & c; \"кавычки\""));
        };
        constexpr int Sample = 1000;
        for (int i = 0; i < Sample; ++i)
            addRecord(i);
        const qsizetype perRecord = doc.SaveToBytes().size() / Sample;
        for (int i = Sample; i < TargetBytes / perRecord; ++i)
            addRecord(i);
        return doc.SaveToBytes();
    }();
    return bytes;
}

void ParseOurs(const QByteArray &bytes)
{
    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    if (doc.Root()->Count() == 0)
        std::abort();
}

void ParsePugixml(const QByteArray &bytes)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!result || !doc.first_child().first_child())
        std::abort();
}

void BM_ParseOurs(benchmark::State &state)
{
    const QByteArray &bytes = Document();
    for (auto _ : state)
        ParseOurs(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMillisecond);

void BM_ParsePugixml(benchmark::State &state)
{
    const QByteArray &bytes = Document();
    for (auto _ : state)
        ParsePugixml(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParsePugixml)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State &state)
{
    TECXMLParser doc;
    doc.LoadFromBytes(Document());
    doc.Root();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.SaveToBytes());
    state.SetBytesProcessed(state.iterations() * Document().size());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

void BM_NamedItemAmongChildren(benchmark::State &state)
{
    const int count = int(state.range(0));
    TXMLItem root;
    for (int i = 0; i < count; ++i)
        root.New(QStringLiteral("Элемент%1").arg(i));
    std::vector<QString> names;
    QRandomGenerator random(1);
    for (int i = 0; i < 1024; ++i)
        names.push_back(QStringLiteral("элемент%1").arg(random.bounded(count)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(root.NamedItem(names[next]));
        next = (next + 1) % names.size();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_NamedItemAmongChildren)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QByteArray &bytes = Document();
    const double ours = MedianNanoseconds(5, [&] { ParseOurs(bytes); }) / 1e6;
    const double baseline = MedianNanoseconds(5, [&] { ParsePugixml(bytes); }) / 1e6;
    std::printf("parse of %.1f MB: ours %.1f ms, pugixml %.1f ms, ratio %.2f (target <= 2.0)\n",
                double(bytes.size()) / 1048576.0, ours, baseline, ours / baseline);
    return 0;
}
