#pragma once

#include <QString>

class CommandLine;
class TECXMLParser;

// Fills the translations into Language of every key of the dictionary (one
// child per Russian key, one grandchild per language) that has none yet,
// asking the translation service at Service one key at a time. A request
// that fails leaves that key's translation empty and goes on.
void TranslateDictionary(TECXMLParser &Dictionary, const QString &Language, const QString &Service);

// The mode "TranslateDict": "Lang", "U_Dict" (loaded into the second
// dictionary), "S_Dict" (where it is saved); nothing without "Lang". Without
// a configured translation service it raises before reading anything.
void RunTranslateDict(const CommandLine &Arguments);
