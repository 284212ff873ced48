// Writing and reading the exchange file image of a large order (200
// positions) without a database, against zlib alone on the same bytes in the
// same run: the image is the zlib stream of the XML text, so zlib sets the
// floor and the tree, the hex texts and the check value are the overhead.

#include "bench_support.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>

namespace {

constexpr int Positions = 200;
constexpr int ModelBytes = 3000; // a stored model is itself a compressed block

// The offer document of the large order, as the writer builds it.
void BuildDocument(TECXMLParser &Document)
{
    // The fixed seed gives the same bytes in each run, so sizes and times can be compared between
    // runs. Random bytes stand in well for a packed model, as neither compresses further.
    QRandomGenerator random(7);
    TXMLItem *root = Document.Root();
    root->SetName(QStringLiteral("BrelmoxOffer"));
    root->NamedItem(QStringLiteral("ClientID"))->SetText(QStringLiteral("dealer-7"));
    root->NamedItem(QStringLiteral("PrintReport"))->SetText(QLatin1String(OfferFile::NoPagesHex));
    TXMLItem *list = root->NamedItem(QStringLiteral("Constructions"));
    QByteArray model(ModelBytes, Qt::Uninitialized);
    for (int i = 1; i <= Positions; ++i) {
        for (char &byte : model)
            byte = char(random.bounded(256));
        // In hex each model takes 6,000 characters, two for a byte, so the 200 positions make up
        // 1.2 million characters of the text.
        list->NamedItem(QStringLiteral("Node") + QString::number(i))->NamedItem(QStringLiteral("MODEL"))->SetText(StreamToHex(model));
    }
    TXMLItem *fields = root->NamedItem(QStringLiteral("OfferFields"));
    for (int i = 0; i < 150; ++i)
        fields->NamedItem(QStringLiteral("FIELD") + QString::number(i))->SetText(QStringLiteral("Значение поля %1").arg(i));
}

// The floor for writing. compressBound gives the largest size the result can have, so the buffer
// suffices; size goes in as the room available and comes back as the length used, to which the
// buffer is cut.
QByteArray ZlibCompress(const QByteArray &Text)
{
    uLongf size = compressBound(uLong(Text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(Text.constData()),
                  uLong(Text.size()), 9) != Z_OK)
        std::abort();
    out.resize(qsizetype(size));
    return out;
}

// The floor for reading. Size must be the exact length of the unpacked text, which the zlib stream
// does not tell beforehand; a different length ends the program.
QByteArray ZlibInflate(const QByteArray &Packed, qsizetype Size)
{
    QByteArray out(Size, Qt::Uninitialized);
    uLongf size = uLongf(Size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(Packed.constData()),
                   uLong(Packed.size())) != Z_OK || qsizetype(size) != Size)
        std::abort();
    return out;
}

// Built in steps that depend on each other: the tree gives the text, and the packed text gives the
// image. The zlib measurements use this same text and image, which makes the ratios comparable.
struct Order {
    TECXMLParser Document;
    QByteArray Text;
    QByteArray Image;
    Order()
    {
        BuildDocument(Document);
        Text = Document.SaveToBytes();
        Image = OfferFile::Image(CompressBytes(Text));
    }
};

Order &TheOrder()
{
    // Built at the first call and then shared by the benchmarks and main.
    static Order order;
    return order;
}

// Measures the way from the finished tree to the image: XML text, compression, then the framing of
// the image. Building the tree is not part of it.
QByteArray WriteImage()
{
    return OfferFile::Image(CompressBytes(TheOrder().Document.SaveToBytes()));
}

// Takes the whole way back: splits the image, tests the check value before parsing, reads the tree
// and decodes the model of each position. The decoded models must add up to 200 * 3,000 = 600,000
// bytes, so a reader that skips work cannot pass as fast.
int ReadImage()
{
    const OfferFile::Received received = OfferFile::Split(TheOrder().Image);
    if (received.CheckFails())
        std::abort();
    TECXMLParser document;
    OfferFile::ReadDocument(received.Payload, document);
    TXMLItem *list = document.Root()->NamedItem(QStringLiteral("Constructions"));
    qsizetype bytes = 0;
    for (int i = 0; i < list->Count(); ++i)
        bytes += OfferFile::ModelOf(*list->SubItems(i)).size();
    if (bytes != qsizetype(Positions) * ModelBytes)
        std::abort();
    return list->Count();
}

void BM_WriteImage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteImage());
}
BENCHMARK(BM_WriteImage)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibCompress(TheOrder().Text));
}
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);

void BM_ReadImage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadImage());
}
BENCHMARK(BM_ReadImage)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State &state)
{
    // The zlib stream starts after the first four bytes of the image; with them left in,
    // uncompress would fail and end the program.
    const QByteArray packed = TheOrder().Image.sliced(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibInflate(packed, TheOrder().Text.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();
    // Fetched before the measurements below, so that generating the order does not fall into the
    // first of them, even when a filter kept the benchmarks from running.
    const Order &order = TheOrder();
    const QByteArray packed = order.Image.sliced(4);
    // The ratios come from measurements of their own, the median of five runs each, so one slow
    // run does not shift them. Dividing by 1e6 turns nanoseconds into milliseconds.
    const double write = MedianNanoseconds(5, [] { benchmark::DoNotOptimize(WriteImage()); }) / 1e6;
    const double compress = MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(ZlibCompress(order.Text)); }) / 1e6;
    const double read = MedianNanoseconds(5, [] { benchmark::DoNotOptimize(ReadImage()); }) / 1e6;
    const double inflate =
        MedianNanoseconds(5, [&] { benchmark::DoNotOptimize(ZlibInflate(packed, order.Text.size())); }) / 1e6;
    std::printf("order of %d positions, %.1f MB of XML text, image %.1f MB\n", Positions,
                double(order.Text.size()) / 1048576.0, double(order.Image.size()) / 1048576.0);
    std::printf("write: codec %.1f ms, zlib level 9 alone %.1f ms, ratio %.2f (target <= 3)\n", write, compress,
                write / compress);
    std::printf("read: codec %.1f ms, zlib inflate alone %.1f ms, ratio %.2f (target <= 3)\n", read, inflate,
                read / inflate);
    return 0;
}
