#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <utility>

enum class XMLEscapeMode { Text, Name };

// The reference that stands for c in the text form, or an empty view when c
// is written as it is: & < > " ' line feed and carriage return, and "/" in
// names.
inline QLatin1StringView XMLEntity(char16_t c, XMLEscapeMode mode)
{
    switch (c) {
    case u'&': return QLatin1StringView("&amp;");
    case u'<': return QLatin1StringView("&lt;");
    case u'>': return QLatin1StringView("&gt;");
    case u'"': return QLatin1StringView("&quot;");
    case u'\'': return QLatin1StringView("&apos;");
    case u'\n': return QLatin1StringView("&#10;");
    case u'\r': return QLatin1StringView("&#13;");
    case u'/': return mode == XMLEscapeMode::Name ? QLatin1StringView("&#47;") : QLatin1StringView();
    default: return QLatin1StringView();
    }
}

// Whether XMLEntity has a reference for c, by a table of the ASCII range.
inline bool XMLNeedsEscape(char16_t c, XMLEscapeMode mode)
{
    static constexpr auto table = [] {
        std::array<quint8, 128> marks{};
        for (const char c : {'&', '<', '>', '"', '\'', '\n', '\r'})
            marks[std::size_t(c)] = 3;
        marks['/'] = 2;
        return marks;
    }();
    return c < 128 && (table[c] & (mode == XMLEscapeMode::Name ? 2 : 1));
}

// Appends the escaped text to out, for writers that build one large text.
void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Escapes what XMLEntity names.
QString XMLEscape(const QString &text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Decodes exactly the eight references XMLEscape writes, each once.
QString XMLUnescape(QStringView text);
// The same in place; returns the new length.
qsizetype XMLUnescapeInPlace(char16_t *text, qsizetype length);
// The character of the reference at the start of UTF-8 text, with the
// reference's length in bytes, or 0 when none of the eight stands there.
std::pair<char16_t, qsizetype> XMLReferenceAt(QByteArrayView text);
