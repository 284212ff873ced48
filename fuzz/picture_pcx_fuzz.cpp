// Any bytes as the picture a client hands ConvertBMPToPCX: converted to a PCX
// file whose header gives the picture's size, or refused with the converter's
// error, the bytes left as they were; a picture shorter than its header
// promises is never converted. No crash, no other exception.
#include "foundation/utils/picture_helpers.h"
#include "reports/custom_functions.h"
#include "reports/pcx_image.h"

#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray converted = bytes;
    QBuffer stream(&converted);
    stream.open(QIODevice::ReadWrite);
    try {
        ConvertBmpToPCX(stream);
    } catch (const EConvertError &) {
        if (converted != bytes)
            std::abort();
        return 0;
    }
    QImage picture;
    if (IsShortPicture(bytes) || !picture.loadFromData(bytes) || converted.size() < TPCXImageHeader::Size)
        std::abort();
    const TPCXImageHeader header = TPCXImageHeader::FromBytes(converted.constData());
    if (header.fID != 10 || header.fWindow.wRight + 1 != picture.width() ||
        header.fWindow.wBottom + 1 != picture.height())
        std::abort();
    return 0;
}
