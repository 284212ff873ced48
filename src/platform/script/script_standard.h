#pragma once

#include <QIODevice>
#include <QStringList>

class ScriptEngine;

// The object behind TStrings and TStringList; modules that add members to
// those classes work on it.
struct ScriptStringList {
    enum class Duplicates { Ignore, Accept, Error };

    QStringList lines;
    bool sorted = false;
    Duplicates duplicates = Duplicates::Ignore;
    QChar delimiter = QLatin1Char(',');

    // Adds in sorted place when sorted; the index, or that of the line already there.
    int Add(const QString &line);
    void Sort();
    int IndexOf(const QString &line) const; // without regard to case
    int IndexOfName(const QString &name) const;
    QString Text() const;                   // each line ended by CR LF
    void SetText(const QString &text);
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString Value(const QString &name) const;
    void SetValue(const QString &name, const QString &value);
};

// TStream, TMemoryStream and TFileStream are QIODevices: a QBuffer and a QFile.

// Registers TObject's family, string lists, streams and the prompts
// (ShowMessage, MessageDlg, InputQuery) into the engine.
void ScriptRegisterStandard(ScriptEngine &engine);
