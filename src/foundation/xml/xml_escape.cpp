#include "foundation/xml/xml_escape.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The character of the reference at text, with the reference's length, or 0
// when none of the eight stands there; size is what remains of the text.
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
    switch (size > 1 ? char16_t(text[1]) : 0) {
    case u'l': return {is("&lt;") ? u'<' : 0, 4};
    case u'g': return {is("&gt;") ? u'>' : 0, 4};
    case u'q': return {is("&quot;") ? u'"' : 0, 6};
    case u'a':
        if (is("&amp;"))
            return {u'&', 5};
        return {is("&apos;") ? u'\'' : 0, 6};
    case u'#':
        if (is("&#10;"))
            return {u'\n', 5};
        if (is("&#13;"))
            return {u'\r', 5};
        return {is("&#47;") ? u'/' : 0, 5};
    default: return {0, 0};
    }
}

} // namespace

void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode)
{
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!XMLNeedsEscape(text[i].unicode(), mode))
            continue;
        out.append(text.mid(done, i - done));
        out.append(XMLEntity(text[i].unicode(), mode));
        done = i + 1;
    }
    out.append(text.mid(done));
}

QString XMLEscape(const QString &text, XMLEscapeMode mode)
{
    if (std::none_of(text.cbegin(), text.cend(), [mode](QChar c) { return XMLNeedsEscape(c.unicode(), mode); }))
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
        if (character) {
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
