#pragma once

#include "foundation/xml/xml_item.h"

#include <QLatin1String>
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
