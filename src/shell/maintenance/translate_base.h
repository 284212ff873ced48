#pragma once

#include <QString>

class CommandLine;

struct TranslateBaseOptions {
    // Passes each translation through the ANSI code page and back.
    bool Ansi = false;
    QString Language;
    // The catalogue database file.
    QString Base;
    // The second dictionary is loaded from UDict and saved to SDict (each
    // skipped when empty).
    QString UDict;
    QString SDict;
};

// Translates the braced keys of the catalogue's text columns into the
// language in place. A row that cannot be written is reported and skipped;
// any other error ends the run. Afterwards the second dictionary holds only
// the keys that the run did not find, sorted by name.
void TranslateBase(const TranslateBaseOptions &Options);

// The mode "TranslateBase": "Ansi", "Lang", "Base", "u_dict", "s_dict".
void RunTranslateBase(const CommandLine &Arguments);
