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
        try {
            Transaction.RollbackToSavepoint(savepoint);
            Transaction.ReleaseSavepoint(savepoint);
        } catch (const Exception &) {
            // The transaction went with the failure; nothing of Work is left.
        }
        throw;
    }
    Transaction.ReleaseSavepoint(savepoint);
    TBRSRV::CommitTransaction(Transaction);
}
