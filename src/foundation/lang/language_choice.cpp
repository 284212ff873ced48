/*
 * Maps the system locale's language to a program code, and applies a chosen code to both the
 * program's dictionary and Qt's translator.
 */
#include "foundation/lang/language_choice.h"

#include "foundation/lang/qt_translations.h"
#include "foundation/lang/translation.h"

#include <QLocale>

QString SystemLanguageCode()
{
    switch (QLocale::system().language()) {
    case QLocale::German: return QStringLiteral("DE");
    case QLocale::Ukrainian: return QStringLiteral("UA");
    case QLocale::English: return QStringLiteral("EN");
    case QLocale::Italian: return QStringLiteral("IT");
    case QLocale::Polish: return QStringLiteral("PL");
    default: return QStringLiteral("RU");
    }
}

void UseLanguage(const QString &Code)
{
    // TranslateKey compares with lower-case "ru", so "RU" has to be lowered first.
    SetCurrentLanguage(Code.toLower());
    LoadQtTranslations(Code);
}
