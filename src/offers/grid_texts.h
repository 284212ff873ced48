#pragma once

#include <QList>
#include <QString>

// The grids' own texts (filter dialog, filter bar, date filters, header
// menu, group box, empty-data notes, confirmations), replaceable by name.
struct GridTextEntry {
    const char *Name;
    const char *Key;
};

// The replacements in the order they are set: 126 entries, three keys
// serving twice.
const QList<GridTextEntry> &GridTextEntries();

// Sets every grid text to its translated key.
void LocalizeGridTexts();
// The grid text of that name: its translation once localised, else empty.
QString GridText(const QString &Name);
