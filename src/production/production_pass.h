#pragma once

#include "production/production_area.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct ScanState;
class FbTransaction;

// One row of nhistory: a pass of an item through a production area.
struct ProductionPass {
    int id = 0;
    QDateTime zdate{};
    int oid = 0;
    int cid = 0;
    QString bid{};
    int nor = 0;
    int nos = 0;
    int cq = 0;
    int uid = 0;
    int nid = 0;
    int nop = 0;
    int nok = 0;
    // No rule of the station fills it.
    int codetype = 0;
    int error_id = 0;
    int rack_id = 0;
    int rack_no = 0;
    int nconfig_id = 0;
    int nuser_id = 0;
    int prior_id = 0;
    int parts_id = 0;
};

// The numbers of a profile piece or product in barsparams.
struct BarsParams {
    int nor = 0;
    int nos = 0;
    int cq = 0;
};

// What the pass takes from outside the scan state.
struct PassContext {
    int ID = 0;
    QDateTime ServerTime{};
    int OrderID = 0;
    int ConstructionID = 0;
    // The row of the loaded batch (0: none).
    int BatchRowID = 0;
    int UserID = 0;
};

// The pass of the current item at the area (AppendProductionPass); Bars are
// the item's numbers for type 1.
ProductionPass MakeProductionPass(const ScanState &State, const ProductionArea &Area, const PassContext &Context,
                                  const std::optional<BarsParams> &Bars);

// Writes passes on the orders database: the earlier passes of the same item
// at the area go and the new one comes in together, or neither does.
class ProductionPassWriter {
public:
    explicit ProductionPassWriter(FbTransaction &Orders);

    // Deletes the item's earlier passes at the area when DeleteEarlier,
    // inserts the pass and commits; a failure undoes both and raises.
    void Record(const ProductionPass &Pass, const ProductionArea &Area, bool DeleteEarlier);

    // DeleteProductionPass: the match on order, construction, area and copy,
    // and on the numbers the area compares.
    static QString DeleteStatement(const ProductionArea &Area);

private:
    void DeleteEarlierPasses(const ProductionPass &Pass, const ProductionArea &Area);

    FbTransaction &FOrders;
};
