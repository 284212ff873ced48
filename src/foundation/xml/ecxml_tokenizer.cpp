#include "foundation/xml/ecxml_tokenizer.h"

#include "platform/ansi_code_page.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// Where the text of UTF-8 input starts: after its byte order mark and, as
// UTF-8 decoding drops a leading mark, after a second one right behind it.
qsizetype Utf8Start(const QByteArray &input)
{
    return QByteArrayView(input).sliced(3).startsWith(ByteOrderMark) ? 6 : 3;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// First byte at or after p that is not a blank, carriage return or line feed.
const char *SkipBlanks(const char *p, const char *end)
{
    // Most tokens follow the last one directly.
    if (p == end || !IsBlank(*p))
        return p;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (const unsigned other = ~unsigned(_mm_movemask_epi8(blanks)) & 0xFFFF)
            return p + std::countr_zero(other);
    }
#endif
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// First c at or after p, or end.
const char *Find(const char *p, const char *end, char c)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))))
            return p + std::countr_zero(found);
    }
#endif
    while (p < end && *p != c)
        ++p;
    return p;
}

// Where the token at token ends: a tag after its first ">", a text before
// the next "<".
const char *TokenEnd(const char *token, const char *end)
{
    if (*token != '<')
        return Find(token + 1, end, '<');
    const char *stop = Find(token + 1, end, '>');
    return stop < end ? stop + 1 : end;
}

} // namespace

TXMLTokenizer::TXMLTokenizer(const QByteArray &input)
    : TXMLTokenizer(input.startsWith(ByteOrderMark) ? input : AnsiToText(input).toUtf8(),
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

bool TXMLTokenizer::TokenHasLineBreaks() const
{
    const QByteArrayView bytes = TokenBytes();
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
}

bool TXMLTokenizer::TokenHasReferences() const
{
    return TokenBytes().contains('&');
}

void TXMLTokenizer::Next()
{
    const char *data = FData.constData();
    const char *end = data + FDataLength;
    const char *token = SkipBlanks(data + FCurPos, end);
    FLastPos = token - data;
    if (token == end) {
        FCurPos = FDataLength;
        FToken = EndOfInput;
        return;
    }

    FCurPos = TokenEnd(token, end) - data;
    if (*token != '<') {
        FToken = Text;
        return;
    }
    const qsizetype length = FCurPos - FLastPos;
    if (length >= 2 && token[1] == '?')
        FToken = Declaration;
    else if (length >= 4 && token[1] == '!' && token[2] == '-' && token[3] == '-')
        FToken = Comment;
    else if (length >= 2 && token[length - 1] == '>' && token[length - 2] == '/')
        FToken = EmptyTag;
    else if (length >= 2 && token[1] == '/')
        FToken = EndTag;
    else
        FToken = StartTag;
}

int TXMLTokenizer::SourceLine() const
{
    const char *data = FData.constData();
    const char *end = data + FDataLength;
    const char *current = data + FLastPos;
    for (const char *p = data + FLinesCountedTo; p < current;) {
        const char *token = SkipBlanks(p, end);
        FLineFeeds += int(std::count(p, token, '\n'));
        if (token >= current)
            break;
        p = TokenEnd(token, end);
    }
    FLinesCountedTo = FLastPos;
    return 1 + FLineFeeds;
}
