#include "foundation/xml/ecxml_tokenizer.h"

#include "platform/ansi_code_page.h"

#include <algorithm>

namespace {

const QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// Where the text of UTF-8 input starts: after its byte order mark and, as
// UTF-8 decoding drops a leading mark, after a second one right behind it.
qsizetype Utf8Start(const QByteArray &input)
{
    return QByteArrayView(input).sliced(3).startsWith(ByteOrderMark) ? 6 : 3;
}

// Input without a mark whose declaration names UTF-8 and whose bytes are
// UTF-8 indeed; a Windows-1251 text under such a declaration stays one.
bool DeclaredUtf8(const QByteArray &input)
{
    const QByteArrayView text = QByteArrayView(input).trimmed();
    const qsizetype end = text.indexOf("?>");
    if (!text.startsWith("<?xml") || end < 0)
        return false;
    const QByteArray start = text.first(end).toByteArray().toLower();
    const qsizetype name = start.indexOf("encoding");
    if (name < 0)
        return false;
    QByteArray value = start.mid(name + 8).trimmed();
    if (!value.startsWith('='))
        return false;
    value = value.mid(1).trimmed();
    if (!(value.startsWith("\"utf-8") || value.startsWith("'utf-8")))
        return false;
    // only valid UTF-8 comes back byte for byte
    return QString::fromUtf8(input).toUtf8() == input;
}

bool Utf8Input(const QByteArray &input)
{
    return input.startsWith(ByteOrderMark) || DeclaredUtf8(input);
}

} // namespace

TXMLTokenizer::TXMLTokenizer(const QByteArray &input)
    : TXMLTokenizer(Utf8Input(input) ? input : AnsiToText(input).toUtf8(),
                    input.startsWith(ByteOrderMark) ? Utf8Start(input) : 0)
{
}

TXMLTokenizer::TXMLTokenizer(const QString &decoded)
    : TXMLTokenizer(decoded.toUtf8(), 0)
{
}

TXMLTokenizer::TXMLTokenizer(QByteArray utf8, qsizetype start)
    : FData(std::move(utf8))
    , FCurPos(start)
    , FDataLength(FData.size())
    , FLinesCountedTo(start)
{
    Next();
}

int TXMLTokenizer::SourceLine() const
{
    const char *data = FData.constData();
    const char *end = data + FDataLength;
    const char *current = data + FLastPos;
    for (const char *p = data + FLinesCountedTo; p < current;) {
        const char *token = XMLScan::SkipBlanks(p, end);
        FLineFeeds += int(std::count(p, token, '\n'));
        if (token >= current)
            break;
        p = XMLScan::TokenEnd(token, end);
    }
    FLinesCountedTo = FLastPos;
    return 1 + FLineFeeds;
}
