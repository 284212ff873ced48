#include "foundation/xml/xml_escape.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The character of the reference at text, with the reference's length, or
// a length of 0 when none of those XMLEscape writes stands there; size is
// what remains of the text.
template <class Char>
std::pair<char16_t, qsizetype> Reference(const Char *text, qsizetype size)
{
    const auto is = [text, size]<std::size_t N>(const char(&entity)[N]) {
        if (size < qsizetype(N - 1))
            return false;
        // Bytes compare as a few words.
        if constexpr (sizeof(Char) == 1)
            return std::memcmp(entity, text, N - 1) == 0;
        return std::equal(entity, entity + N - 1, text, [](char a, Char b) { return char16_t(a) == char16_t(b); });
    };
    const auto found = [](bool matches, char16_t character, qsizetype length) {
        return matches ? std::pair<char16_t, qsizetype>(character, length) : std::pair<char16_t, qsizetype>(0, 0);
    };
    switch (size > 1 ? char16_t(text[1]) : 0) {
    case u'l': return found(is("&lt;"), u'<', 4);
    case u'g': return found(is("&gt;"), u'>', 4);
    case u'q': return found(is("&quot;"), u'"', 6);
    case u'a':
        if (is("&amp;"))
            return {u'&', 5};
        return found(is("&apos;"), u'\'', 6);
    case u'#': {
        // "&#47;" and the references of the characters up to the blank,
        // spelt as they are written: one or two digits, no leading zero
        const auto digit = [text, size](qsizetype at) {
            return at < size && char16_t(text[at]) >= u'0' && char16_t(text[at]) <= u'9' ? int(text[at] - '0') : -1;
        };
        const int first = digit(2), second = first > 0 ? digit(3) : -1;
        const int value = second < 0 ? first : first * 10 + second;
        const qsizetype semicolon = second < 0 ? 3 : 4;
        const bool written = first >= 0 && (value <= 32 || value == 47);
        return found(written && semicolon < size && char16_t(text[semicolon]) == u';', char16_t(value),
                     semicolon + 1);
    }
    default: return {0, 0};
    }
}

} // namespace

void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode)
{
    const XMLEdgeBlanks edges = SplitXMLEdgeBlanks(text, mode);
    if (edges.first)
        out.append(XMLControlReference(u' '));
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!XMLNeedsEscape(text[i].unicode(), mode))
            continue;
        out.append(text.mid(done, i - done));
        out.append(XMLEntity(text[i].unicode(), mode));
        done = i + 1;
    }
    out.append(text.mid(done));
    if (edges.last)
        out.append(XMLControlReference(u' '));
}

QString XMLEscape(const QString &text, XMLEscapeMode mode)
{
    QStringView inner = text;
    const XMLEdgeBlanks edges = SplitXMLEdgeBlanks(inner, mode);
    if (!edges.first && !edges.last
        && std::none_of(text.cbegin(), text.cend(), [mode](QChar c) { return XMLNeedsEscape(c.unicode(), mode); }))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    AppendXMLEscaped(result, text, mode);
    return result;
}

qsizetype XMLUnescapeInPlace(char16_t *text, qsizetype length)
{
    char16_t *const end = text + length;
    char16_t *in = std::find(text, end, u'&');
    char16_t *out = in;
    while (in < end) {
        // in is at an ampersand: its reference, then the run up to the next.
        const auto [character, size] = Reference(in, end - in);
        if (size > 0) {
            *out++ = character;
            in += size;
        } else {
            *out++ = *in++;
        }
        char16_t *next = std::find(in, end, u'&');
        out = std::copy(in, next, out);
        in = next;
    }
    return out - text;
}

QString XMLUnescape(QStringView text)
{
    QString result = text.toString();
    if (text.contains(u'&'))
        result.truncate(XMLUnescapeInPlace(reinterpret_cast<char16_t *>(result.data()), result.size()));
    return result;
}

std::pair<char16_t, qsizetype> XMLReferenceAt(QByteArrayView text)
{
    return Reference(text.data(), text.size());
}
