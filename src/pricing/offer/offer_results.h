#pragma once

#include "foundation/xml/ecxml_parser.h"
#include "pricing/offer/offer_text_table.h"

#include <QImage>
#include <QString>

#include <array>
#include <vector>

// Statistics of the offer: 10 rows × 20 columns of sums, addressed 1-based
// as the background writer stores them (rid, cid).
class OfferStatsTable {
public:
    static constexpr int Rows = 10;
    static constexpr int Columns = 20;

    // The cell (rid, cid); outside 1..10 × 1..20 raises ERangeError.
    double &At(int Rid, int Cid);
    double At(int Rid, int Cid) const;
    void Clear() { FCells.fill(0); }

private:
    static int Index(int Rid, int Cid);

    std::array<double, Rows * Columns> FCells{};
};

// A glazing-bar or material row the offer produces; the saving appends it to
// the construction's accessory rows.
struct OfferMatRecord {
    static constexpr int GlazingBar = -1;
    static constexpr int Material = -2;

    QString Name;
    QString QtyText; // the quantity as shown
    double Amount = 0; // metres of bar, or the material amount
    double Price = 0;  // base price for all pieces
    int Kind = 0;      // GlazingBar or Material, stored as the accessory's NOK
    int KindID = 0;    // t_inners.ID of a bar, the accessory's KID of a material
};

// At most Capacity records; one more refuses the offer.
class OfferMatTable {
public:
    static constexpr int Capacity = 1000;

    // Raises ERangeError naming the count when the table is full.
    void Add(const OfferMatRecord &Record);
    int Count() const { return int(FRecords.size()); }
    const OfferMatRecord &operator[](int Index) const { return FRecords.at(std::size_t(Index)); }
    const std::vector<OfferMatRecord> &Records() const { return FRecords; }
    void Clear() { FRecords.clear(); }

private:
    std::vector<OfferMatRecord> FRecords;
};

// What the offer's final price formula left when it failed: the position
// keeps its sum before the formula, and the saving can refuse the position.
struct OfferFormulaFailure {
    bool Failed = false;
    QString Message;
};

// Everything one run of the commercial offer leaves for the saving, the
// reports and the orders window.
class OfferResults {
public:
    TECXMLParser ConstrOfferDoc;
    OfferTextTable TextTable;
    double PositionTotal = 0;
    double MountTotal = 0;
    double DismountTotal = 0;
    OfferStatsTable OfferStats;
    // The same sums over successive runs, until the report exports reset it.
    OfferStatsTable OfferStatsTotal;
    OfferMatTable MatTable;
    QImage Picture;
    OfferFormulaFailure FinalFormula;

    // Adds Value to the cell of both statistics tables.
    void AddStats(int Rid, int Cid, double Value);
    // What every run starts from; OfferStatsTotal is kept.
    void Clear();
};
