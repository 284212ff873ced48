/*
 * Deletes one stored order from the database in a single transaction. Unsaved edits are dropped
 * and the background writers awaited first; then rows go from the position tables up to the order
 * and, if asked, its client. The data sets are refreshed only after the commit, so they read the
 * final state.
 */
#include "offers/exchange/stored_order_removal.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "offers/offer_copy.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

namespace {

// What a position's calculation writes besides what a copy carries.
const PositionChildTable CalculationTables[] = {
    {"tablesc", "PID", ""},
    {"offersrep", "PID", ""},
    {"offersrepd", "PID", ""},
    {"constructions_user_data", "CONSTRUCTIONS_ID", ""},
};

void DropPending(DataSet &Set)
{
    // An open edit is cancelled first, then the changes already posted to the set but not yet
    // applied.
    if (Set.State() == DataSetState::Edit || Set.State() == DataSetState::Insert)
        Set.Cancel();
    if (Set.ChangeCount() > 0)
        Set.CancelUpdates();
}

void DeletePositionRows(FbTransaction &Transaction, const PositionChildTable &Table, int OrderID)
{
    // Table and column names cannot be bound as parameters, so they are joined in from constant
    // tables; only the order ID is bound.
    FbExecute(Transaction,
              QStringLiteral("delete from ") + QLatin1String(Table.Table) + QStringLiteral(" where ") +
                  QLatin1String(Table.LinkColumn) + QStringLiteral(" in (select id from constructions where pid = ?)"),
              {OrderID});
}

} // namespace

void RemoveStoredOrder(TDM &DM, int OrderID, int CreatedClientID)
{
    DM.LogOfferChanges = true;
    for (DataSet *set : {DM.constructions, DM.offers})
        DropPending(*set);
    WaitForPThreads();
    FbTransaction &transaction = DM.Module().IBTransactionO();
    transaction.StartIfInactive();
    try {
        // The child rows are found through the order's rows in constructions, so both loops must
        // run before those rows are deleted.
        for (const PositionChildTable &table : PositionChildTables())
            DeletePositionRows(transaction, table, OrderID);
        for (const PositionChildTable &table : CalculationTables)
            DeletePositionRows(transaction, table, OrderID);
        for (const char *sql : {"delete from constructions where pid = ?", "delete from offers_ch where oid = ?",
                                "delete from offersstat where zoffersid = ?", "delete from offers where id = ?"})
            FbExecute(transaction, QString::fromLatin1(sql), {OrderID});
        if (CreatedClientID > 0)
            FbExecute(transaction, QStringLiteral("delete from clients where id = ?"), {CreatedClientID});
        TBRSRV::CommitTransaction(transaction);
    } catch (...) {
        // half a removal is never committed by a later commit of the session
        transaction.Rollback();
        // The caller still gets the original error, and the refreshes below are skipped.
        throw;
    }
    DM.offers->Refresh();
    DM.constructions->Refresh();
    if (CreatedClientID > 0)
        DM.Clients->Refresh();
}
