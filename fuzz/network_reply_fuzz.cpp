// Feeds arbitrary bytes to the readers of network answers. The first byte
// chooses the reader and the HTTP status the answer came with; for the
// script HTTP reply a content type runs up to the first line feed and the
// body follows. The script reply's text decodes by any character set it
// names; the SMS gateway's SOAP answers to Auth and SendSMS, the service
// answer element and the dealer clients list are refused only with the
// system's exceptions.

#include "catalogue/clients_list.h"
#include "data/network/http_exchange.h"
#include "platform/errors.h"
#include "reports/network/script_http_client.h"
#include "reports/network/sms_gateway.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace {

constexpr int Statuses[] = {200, 302, 404, 500};

void ReadScriptReply(const QByteArray &Bytes, int Status)
{
    const qsizetype end = Bytes.indexOf('\n');
    ScriptHttpReply reply;
    reply.Status = Status;
    reply.ContentType = end < 0 ? QByteArray() : Bytes.left(end);
    reply.Body = end < 0 ? Bytes : Bytes.mid(end + 1);
    reply.Text();
}

void ReadGatewayAnswers(const QByteArray &Bytes, int Status)
{
    ScriptHttpReply reply;
    reply.Status = Status;
    reply.Body = Bytes;
    for (const auto &[operation, item] : {std::pair{"Auth", ""}, std::pair{"SendSMS", "ResultArray"}}) {
        try {
            SmsGatewayValues(reply, QLatin1String(operation), QLatin1String(item));
        } catch (const Exception &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int status = Statuses[(data[0] >> 2) % std::size(Statuses)];
    try {
        switch (data[0] & 3) {
        case 0: ReadScriptReply(bytes, status); break;
        case 1: ReadGatewayAnswers(bytes, status); break;
        case 2: ReplyElement(bytes, QStringLiteral("Result")); break;
        default: ParseClientsList(bytes); break;
        }
    } catch (const Exception &) {
    }
    return 0;
}
