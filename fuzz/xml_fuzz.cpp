// Feeds arbitrary bytes to the tolerant XML reader and to the compressed-block
// loader: neither may crash, hang or leak, and a loaded tree must write and
// read back.

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    TECXMLParser copy;
    copy.LoadFromBytes(doc.SaveToBytes());
    copy.Root()->GetAsString();

    for (const int key : {0, 9431}) {
        try {
            TECXMLParser compressed;
            compressed.LoadFromBytesCompressed(bytes, 4513, 1741, key);
            compressed.Root()->Count();
        } catch (const Exception &) {
            // A damaged scrambled block is refused; that is the expected outcome.
        }
    }
    return 0;
}
