#include "foundation/xml/xml_escape.h"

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

QString XMLEscape(const QString &text, XMLEscapeMode mode)
{
    qsizetype first = 0;
    while (first < text.size() && !NeedsEscape(text.at(first), mode))
        ++first;
    if (first == text.size())
        return text;

    QString result;
    result.reserve(text.size() + 16);
    result.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!NeedsEscape(c, mode)) {
            result.append(c);
            continue;
        }
        switch (c.unicode()) {
        case u'&': result.append(QLatin1StringView("&amp;")); break;
        case u'<': result.append(QLatin1StringView("&lt;")); break;
        case u'>': result.append(QLatin1StringView("&gt;")); break;
        case u'"': result.append(QLatin1StringView("&quot;")); break;
        case u'\'': result.append(QLatin1StringView("&apos;")); break;
        case u'\n': result.append(QLatin1StringView("&#10;")); break;
        case u'\r': result.append(QLatin1StringView("&#13;")); break;
        default: result.append(QLatin1StringView("&#47;")); break;
        }
    }
    return result;
}

QString XMLUnescape(QStringView text)
{
    qsizetype amp = text.indexOf(u'&');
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
        amp = text.indexOf(u'&', std::max(done, amp + 1));
    }
    result.append(text.mid(done));
    return result;
}
