#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The warnings and errors this process writes to its journal while it
// lives, one a line; they still reach the journal.
class JournalLines {
public:
    JournalLines()
    {
        Kept().clear();
        Previous() = qInstallMessageHandler(Note);
    }
    ~JournalLines() { qInstallMessageHandler(Previous()); }
    JournalLines(const JournalLines &) = delete;
    JournalLines &operator=(const JournalLines &) = delete;

    QString Text() const { return Kept().join(QLatin1Char('\n')); }

private:
    static QStringList &Kept()
    {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler &Previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void Note(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
    {
        if (Type != QtDebugMsg && Type != QtInfoMsg)
            Kept() << Message;
        if (Previous())
            Previous()(Type, Context, Message);
    }
};
