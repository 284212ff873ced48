#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <utility>

enum class XMLEscapeMode { Text, Name };

// The decimal reference of a character up to the blank, "&#0;" to "&#32;".
inline QLatin1StringView XMLControlReference(char16_t c)
{
    static constexpr const char *references[] = {
        "&#0;",  "&#1;",  "&#2;",  "&#3;",  "&#4;",  "&#5;",  "&#6;",  "&#7;",  "&#8;",  "&#9;",  "&#10;",
        "&#11;", "&#12;", "&#13;", "&#14;", "&#15;", "&#16;", "&#17;", "&#18;", "&#19;", "&#20;", "&#21;",
        "&#22;", "&#23;", "&#24;", "&#25;", "&#26;", "&#27;", "&#28;", "&#29;", "&#30;", "&#31;", "&#32;"};
    return QLatin1StringView(references[c]);
}

// The reference that stands for c in the text form, or an empty view when c
// is written as it is: & < > " ' line feed and carriage return, every other
// control character of a text, and "/" in names. The reader takes raw blanks
// and line breaks off a text's ends, so characters up to the blank travel
// as references, which it decodes.
inline QLatin1StringView XMLEntity(char16_t c, XMLEscapeMode mode)
{
    switch (c) {
    case u'&': return QLatin1StringView("&amp;");
    case u'<': return QLatin1StringView("&lt;");
    case u'>': return QLatin1StringView("&gt;");
    case u'"': return QLatin1StringView("&quot;");
    case u'\'': return QLatin1StringView("&apos;");
    case u'\n':
    case u'\r': return XMLControlReference(c);
    case u'/': return mode == XMLEscapeMode::Name ? QLatin1StringView("&#47;") : QLatin1StringView();
    default: return c < u' ' && mode == XMLEscapeMode::Text ? XMLControlReference(c) : QLatin1StringView();
    }
}

// Whether XMLEntity has a reference for c, by a table of the ASCII range.
inline bool XMLNeedsEscape(char16_t c, XMLEscapeMode mode)
{
    static constexpr auto table = [] {
        std::array<quint8, 128> marks{};
        for (std::size_t c = 0; c < ' '; ++c)
            marks[c] = 1;
        for (const char c : {'&', '<', '>', '"', '\'', '\n', '\r'})
            marks[std::size_t(c)] = 3;
        marks['/'] = 2;
        return marks;
    }();
    return c < 128 && (table[c] & (mode == XMLEscapeMode::Name ? 2 : 1));
}

// A text's blanks at its start and its end are written as references too;
// SplitXMLEdgeBlanks takes them off text and says which ends had one.
struct XMLEdgeBlanks {
    bool first = false;
    bool last = false;
};
inline XMLEdgeBlanks SplitXMLEdgeBlanks(QStringView &text, XMLEscapeMode mode)
{
    XMLEdgeBlanks edges;
    if (mode != XMLEscapeMode::Text)
        return edges;
    if (text.startsWith(u' ')) {
        edges.first = true;
        text = text.mid(1);
    }
    if (text.endsWith(u' ')) {
        edges.last = true;
        text.chop(1);
    }
    return edges;
}

// Appends the escaped text to out, for writers that build one large text.
void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Escapes what XMLEntity names, and in texts the blanks at both ends.
QString XMLEscape(const QString &text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Decodes exactly the references XMLEscape writes, each once.
QString XMLUnescape(QStringView text);
// The same in place; returns the new length.
qsizetype XMLUnescapeInPlace(char16_t *text, qsizetype length);
// The character of the reference at the start of UTF-8 text, with the
// reference's length in bytes; the length is 0 when none stands there.
std::pair<char16_t, qsizetype> XMLReferenceAt(QByteArrayView text);
