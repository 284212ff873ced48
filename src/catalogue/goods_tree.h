#pragma once

#include <QList>
#include <QString>

#include <functional>

class TXMLItem;

// One link of an object: the member, the parameters passed, the condition
// and the kind (0 content, 1 substitution).
struct ContentLink {
    int G_ID = 0;
    QString Name;
    QString Params;
    QString Condition;
    int ZType = 0;
};

using ContentReader = std::function<QList<ContentLink>(int ObjectID)>;

// The text a link shows in the tree: its parameters, then " // " and the
// condition in brackets when it has one.
QString LinkTreeText(const ContentLink &Link);

// Adds under Node one element per link of the object, named after the member,
// with LinkTreeText as text and the link's kind as Tag, and expands the
// content members the same way (substitutions stay leaves). A member that
// already stands above on the branch is added but not expanded again, so a
// cycle of links ends.
void UpdateGoodsTree(TXMLItem &Node, int ObjectID, const ContentReader &Read);
