#pragma once

#include <QString>

class FbConnection;

// The starter catalogue: a small product range in a new data folder's
// catalogue (resources/sql/starter_catalogue.sql), and a client and a
// manager in its orders, so that a window can be drawn, calculated, priced
// and sold before the dealer's catalogue arrives. It is a sample: the dealer
// update and the catalogue editor replace or clear it as any catalogue.

// Creates the catalogue or orders database (code CID) as installed, marked
// to receive its starter rows once the schema steps of its first session
// have completed it. The installed database without the mark stays empty.
void CreateStarterBase(int CID, const QString &databaseName, const QString &user, const QString &password);

// When the catalogue on Catalogue carries the mark, fills it with the starter
// catalogue and its purchase prices into the prices database on Prices, and
// removes the mark in the catalogue's transaction, so an interrupted filling
// leaves the mark for the next start. True when it was filled.
bool InstallPendingStarterCatalogue(FbConnection &Catalogue, FbConnection &Prices);

// When the orders database on Orders carries its mark, fills it with the
// starter client, manager and payment currencies
// (resources/sql/starter_orders.sql) and removes the mark in one
// transaction. It runs once the session has made those lists. True when it was filled.
bool InstallPendingStarterOrders(FbConnection &Orders);

// The two above as a session's start runs them: a failure keeps the mark,
// so the next start tries again, and is logged and told to the user, while
// the session goes on with the database as it is.
void InstallStarterCatalogue(FbConnection &Catalogue, FbConnection &Prices);
void InstallStarterOrders(FbConnection &Orders);
