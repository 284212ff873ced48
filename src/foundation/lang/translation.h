#pragma once

#include <QString>

class TECXMLParser;

// Run-time translation of user texts. Every user-visible text is written as
// Russian source text in curly braces ("{Файл}"); before it is shown, each
// such key is replaced by its translation into the current language, or by
// the key's own text when the language is Russian or no translation exists.
// Placeholders (%s, %d) stay inside the keys and are filled afterwards.
//
// Dictionaries: a root element with one child per key (named by the key
// text), each with one child per language code ("de", "en", ...) whose text
// is the translation. Keys and codes match ignoring case.

// The language code in force, "ru" at start.
QString CurrentLanguage();
void SetCurrentLanguage(const QString &language);

// The main dictionary (from the program's resources) and the second one,
// consulted when the main one has no translation (filled from the database).
// Fill them before other threads translate; lookups lock them.
TECXMLParser &LangDictionary();
TECXMLParser &LangDictionary2();

// Replaces the main dictionary by the resource dictionary of that name ("LNG",
// "LNG_AAN"); a missing or unreadable resource leaves it as it was. A variant
// ("LNG_AAN") is laid over the program's dictionary "LNG": a key or language
// it does not translate keeps that one's text.
void LoadLanguageResource(const QString &name);

// The translation of one key given without braces. A key or language that
// the main dictionary has no translation for is added to it, empty, and then
// looked up in the second one, where it is added the same way (in memory only).
QString TranslateKey(const QString &key);

// Whether Text is the key given without braces or its translation into any
// language of either dictionary: a text stored in the language of the
// session that wrote it is known again this way.
bool IsKeyInAnyLanguage(const QString &text, const QString &key);

// The text with every innermost {key} replaced by its translation; braces
// inside a translation are translated in turn.
QString TranslateText(const QString &text);

// Makes exception messages pass through TranslateText when they are shown.
void InstallExceptionTranslator();
