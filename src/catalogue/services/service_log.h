#pragma once

#include <QString>

#include <functional>

// Where a catalogue service writes its progress, one line a message: the
// catalogue editor's log, or nothing when a hook is unset.
struct ServiceLog {
    std::function<void()> Clear;
    std::function<void(const QString &Line)> Add;

    void Reset() const
    {
        if (Clear)
            Clear();
    }
    void Write(const QString &Line) const
    {
        if (Add)
            Add(Line);
    }
    // The translated key with its "%s" filled by the names in double quotes.
    void WriteNamed(const QString &Key, const QStringList &Names) const;
    // An empty line and "Операция выполнена.".
    void Done() const;
};

// The final line of every service command.
QString OperationDoneText();
