/*
 * Decides whether a text is an XML name by walking its UTF-16 units, joining surrogate pairs into
 * code points and testing the first against the name-start ranges, the others against a wider set.
 */
#include "foundation/xml/xml_name.h"

#include <QChar>

namespace {

bool IsNameStartCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':'
           || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
           || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
           || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." are accepted only here, so "a1" is a name and "1a" is not.
bool IsNameCharacter(char32_t c)
{
    return IsNameStartCharacter(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool XMLIsName(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool start = i == 0;
        char32_t c = text[i].unicode();
        // A pair is one character, so i skips its second unit; a lone surrogate fails the text.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        if (!(start ? IsNameStartCharacter(c) : IsNameCharacter(c)))
            return false;
    }
    // An empty text passes the loop untested.
    return !text.isEmpty();
}
