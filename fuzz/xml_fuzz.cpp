// Feeds arbitrary bytes to the tolerant XML reader and to the compressed-block
// loader: neither may crash, hang or leak, a loaded tree must write and read
// back, and loading the same bytes again into the same document, which reuses
// the memory of its tree, must give the same tree.

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    const QByteArray saved = doc.SaveToBytes();
    TECXMLParser copy;
    copy.LoadFromBytes(saved);
    copy.Root()->GetAsString();
    doc.LoadFromBytes(bytes);
    if (doc.SaveToBytes() != saved)
        std::abort();
    // A load into an element below the root, which hands what follows its
    // end tag to the parent.
    if (copy.Root()->Count() > 0) {
        copy.Root()->SubItems(0)->SetAsString(QString::fromUtf8(bytes));
        copy.Root()->GetAsString();
    }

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
