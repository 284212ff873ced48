#pragma once

#include <QString>
#include <QStringView>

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

// Appends the escaped text to out, which takes QStringView runs and
// QLatin1StringView references (a QString, or a writer of another encoding).
template <class Out>
void AppendXMLEscaped(Out &out, QStringView text, XMLEscapeMode mode = XMLEscapeMode::Text)
{
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QLatin1StringView entity = XMLEntity(text[i].unicode(), mode);
        if (entity.isEmpty())
            continue;
        out.append(text.mid(done, i - done));
        out.append(entity);
        done = i + 1;
    }
    out.append(text.mid(done));
}

// Escapes what XMLEntity names.
QString XMLEscape(const QString &text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Decodes exactly the eight references XMLEscape writes, each once.
QString XMLUnescape(QStringView text);
// The same in place; returns the new length.
qsizetype XMLUnescapeInPlace(char16_t *text, qsizetype length);
