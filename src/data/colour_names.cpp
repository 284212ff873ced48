/*
 * Recognises white under its untranslated name or a translated one, so grouping sees one colour
 * and display follows the user's language; other names pass unchanged.
 */
#include "data/colour_names.h"

#include "foundation/lang/translation.h"

QString WhiteColourName()
{
    return QStringLiteral("Белый");
}

bool IsWhiteColourName(const QString &Name)
{
    return IsKeyInAnyLanguage(Name, WhiteColourName());
}

QString GroupedColourName(const QString &Stored)
{
    return IsWhiteColourName(Stored) ? WhiteColourName() : Stored;
}

QString ShownColourName(const QString &Stored)
{
    return IsWhiteColourName(Stored) ? TranslateText(QStringLiteral("{Белый}")) : Stored;
}
