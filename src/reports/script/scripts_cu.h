#pragma once

#include "platform/script/script_value.h"
#include "reports/script/text_file_slots.h"

#include <QStringList>

#include <array>
#include <vector>

class ScriptEngine;

// The library of plain functions that every engine of the system gets:
// numbers, texts, amounts in words, base-36 codes, numbered text files and
// string lists, the registry, shell and GUID helpers, Base64, the office
// functions and the glass-cutting options dialog. One instance for the run
// (Instance()); its handlers take the upper-case function name and the
// arguments in the order of the signature and store `var` results back into
// them. Other windows call OOFunctions and the registry handlers directly.
class TFSD {
public:
    static constexpr int StringListCount = 20;

    static TFSD &Instance();

    ScriptValue UniFunctions(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ZIntToHex(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ZLoadStringFromRegistry(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ZSaveStringToRegistry(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue UTF8ToAnsi(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue IntTo26(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue s26ToInt(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue StrReplace(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetCRC32OfString(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ZAnsiCompareSTR(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ZAnsiUpperCase(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue FilesOperations(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue OperationsWithTextFiles(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue SLOperations(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ShowPaneExpD1(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ShowPaneExpD2(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ShowPaneExpD3(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue SetFontDirectionB(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue OOFunctions(const QString &name, std::vector<ScriptValue> &args);

    // Numbered string list 1..20; another number raises ERangeError.
    QStringList &StringList(int number);
    void ClearStringLists();
    TextFileSlots &Files() { return FFiles; }

private:
    TFSD() = default;

    std::array<QStringList, StringListCount> FLists;
    TextFileSlots FFiles;
};

// Adds the library to the engine: empties the string lists, sets the
// variable "DecimalSeparator" and, unless the engine knows the class "TFSD"
// already, registers the class and the functions.
void AddScriptFunctions(ScriptEngine &Script);

// Base 36 over "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ": n written with at
// least d digits (n <= 0 gives only the padding), and a code read back
// without regard to case, a foreign character counting as -1.
QString IntTo26Z(qint64 n, qint64 d);
qint64 z26toInt(const QString &s);
// Upper-case hexadecimal of i as a 32-bit value, at least j digits.
QString ZIntToHexText(qint64 i, qint64 j);
