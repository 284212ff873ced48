// Feeds arbitrary bytes to the model reader as a model file or MODEL blob,
// plain or compressed: refused only with the system's own exceptions, and a
// document it reads is a model document within the reader's limits.

#include "xml_round_trip.h"

#include "calc/model_file/model_reader.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
