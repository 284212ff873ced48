#pragma once

#include <QString>

// Qt's own texts (file dialogs, standard buttons, context menus) in the
// program's language Code ("ru", "ua", "de", ...), from the translations
// installed with Qt; the default locale follows the language too, so that
// calendars name months and days and file types read in it. A language Qt has no file for, English among them,
// leaves Qt's texts in English; nothing fails when the files are missing.
// Returns whether a translation is now in force.
bool LoadQtTranslations(const QString &Code);
