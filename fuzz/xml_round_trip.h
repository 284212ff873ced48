#pragma once

#include "foundation/xml/xml_item.h"

#include <QLatin1String>
#include <QList>
#include <QString>

// Whether the XML writer writes the tree so that the reader gives it back:
// not a tree with attributes (an element's name keeps its tag's whole inner
// text, and writing repeats the attributes after it), nor one with a name
// that its tag spells as a declaration or a comment.
inline bool WrittenAsRead(const TXMLItem *item)
{
    const QString &name = item->Name();
    if (!item->Params().isEmpty() || name.startsWith(QLatin1Char('?')) || name.startsWith(QLatin1String("!--")))
        return false;
    for (int i = 0; i < item->Count(); ++i)
        if (!WrittenAsRead(item->SubItems(i)))
            return false;
    return true;
}

// The elements of the tree, the root included; without recursion, since
// the tree may be deep.
inline qint64 ElementCount(const TXMLItem &Root)
{
    qint64 count = 0;
    QList<const TXMLItem *> pending{&Root};
    while (!pending.isEmpty()) {
        const TXMLItem *item = pending.takeLast();
        ++count;
        for (int i = 0; i < item->SubItemCount(); ++i)
            pending.append(item->SubItems(i));
    }
    return count;
}
