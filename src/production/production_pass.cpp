/*
 * Builds the nhistory row for a scanned item and stores it. MakeProductionPass merges the scan
 * state, the area and the context into a ProductionPass, with SetNumbers filling the numbers that
 * depend on the item type. ProductionPassWriter then deletes the earlier passes the area counts as
 * the same, if asked, and inserts the new one in one unit of work. The fields set in the first
 * step are also the values the delete matches on.
 */
#include "production/production_pass.h"

#include "data/all_or_nothing.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "production/scan_state.h"

namespace {

// The columns must keep the order of the value list in Record, since the parameters are bound by
// position.
const QString InsertStatement = QStringLiteral(
    "insert into nhistory (id,zdate,oid,cid,bid,nor,nos,cq,uid,nid,nop,nok,codetype,error_id,rack_id,rack_no,"
    "nconfig_id,nuser_id,prior_id, parts_id) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

// Item types without a case, and type 1 without Bars, keep the defaults of the pass.
void SetNumbers(ProductionPass &Pass, const ScanState &State, const std::optional<BarsParams> &Bars)
{
    switch (State.ItemType) {
    case 1:
        if (Bars) {
            // Zero and negative numbers are mapped to positive ones: 0 gives 1, -1 gives 2, -3
            // gives 4; a positive one stays.
            Pass.nor = Bars->nor <= 0 ? 1 - Bars->nor : Bars->nor;
            Pass.nos = Bars->nos;
            // A copy number from the scan takes precedence over the stored one.
            Pass.cq = State.CopyNumber > 0 ? State.CopyNumber : Bars->cq;
        }
        break;
    case 3:
        Pass.nok = State.Number;
        break;
    case 6:
        Pass.nor = State.PieceNOR;
        Pass.cq = State.PieceCQ;
        break;
    case 8:
        // Replaces the construction ID set earlier, so SetNumbers must run after the context is
        // copied: number 15 is stored as cid -15.
        Pass.cid = -State.Number;
        break;
    default:
        break;
    }
}

} // namespace

ProductionPass MakeProductionPass(const ScanState &State, const ProductionArea &Area, const PassContext &Context,
                                  const std::optional<BarsParams> &Bars)
{
    ProductionPass pass;
    pass.id = Context.ID;
    pass.prior_id = State.LastPass;
    pass.parts_id = Context.BatchRowID;
    pass.zdate = Context.ServerTime;
    pass.oid = Context.OrderID;
    pass.cid = Context.ConstructionID;
    pass.bid = State.ScannedText;
    pass.nuser_id = State.Employee;
    pass.rack_id = State.Rack;
    pass.rack_no = State.Cell;
    pass.uid = Context.UserID;
    // With AreaNo 7 and ID 12, nid is 7 and nconfig_id 12; without an AreaNo both are 12.
    pass.nid = Area.PassNumber();
    pass.nconfig_id = Area.ID;
    pass.error_id = State.Error;
    SetNumbers(pass, State, Bars);
    return pass;
}

ProductionPassWriter::ProductionPassWriter(FbTransaction &Orders)
    : FOrders(Orders)
{
}

QString ProductionPassWriter::DeleteStatement(const ProductionArea &Area)
{
    // The fewer numbers an area compares, the more rows go: with CNOR alone set, a pass with
    // another nor stays, while one differing just in nos is deleted.
    QString sql = QStringLiteral("delete from NHistory where oid=:oid and cid=:cid and nid=:nid and cq=:cq");
    if (Area.CNOR == 1)
        sql += QStringLiteral(" and NOR=:nor");
    if (Area.CNOS == 1)
        sql += QStringLiteral(" and NOS=:nos");
    if (Area.CNOP == 1)
        sql += QStringLiteral(" and NOP=:nop");
    if (Area.CNOK == 1)
        sql += QStringLiteral(" and NOK=:nok");
    return sql;
}

void ProductionPassWriter::Record(const ProductionPass &Pass, const ProductionArea &Area, bool DeleteEarlier)
{
    CommitAllOrNothing(FOrders, [&] {
        // Must precede the insert, as the new row matches the same conditions and would be deleted
        // with the old ones.
        if (DeleteEarlier)
            DeleteEarlierPasses(Pass, Area);
        FbExecute(FOrders, InsertStatement,
                  {Pass.id, Pass.zdate, Pass.oid, Pass.cid, Pass.bid, Pass.nor, Pass.nos, Pass.cq, Pass.uid, Pass.nid,
                   Pass.nop, Pass.nok, Pass.codetype, Pass.error_id, Pass.rack_id, Pass.rack_no, Pass.nconfig_id,
                   Pass.nuser_id, Pass.prior_id, Pass.parts_id});
    });
}

void ProductionPassWriter::DeleteEarlierPasses(const ProductionPass &Pass, const ProductionArea &Area)
{
    FbStatement earlier(FOrders, DeleteStatement(Area));
    // The names are compared exactly, case included, with what ParamName returns.
    const QList<std::pair<QString, int>> values = {{"OID", Pass.oid}, {"CID", Pass.cid}, {"NID", Pass.nid},
                                                  {"CQ", Pass.cq},   {"NOR", Pass.nor}, {"NOS", Pass.nos},
                                                  {"NOP", Pass.nop}, {"NOK", Pass.nok}};
    // Goes by the statement's own parameters, so values for numbers the area does not compare are
    // left unused.
    for (int i = 0; i < earlier.ParamCount(); ++i)
        for (const auto &[name, value] : values)
            if (earlier.ParamName(i) == name)
                earlier.SetParam(i, value);
    earlier.Execute();
}
