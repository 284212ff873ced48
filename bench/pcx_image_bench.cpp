// A 2,000 x 1,500 colour picture coded to PCX and read back, against
// QImage's own BMP writer and reader on the same picture (target: PCX within
// 3x of BMP). Each run checks the picture it read back.

#include "bench_support.h"
#include "reports/pcx_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Gradients with a few flat areas, as label pictures and photos mix them.
const QImage &Picture()
{
    // Built on the first call and kept, so the encoders, the decoders and the final comparisons
    // all work on the same pixels.
    static const QImage picture = [] {
        QImage image(2000, 1500, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // Integer scaling keeps the gradient within a byte: x = 1000 gives 127 and the
                // last column, 1999, gives 254.
                line[3 * x] = uchar(x * 255 / image.width());
                line[3 * x + 1] = uchar(y * 255 / image.height());
                // Neighbouring pixels of a row differ in the lowest bit of x, so this channel has
                // no runs for PCX's run-length coding outside the flat rectangles painted below.
                line[3 * x + 2] = uchar((x ^ y) & 0xFF);
            }
        }
        QPainter painter(&image);
        painter.fillRect(100, 100, 600, 400, Qt::white);
        painter.fillRect(900, 700, 800, 500, QColor(20, 90, 160));
        return image;
    }();
    return picture;
}

// Encodes the picture from scratch on every call; the encode benchmark times it and the decode
// benchmark uses it to prepare its input.
QByteArray PcxBytes()
{
    TPCXImage pcx;
    pcx.Assign(Picture());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    pcx.SaveToMemoryStream(buffer);
    // QBuffer::data() returns the whole contents whatever the current position, so no rewind is
    // needed after writing.
    return buffer.data();
}

QByteArray BmpBytes()
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is why the function returns bytes and not the
    // buffer's data.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Picture().save(&buffer, "bmp");
    return bytes;
}

void BM_PcxEncode(benchmark::State &state)
{
    for (auto _ : state)
        Timed(state, "pcx encode", [] { benchmark::DoNotOptimize(PcxBytes()); });
}

void BM_BmpEncode(benchmark::State &state)
{
    for (auto _ : state)
        Timed(state, "bmp encode", [] { benchmark::DoNotOptimize(BmpBytes()); });
}

void BM_PcxDecode(benchmark::State &state)
{
    QBuffer buffer;
    // QBuffer ignores setData() while it is open, so the data must go in before open(). The
    // encoding happens here, ahead of the timed loop.
    buffer.setData(PcxBytes());
    buffer.open(QIODevice::ReadOnly);
    TPCXImage pcx;
    for (auto _ : state) {
        // The previous decode moved the read position; without the rewind the next one would not
        // start at the PCX header.
        buffer.seek(0);
        Timed(state, "pcx decode", [&] { pcx.LoadFromStream(buffer); });
    }
    // QImage compares images of different formats as unequal, so the decoded picture is brought to
    // the source's RGB888 first. The comparison stands after the loop and costs no measured time.
    if (pcx.Bitmap().convertToFormat(QImage::Format_RGB888) != Picture())
        state.SkipWithError("PCX changed the picture");
}

void BM_BmpDecode(benchmark::State &state)
{
    const QByteArray bytes = BmpBytes();
    QImage image;
    for (auto _ : state)
        Timed(state, "bmp decode", [&] { image = QImage::fromData(bytes, "bmp"); });
    // A failed decode leaves a null image, which also differs from the picture and so marks the
    // benchmark as failed.
    if (image.convertToFormat(QImage::Format_RGB888) != Picture())
        state.SkipWithError("BMP changed the picture");
}

BENCHMARK(BM_PcxEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BmpEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PcxDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BmpDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    // The keys are put together to equal the labels given to Timed, such as "pcx encode". A pair
    // is printed only if both halves ran, since at() throws on a missing key.
    for (const char *step : {"encode", "decode"}) {
        const std::string pcx = std::string("pcx ") + step;
        const std::string bmp = std::string("bmp ") + step;
        if (seconds.count(pcx) && seconds.count(bmp) && seconds.at(bmp) > 0)
            std::printf("%s 2000 x 1500: PCX %.1f ms, BMP %.1f ms, ratio %.2f (target: within 3)\n", step,
                        seconds.at(pcx) * 1000, seconds.at(bmp) * 1000, seconds.at(pcx) / seconds.at(bmp));
    }
    benchmark::Shutdown();
    return 0;
}
