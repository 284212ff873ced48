#pragma once

#include <QString>

// Calls use with the upper case of name as QString::toUpper gives it. Names
// looked up often (of fields, of elements) are short ASCII as a rule: those
// are upper-cased on the stack, without the allocation and the Unicode tables
// of toUpper, which upper-cases ASCII the same way. The string use gets lives
// only during the call.
template <class Use>
decltype(auto) WithUpperCase(const QString &name, Use &&use)
{
    constexpr qsizetype ShortName = 64;
    if (name.size() <= ShortName) {
        char16_t upper[ShortName];
        const char16_t *source = QStringView(name).utf16();
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < name.size(); ++i) {
            const char16_t c = source[i];
            ascii = c < 0x80;
            upper[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
        }
        if (ascii)
            return use(QString::fromRawData(reinterpret_cast<const QChar *>(upper), name.size()));
    }
    return use(name.toUpper());
}
