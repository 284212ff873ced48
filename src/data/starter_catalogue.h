#pragma once

#include <QString>

class FbConnection;

// The starter catalogue: a small product range in a new data folder's
// catalogue (resources/sql/starter_catalogue.sql), so that a window can be
// drawn, calculated and priced before the dealer's catalogue arrives. It is a
// sample: the dealer update and the catalogue editor replace or clear it as
// any catalogue.

// Creates the catalogue database as installed, marked to receive the starter
// catalogue once the schema steps of its first session have completed it.
// The installed database without the mark stays an empty catalogue.
void CreateStarterCatalogueBase(const QString &databaseName, const QString &user, const QString &password);

// When the catalogue on Catalogue carries the mark, fills it with the starter
// catalogue and its purchase prices into the prices database on Prices, and
// removes the mark in the catalogue's transaction, so an interrupted filling
// leaves the mark for the next start. True when it was filled.
bool InstallPendingStarterCatalogue(FbConnection &Catalogue, FbConnection &Prices);
