/*
 * Keeps one list of order entries for the whole process: callers append an entry, then read all
 * IDs back in the order added, repeats included.
 */
#include "offers/loaded_offers.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

TECXMLParser &LoadedOffersDoc()
{
    // Built on the first call and shared by all later ones.
    static TECXMLParser document;
    return document;
}

void AddLoadedOffer(int ID, const QString &NO)
{
    TXMLItem *loaded = LoadedOffersDoc().Root()->New();
    loaded->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
    loaded->NamedItem(QStringLiteral("NO"))->SetText(NO);
}

QList<int> LoadedOfferIDs()
{
    QList<int> ids;
    TXMLItem *root = LoadedOffersDoc().Root();
    for (int i = 0; i < root->Count(); ++i)
        ids << root->SubItems(i)->NamedItem(QStringLiteral("ID"))->AsInteger();
    return ids;
}
