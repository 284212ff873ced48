#pragma once

#include <QString>
#include <QStringList>

// The program's parameters. A parameter is a switch when it begins with "-"
// or "/"; the rest is compared with the switch's name without regard to case.
// A plain switch matches only the whole rest. A value switch matches a rest
// that begins with its name: its raw value is what follows the name, without
// a ":" that comes before "=", or, for a parameter that is the name alone,
// the next parameter unless that one is a switch. Readers drop the raw
// value's first character, the separator, so a value is written
// "/Name=value" or "/Name:value".
class CommandLine {
public:
    // The parameters without the program's own name.
    explicit CommandLine(QStringList Arguments = {});

    const QStringList &Arguments() const { return FArguments; }

    bool FindSwitch(const QString &Name) const;
    // True when the value switch is given; Raw gets its raw value.
    bool FindRawValue(const QString &Name, QString &Raw) const;
    // The value as every reader takes it: the raw value without its first
    // character; empty when the switch is missing.
    bool FindValue(const QString &Name, QString &Value) const;

    // The first plain parameter whose upper-case form contains Part.
    QString FindFileParameter(const QString &Part) const;

private:
    QStringList FArguments;
};

// The command line of this run, set by start-up.
CommandLine &ProgramCommandLine();
