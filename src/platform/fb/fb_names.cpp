/*
 * Decides which names may enter SQL text: IsSqlName tests character by character, and CheckSqlName
 * turns its refusal into an exception.
 */
#include "platform/fb/fb_names.h"

#include "platform/errors.h"

bool IsSqlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // ASCII only: Unicode case mapping turns some letters (U+017F) into A-Z.
        char16_t c = name.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        const bool letter = (c >= u'A' && c <= u'Z') || c == u'_';
        const bool tail = (c >= u'0' && c <= u'9') || c == u'$';
        // Digits and $ may follow but not lead: "T1$" passes, "1T" fails at i == 0.
        if (!letter && (i == 0 || !tail))
            return false;
    }
    return true;
}

QString CheckSqlName(const QString &name)
{
    if (!IsSqlName(name))
        throw EDatabaseError(QStringLiteral("{Недопустимое имя объекта базы данных: %s}"), {name});
    return name.toUpper();
}
