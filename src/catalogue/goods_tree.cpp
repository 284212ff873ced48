/*
 * Builds an XML tree of an object's links, reading them depth first through a function of the
 * caller. UpdateGoodsTree starts an empty branch, in which Expand keeps the IDs from the top
 * object down to the current one.
 */
#include "catalogue/goods_tree.h"

#include "foundation/xml/xml_item.h"

namespace {

void Expand(TXMLItem &Node, int ObjectID, const ContentReader &Read, QList<int> &Branch)
{
    Branch.append(ObjectID);
    for (const ContentLink &link : Read(ObjectID)) {
        TXMLItem *child = Node.New(link.Name);
        child->SetText(LinkTreeText(link));
        child->SetTag(link.ZType);
        if (link.ZType == 0 && !Branch.contains(link.G_ID))
            Expand(*child, link.G_ID, Read, Branch);
    }
    // Once its links are done the object leaves the branch, so it can be expanded again under a
    // sibling.
    Branch.removeLast();
}

} // namespace

QString LinkTreeText(const ContentLink &Link)
{
    if (Link.Condition.isEmpty())
        return Link.Params;
    const QString condition = u'[' + Link.Condition + u']';
    return Link.Params.isEmpty() ? condition : Link.Params + QStringLiteral(" // ") + condition;
}

void UpdateGoodsTree(TXMLItem &Node, int ObjectID, const ContentReader &Read)
{
    QList<int> branch;
    Expand(Node, ObjectID, Read, branch);
}
