#pragma once

#include "shell_test_support.h"

#include "foundation/xml/ecxml_parser.h"

#include <QString>

#include <functional>

class FbTransaction;

// An order request as an order server sends it: the exchange document of
// the calculation fixture's base and impost windows, without PDF.
void FixtureWindowsOrder(TECXMLParser &Order);

// Replaces the rows of the first start's catalogue tables in Folder by the
// calculation fixture's, in the columns both layouts have, and gives every
// object a purchase price.
void TakeFixtureCatalogue(const QString &Folder);

// A first start's data folder whose session calculates with the fixture's
// catalogue, in the schema a first session leaves, and the order of the
// fixture's windows (FixtureWindowsOrder); made once for every test of a
// build and copied.
class FixtureCatalogueLogin {
public:
    FixtureCatalogueLogin();
    FirstStartLogin Login;
    TECXMLParser Order;
};

// Logs in as the worker's daemon does, its orders window never shown, runs
// Check on that session and leaves it again.
void RunInWorkerSession(FirstStartLogin &Login, const std::function<void()> &Check);

// The first value of a select; -1 when it gives no row.
int CountOf(FbTransaction &Transaction, const QString &Select);
