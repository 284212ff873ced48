// Parsing and writing a model-sized XML document, against pugixml as the
// baseline parser, the memory a parsed document holds, and name lookups among
// many children.

#include "bench_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <cstdio>
#include <memory>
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

// Through the document, as callers load: a stream this large is parsed on the
// background thread and Root waits for it.
void ParseOurs(const QByteArray &bytes)
{
    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    if (doc.Root()->Count() == 0)
        std::abort();
}

// The tree alone, on the calling thread.
void ParseOursTree(const QByteArray &bytes)
{
    TXMLItem root;
    LoadXMLBytes(root, bytes);
    if (root.Count() == 0)
        std::abort();
}

void ParsePugixml(const QByteArray &bytes)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!result || !doc.first_child().first_child())
        std::abort();
}

qsizetype HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qsizetype(info.uordblks + info.hblkhd);
}

int CountElements(const TXMLItem &item)
{
    int count = 1;
    for (int i = 0; i < item.Count(); ++i)
        count += CountElements(*item.SubItems(i));
    return count;
}

int CountElements(const pugi::xml_node &node)
{
    int count = node.type() == pugi::node_element ? 1 : 0;
    for (const pugi::xml_node &child : node.children())
        count += CountElements(child);
    return count;
}

// Heap bytes a parsed document holds, per element. A document kept loaded
// first takes up the memory that freed trees left for reuse, so that the
// measured one allocates all of its own.
double OursBytesPerElement(const QByteArray &bytes, int &elements)
{
    TECXMLParser first;
    first.LoadFromBytes(bytes);
    first.Root();
    const qsizetype before = HeapInUse();
    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    elements = CountElements(*doc.Root());
    return double(HeapInUse() - before) / elements;
}

double PugixmlBytesPerElement(const QByteArray &bytes, int &elements)
{
    const qsizetype before = HeapInUse();
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    elements = CountElements(doc);
    return double(HeapInUse() - before) / elements;
}

void BM_Parse(benchmark::State &state, void (*parse)(const QByteArray &))
{
    const QByteArray &bytes = Document();
    for (auto _ : state)
        parse(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK_CAPTURE(BM_Parse, Ours, ParseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, OursTree, ParseOursTree)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, Pugixml, ParsePugixml)->Unit(benchmark::kMillisecond);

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
    // Freed memory stays with the process, so that both parsers are timed on
    // memory already mapped: on a loaded virtual machine the first touch of
    // fresh pages costs more than a whole parse and depends on the machine,
    // not on the parser.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QByteArray &bytes = Document();
    const double ours = MedianNanoseconds(7, [&] { ParseOurs(bytes); }) / 1e6;
    const double tree = MedianNanoseconds(7, [&] { ParseOursTree(bytes); }) / 1e6;
    const double baseline = MedianNanoseconds(7, [&] { ParsePugixml(bytes); }) / 1e6;
    const double ratio = MedianPairedRatio(15, [&] { ParseOurs(bytes); }, [&] { ParsePugixml(bytes); });
    const double treeRatio = MedianPairedRatio(15, [&] { ParseOursTree(bytes); }, [&] { ParsePugixml(bytes); });
    TECXMLParser loaded;
    loaded.LoadFromBytes(bytes);
    loaded.Root();
    const double write = MedianNanoseconds(7, [&] { benchmark::DoNotOptimize(loaded.SaveToBytes()); }) / 1e6;
    int oursElements = 0;
    int pugixmlElements = 0;
    const double oursBytes = OursBytesPerElement(bytes, oursElements);
    const double pugixmlBytes = PugixmlBytesPerElement(bytes, pugixmlElements);

    std::printf("parse of %.1f MB: ours %.1f ms (the tree alone %.1f ms), pugixml %.1f ms, ratio of runs in turn "
                "%.2f (tree alone %.2f; target <= 1.5: %s)\n",
                double(bytes.size()) / 1048576.0, ours, tree, baseline, ratio, treeRatio, ratio <= 1.5 ? "met" : "missed");
    // The freeing of the tree apart: a block of texts at a time, while the
    // elements' texts are those the parse gave them.
    const double freeing = MedianNanoseconds(
        7,
        [&] {
            auto root = std::make_unique<TXMLItem>();
            LoadXMLBytes(*root, bytes);
            return root;
        },
        [](std::unique_ptr<TXMLItem> &root) { root.reset(); }) / 1e6;
    std::printf("of the tree alone, its freeing %.1f ms (%.0f%%); the parse without it %.2f times pugixml's\n", freeing,
                100 * freeing / tree, (tree - freeing) / baseline);
    std::printf("write of the document: ours %.1f ms\n", write);
    std::printf("memory of the parsed document: ours %.0f bytes per element (%d elements), "
                "pugixml %.0f bytes per element (%d elements)\n",
                oursBytes, oursElements, pugixmlBytes, pugixmlElements);
    return 0;
}
