// Feeds arbitrary bytes to the model reader as a model file or MODEL blob,
// plain or compressed: refused only with the system's own exceptions, and a
// document it reads is a model document within the reader's limits.

#include "calc/model_file/model_reader.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The elements of the tree, the root included; without recursion, since
// the tree may be deep.
qint64 ElementCount(const TXMLItem &Root)
{
    qint64 count = 0;
    QList<const TXMLItem *> pending{&Root};
    while (!pending.isEmpty()) {
        const TXMLItem *item = pending.takeLast();
        ++count;
        for (int i = 0; i < item->SubItemCount(); ++i)
            pending.append(item->SubItems(i));
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TECXMLParser document;
    try {
        ReadModelDocument(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), document);
    } catch (const Exception &) {
        return 0;
    }
    TXMLItem *root = document.Root();
    if (root->UpperName() != QStringLiteral("BRELMOXMODELFILE") || ElementCount(*root) > MaxModelDocumentElements)
        std::abort();
    return 0;
}
