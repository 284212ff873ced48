#pragma once

#include <QList>
#include <QString>

// One item of a parameter list: the text before its first "=" and the rest
// (an item without "=" is a name with an empty value).
struct ParamItem {
    QString Name;
    QString Value;
};

// The items of a ","-separated list of name "=" value items, split at every
// comma (a value holding a comma is split there too); empty items are left out.
QList<ParamItem> SplitParamList(const QString &List);
// Whether the list has an item whose upper-cased name is NAME (given upper-cased).
bool ListHasParamName(const QString &List, const QString &NAME);
