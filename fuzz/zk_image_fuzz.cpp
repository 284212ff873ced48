// Feeds arbitrary bytes as a model document to the construction model and
// raises it to the last level: no crash, no hang (run with -timeout=5), and
// only the system's own exceptions.

#include "foundation/xml/ecxml_parser.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TZkImage image;
    image.Data()->LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        image.SetLevel(9);
    } catch (const Exception &) {
        // A model the pipeline cannot derive is refused with a message.
    }
    return 0;
}
