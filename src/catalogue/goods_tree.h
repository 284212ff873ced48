#pragma once

#include <QList>
#include <QString>

#include <functional>

class TXMLItem;

// One content link of an object: the member and the parameters passed.
struct ContentLink {
    int G_ID = 0;
    QString Name;
    QString Params;
};

using ContentReader = std::function<QList<ContentLink>(int ObjectID)>;

// Adds under Node one element per content link of the object, named after
// the member with the link's parameters as text, and expands each member the
// same way. A member that already stands above on the branch is added but not
// expanded again, so a cycle of links ends.
void UpdateGoodsTree(TXMLItem &Node, int ObjectID, const ContentReader &Read);
