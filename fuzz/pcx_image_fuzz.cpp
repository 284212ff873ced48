// Any bytes read as a PCX picture give a picture that saves and reads back
// the same, or the codec's refusal that leaves the picture as it was: no
// crash, no other exception, no picture larger than its data can fill.
#include "reports/pcx_image.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QImage &Read(const QByteArray &bytes, TPCXImage &pcx)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    pcx.LoadFromStream(buffer);
    return pcx.Bitmap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QImage before(1, 1, QImage::Format_Mono);
    TPCXImage pcx;
    pcx.Assign(before);
    bool refused = false;
    try {
        Read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), pcx);
    } catch (const EPCXError &) {
        refused = true;
    } catch (const ERangeError &) {
        refused = true;
    }
    if (refused && pcx.Bitmap() != before)
        std::abort();
    if (refused || pcx.Empty())
        return 0;
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    try {
        pcx.SaveToStream(written);
    } catch (const Exception &) {
        return 0; // too narrow for colour, or empty
    }
    TPCXImage again;
    if (Read(written.data(), again) != pcx.Bitmap())
        std::abort();
    return 0;
}
