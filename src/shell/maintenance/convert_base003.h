#pragma once

#include <QString>

#include <functional>

class CommandLine;

// The catalogue editor's conversions that end the conversion of an old
// catalogue, in the order they run. The catalogue editor fills them; until
// it does, ConvertBase003 refuses before it touches the database.
struct CatalogueConversions {
    std::function<void()> ConvertCatalogue30To31;
    std::function<void()> ExcludeDuplicateObjects;
    std::function<void()> CreateSubstitutionRules;
    std::function<void()> LinkRecordsToObjects;
    std::function<void()> RewriteMainProfiles;

    bool Filled() const
    {
        return ConvertCatalogue30To31 && ExcludeDuplicateObjects && CreateSubstitutionRules && LinkRecordsToObjects &&
               RewriteMainProfiles;
    }
};
CatalogueConversions &CatalogueConversionHooks();

// Converts an old-format catalogue where it lies: its parameter tables into
// the parameter texts of goods and links, pane-type numbering, removed
// goods, then the current schema, fresh configuration, a new update marker
// and the catalogue editor's conversions. Base is the catalogue file
// ("BRGLOBAL.FDB"), the other databases of its folder are opened beside it.
// Returns the process's exit code: 0, or 1 after writing the error as a
// line to standard output.
int ConvertBase003(const QString &Base);

// The mode "ConvertBase003": "Base".
int RunConvertBase003(const CommandLine &Arguments);
