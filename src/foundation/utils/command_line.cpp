/*
 * Answers questions about a stored argument list by scanning it from the front, so the first match
 * wins. FindValue builds on FindRawValue, and both it and FindSwitch tell switches from plain
 * parameters through IsSwitch. The program-wide list is one object handed out by reference, so
 * start-up can assign to it.
 */
#include "foundation/utils/command_line.h"

namespace {

bool IsSwitch(const QString &parameter)
{
    return parameter.startsWith(QLatin1Char('-')) || parameter.startsWith(QLatin1Char('/'));
}

} // namespace

CommandLine::CommandLine(QStringList Arguments)
    : FArguments(std::move(Arguments))
{
}

bool CommandLine::FindSwitch(const QString &Name) const
{
    for (const QString &parameter : FArguments) {
        if (IsSwitch(parameter) && parameter.mid(1).compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CommandLine::FindRawValue(const QString &Name, QString &Raw) const
{
    for (qsizetype i = 0; i < FArguments.size(); ++i) {
        const QString &parameter = FArguments[i];
        if (!IsSwitch(parameter) || !parameter.mid(1).startsWith(Name, Qt::CaseInsensitive))
            continue;
        // The 1 skips the switch character: "/Out:=x" asked for as "Out" leaves ":=x", which is
        // then cut to "=x".
        Raw = parameter.mid(1 + Name.size());
        // ":" is a separator like "=", which the reader drops, except
        // before one of its own (":=").
        if (Raw.startsWith(QLatin1String(":=")))
            Raw.remove(0, 1);
        else if (Raw.isEmpty() && i + 1 < FArguments.size() && !IsSwitch(FArguments[i + 1]))
            Raw = FArguments[i + 1];
        return true;
    }
    return false;
}

bool CommandLine::FindValue(const QString &Name, QString &Value) const
{
    QString raw;
    if (!FindRawValue(Name, raw)) {
        Value.clear();
        return false;
    }
    // An empty raw value stays empty here, so a bare switch at the end of the list gives true with
    // an empty Value.
    Value = raw.mid(1);
    return true;
}

QString CommandLine::FindFileParameter(const QString &Part) const
{
    for (const QString &parameter : FArguments) {
        // Only the parameter is upper-cased, so Part must arrive in upper case: ".TXT" finds
        // "a.txt", while ".txt" matches nothing.
        if (parameter.toUpper().contains(Part))
            return parameter;
    }
    return QString();
}

CommandLine &ProgramCommandLine()
{
    static CommandLine commandLine;
    return commandLine;
}
