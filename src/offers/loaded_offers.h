#pragma once

#include <QList>
#include <QString>

class TECXMLParser;

// The orders loaded from exchange files or made by a copy in this run
// (entries with ID and NO), which the orders window selects afterwards.
TECXMLParser &LoadedOffersDoc();
void AddLoadedOffer(int ID, const QString &NO);
QList<int> LoadedOfferIDs();
