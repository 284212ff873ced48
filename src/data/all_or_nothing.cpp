/*
 * Brackets work with a savepoint in a transaction that may already hold earlier writes: a failure
 * undoes only the bracketed part, while success commits everything pending.
 */
#include "data/all_or_nothing.h"

#include "data/brsrv.h"
#include "platform/errors.h"
#include "platform/fb/fb_transaction.h"

void CommitAllOrNothing(FbTransaction &Transaction, const std::function<void()> &Work)
{
    const QString savepoint = QStringLiteral("BRELMOX_ALL_OR_NOTHING");
    Transaction.EnsureActive();
    Transaction.SetSavepoint(savepoint);
    try {
        Work();
    } catch (...) {
        UndoToSavepoint(Transaction, savepoint);
        throw;
    }
    Transaction.ReleaseSavepoint(savepoint);
    TBRSRV::CommitTransaction(Transaction);
}

bool UndoToSavepoint(FbTransaction &Transaction, const QString &Name)
{
    try {
        Transaction.RollbackToSavepoint(Name);
        // Rolling back to a savepoint leaves the savepoint itself in place, so it is released
        // separately.
        Transaction.ReleaseSavepoint(Name);
        return true;
    } catch (const Exception &) {
        // The transaction ended with a failure (nothing is left) or a commit.
        return false;
    }
}
