#include "stored_positions.h"

#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

void StoreCalculatedPositions(FbTransaction &Orders, TECXMLParser &Model, int Order, int Count, int Pieces)
{
    // stored for no order in particular, so every position may take it
    Model.Root()->Delete(QStringLiteral("CRC"));
    const QByteArray info = Calc().CalcXML.SaveToBytesCompressed(0, 0, 0);
    TECXMLParser offer;
    offer.Root()->SetName(QStringLiteral("Offer"));
    FbExecute(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, 1)"), {Order});
    FbStatement position(Orders, QStringLiteral("insert into constructions (id, pid, pos, q, qq, offer, info, model) "
                                                "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int p = 1; p <= Count; ++p) {
        position.SetParam(0, p);
        position.SetParam(1, Order);
        position.SetParam(2, QStringLiteral("K%1").arg(p));
        position.SetParam(3, Pieces);
        position.SetParam(4, Pieces);
        position.SetParam(5, offer.SaveToBytesCompressed(0, 0, 0));
        position.SetParam(6, info);
        position.SetParam(7, Model.SaveToBytesCompressed(0, 0, 0));
        position.Execute();
    }
    TBRSRV::CommitTransaction(Orders);
}
