// Feeds arbitrary blocks and key triples to the compressed loader. A block it
// refuses raises one of the system's exceptions. The reader may lose parts of
// what it reads, but what it writes it reads back: a second load/save round
// gives the same text as the first, and the same text written compressed and
// scrambled with the same keys loads as the same tree as the plain text. Two
// kinds of tree do not read back as they were: one with attributes (an
// element's name keeps its tag's whole inner text, and writing repeats the
// attributes after it) and one with a name that its tag spells as a
// declaration or a comment ("<", a line break, "?x>" is read as a start tag,
// and the line break comes out of the name).

#include "xml_round_trip.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The key triple (StartKey, MultKey, Key) comes first, then the block.
    constexpr std::size_t KeySize = 12;
    if (size < KeySize)
        return 0;
    const int startKey = qFromLittleEndian<qint32>(data);
    const int multKey = qFromLittleEndian<qint32>(data + 4);
    const int key = qFromLittleEndian<qint32>(data + 8);
    const QByteArray block(reinterpret_cast<const char *>(data + KeySize), qsizetype(size - KeySize));

    TECXMLParser first;
    try {
        first.LoadFromBytesCompressed(block, startKey, multKey, key);
    } catch (const Exception &) {
        return 0; // damaged, or scrambled with other keys
    }
    const QByteArray text = first.SaveToBytes();

    TECXMLParser plain;
    plain.LoadFromBytes(text);
    const QByteArray again = plain.SaveToBytes();
    if (again != text && WrittenAsRead(first.Root()))
        std::abort();

    TECXMLParser packed;
    packed.LoadFromBytesCompressed(first.SaveToBytesCompressed(startKey, multKey, key), startKey, multKey, key);
    if (packed.SaveToBytes() != again)
        std::abort();
    return 0;
}
