// Feeds arbitrary bytes to the order server worker's readers of answers: the
// answer read as XML with the payload of its data_in item decoded into a
// document, and the answer read as it comes, the payload of its data item
// inflated through a file as a downloaded catalogue is. Each is refused only
// with the system's exceptions.

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "server/order_server_protocol.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TECXMLParser answer;
        ParseAnswer(answer, bytes);
        TECXMLParser document;
        DecodeDocumentPayload(answer.Root()->NamedItem(QStringLiteral("data_in"))->Text(), document);
    } catch (const Exception &) {
    }
    try {
        QBuffer answer;
        answer.setData(bytes);
        answer.open(QIODevice::ReadOnly);
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        InflatePayload(answer, "data", target, qint64(1) << 20, QDir::tempPath() + QLatin1Char('/'));
    } catch (const Exception &) {
    }
    return 0;
}
