#pragma once

#include "calc_fixture.h"
#include "logged_in_bases.h"

#include "foundation/xml/ecxml_parser.h"

#include <memory>

class TDM;

// A working session's orders with order 1 of Count stored positions of
// Pieces pieces each: the calculation fixture's impost window, calculated
// once and stored with its calculation document as INFO and its model as
// MODEL, as a calculation stores its positions. The session's data module
// stands on order 1, the fixture's calculation reads its orders and
// positions, and the orders window's load of a construction recalculates it.
struct StoredPositionsWorld : LoggedInBases {
    static constexpr int Order = 1;

    std::unique_ptr<TDM> dm;
    CalcFixture Fixture;
    FixtureCalculation Calculation{Fixture};
    TECXMLParser TableCache;

    StoredPositionsWorld(int Count, int Pieces);
    ~StoredPositionsWorld();
    StoredPositionsWorld(const StoredPositionsWorld &) = delete;
    StoredPositionsWorld &operator=(const StoredPositionsWorld &) = delete;

    // The fixture's product calculation of the impost window.
    void Recalculate();
};
