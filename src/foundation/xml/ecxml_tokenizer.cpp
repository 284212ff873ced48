#include "foundation/xml/ecxml_tokenizer.h"

#include "platform/ansi_code_page.h"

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

#if defined(__SSE2__)
unsigned Matches(__m128i bytes, char c)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// Set bits of a mask that has few, without relying on a popcount instruction.
int CountBits(unsigned mask)
{
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}
#endif

// First position at or after pos that is not a blank, carriage return or
// line feed; counts the line feeds passed.
qsizetype SkipBlanks(const char *data, qsizetype pos, qsizetype length, int &lines)
{
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    // Most tokens follow the last one directly.
    if (pos < length && !blank(data[pos]))
        return pos;
#if defined(__SSE2__)
    for (; pos + 16 <= length; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        const unsigned feeds = Matches(bytes, '\n');
        const unsigned other = ~(Matches(bytes, ' ') | Matches(bytes, '\r') | feeds) & 0xFFFF;
        if (other) {
            const int at = std::countr_zero(other);
            lines += CountBits(feeds & ((1u << at) - 1));
            return pos + at;
        }
        lines += CountBits(feeds);
    }
#endif
    for (; pos < length && blank(data[pos]); ++pos)
        lines += data[pos] == '\n';
    return pos;
}

// Position of the first stop character at or after pos, or length; tells
// whether a carriage return or line feed and whether an ampersand come
// before it.
qsizetype FindStop(const char *data, qsizetype pos, qsizetype length, char stop, bool &lineBreaks, bool &ampersands)
{
#if defined(__SSE2__)
    const __m128i stops = _mm_set1_epi8(stop);
    const __m128i returns = _mm_set1_epi8('\r');
    const __m128i feeds = _mm_set1_epi8('\n');
    const __m128i amps = _mm_set1_epi8('&');
    for (; pos + 16 <= length; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, feeds));
        const __m128i found = _mm_cmpeq_epi8(bytes, stops);
        const __m128i ampersand = _mm_cmpeq_epi8(bytes, amps);
        const unsigned stopMask = unsigned(_mm_movemask_epi8(found));
        const unsigned otherMask = unsigned(_mm_movemask_epi8(_mm_or_si128(breaks, ampersand)));
        if (!(stopMask | otherMask))
            continue;
        // The bytes before the first stop, all sixteen when there is none.
        const unsigned before = ((stopMask & (0u - stopMask)) - 1) & 0xFFFF;
        if (otherMask & before) {
            lineBreaks = lineBreaks || (unsigned(_mm_movemask_epi8(breaks)) & before);
            ampersands = ampersands || (unsigned(_mm_movemask_epi8(ampersand)) & before);
        }
        if (stopMask)
            return pos + std::countr_zero(stopMask);
    }
#endif
    for (; pos < length; ++pos) {
        const char c = data[pos];
        if (c == stop)
            break;
        lineBreaks = lineBreaks || c == '\r' || c == '\n';
        ampersands = ampersands || c == '&';
    }
    return pos;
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
{
    Next();
}

void TXMLTokenizer::Next()
{
    const char *data = FData.constData();
    FCurPos = SkipBlanks(data, FCurPos, FDataLength, FSourceLine);
    FLastPos = FCurPos;
    FHasLineBreaks = false;
    FHasReferences = false;
    if (FCurPos >= FDataLength) {
        FToken = EndOfInput;
        return;
    }

    // A tag runs to its first ">", a text to the next "<".
    const bool tag = data[FCurPos] == '<';
    const qsizetype pos = FindStop(data, FCurPos + (tag ? 1 : 0), FDataLength, tag ? '>' : '<', FHasLineBreaks,
                                   FHasReferences);
    if (!tag) {
        FCurPos = pos;
        FToken = Text;
        return;
    }
    FCurPos = pos < FDataLength ? pos + 1 : FDataLength;

    const char *token = data + FLastPos;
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
