#pragma once

#include <QString>

// The program's code ("RU", "UA", "EN", "DE", "IT", "PL") of the system's
// language, which a user without a stored choice starts in; Russian when the
// program has no dictionary for it.
QString SystemLanguageCode();

// Puts the program's texts and Qt's own texts into the language of Code.
void UseLanguage(const QString &Code);
