#pragma once

#include <QList>
#include <QString>

// One copied link: the member and what the link carries.
struct LinkBufferEntry {
    int G_ID = 0;
    int COLORS_ID = 0;
    QString Params;
    QString ConfExpr;
    QString ZREM;
};

// The link clipboard of the object editors, one for the program.
class LinkBuffer {
public:
    static constexpr int Capacity = 1000;

    // Replaces the entries; more than Capacity is refused before anything
    // changes, with a translated error naming the limit.
    void Store(const QList<LinkBufferEntry> &Entries);
    const QList<LinkBufferEntry> &Entries() const { return FEntries; }
    int Count() const { return int(FEntries.size()); }

private:
    QList<LinkBufferEntry> FEntries;
};

LinkBuffer &ProgramLinkBuffer();
