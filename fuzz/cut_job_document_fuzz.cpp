// Feeds arbitrary blocks to the reader of cut-job documents (CUTS.B1 and the
// report data's history files). The bytes are what the writer scrambles: the
// target scrambles them with the job keys first, so that the fuzzer works on
// the zlib stream and the text inside it. Refused only with the error that
// the job is not readable; a document read stays within the bounds of XML
// from outside, and written as a job document again it reads back as the
// same text (for trees that write as they were read, see xml_round_trip.h).

#include "xml_round_trip.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "offers/cut_jobs.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString JobName = QStringLiteral("fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray block(reinterpret_cast<const char *>(data), qsizetype(size));
    const CutJobKeys keys;
    ScrambleBuffer(block.data(), block.size(), keys.Start, keys.Mult, keys.Add);

    TECXMLParser document;
    try {
        LoadCutJobDocument(document, block, JobName);
    } catch (const EDatabaseError &error) {
        if (error.Arguments() != QStringList{JobName})
            std::abort();
        return 0;
    }
    if (ElementCount(*document.Root()) > XMLTextBounds{}.MaxElements + 1)
        std::abort();
    const QByteArray text = document.SaveToBytes();
    if (!WrittenAsRead(document.Root()) || !XMLTextWithin(text))
        return 0; // written wider than read: indents grow with the depth

    TECXMLParser again;
    try {
        LoadCutJobDocument(again, document.SaveToBytesCompressed(keys.Start, keys.Mult, keys.Add), JobName);
    } catch (const Exception &) {
        std::abort();
    }
    if (again.SaveToBytes() != text)
        std::abort();
    return 0;
}
