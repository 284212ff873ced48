#include "foundation/xml/xml_escape.h"

#include <algorithm>
#include <array>

namespace {

bool NeedsEscape(QChar c, XMLEscapeMode mode)
{
    switch (c.unicode()) {
    case u'&':
    case u'<':
    case u'>':
    case u'"':
    case u'\'':
    case u'\n':
    case u'\r':
        return true;
    case u'/':
        return mode == XMLEscapeMode::Name;
    default:
        return false;
    }
}

struct Reference {
    QLatin1StringView entity;
    char16_t character;
};

constexpr std::array<Reference, 8> References{{
    {QLatin1StringView("&lt;"), u'<'},
    {QLatin1StringView("&gt;"), u'>'},
    {QLatin1StringView("&quot;"), u'"'},
    {QLatin1StringView("&apos;"), u'\''},
    {QLatin1StringView("&#10;"), u'\n'},
    {QLatin1StringView("&#13;"), u'\r'},
    {QLatin1StringView("&#47;"), u'/'},
    {QLatin1StringView("&amp;"), u'&'},
}};

} // namespace

void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode)
{
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!NeedsEscape(c, mode))
            continue;
        out.append(text.mid(done, i - done));
        done = i + 1;
        switch (c.unicode()) {
        case u'&': out.append(QLatin1StringView("&amp;")); break;
        case u'<': out.append(QLatin1StringView("&lt;")); break;
        case u'>': out.append(QLatin1StringView("&gt;")); break;
        case u'"': out.append(QLatin1StringView("&quot;")); break;
        case u'\'': out.append(QLatin1StringView("&apos;")); break;
        case u'\n': out.append(QLatin1StringView("&#10;")); break;
        case u'\r': out.append(QLatin1StringView("&#13;")); break;
        default: out.append(QLatin1StringView("&#47;")); break;
        }
    }
    out.append(text.mid(done));
}

QString XMLEscape(const QString &text, XMLEscapeMode mode)
{
    if (std::none_of(text.cbegin(), text.cend(), [mode](QChar c) { return NeedsEscape(c, mode); }))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    AppendXMLEscaped(result, text, mode);
    return result;
}

QString XMLUnescape(QStringView text)
{
    qsizetype amp = text.indexOf(QChar(u'&'));
    if (amp < 0)
        return text.toString();

    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    while (amp >= 0) {
        const QStringView rest = text.mid(amp);
        for (const Reference &reference : References) {
            if (rest.startsWith(reference.entity)) {
                result.append(text.mid(done, amp - done));
                result.append(QChar(reference.character));
                done = amp + reference.entity.size();
                break;
            }
        }
        amp = text.indexOf(QChar(u'&'), std::max(done, amp + 1));
    }
    result.append(text.mid(done));
    return result;
}
