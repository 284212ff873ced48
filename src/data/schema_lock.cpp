#include "data/schema_lock.h"

#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QThread>

namespace {

constexpr int TableUnknown = -204;
constexpr int DuplicateKey = -803;

// Another attachment making the table or the row at the same moment is met
// this many times at most.
constexpr int Tries = 50;

// The table's own creation may meet another attachment's: whichever commits
// first made it, and the next try finds it.
void MakeTable(FbConnection &connection)
{
    FbTransaction ddl(connection);
    try {
        ddl.ExecuteImmediate(
            QStringLiteral("create table SCHEMA_LOCK (ID integer not null constraint PK_SCHEMA_LOCK primary key)"));
        ddl.Commit();
    } catch (const EFbError &) {
        ddl.Rollback();
        QThread::msleep(20);
    }
}

} // namespace

SchemaLock::SchemaLock(Row Kind)
    : FRow(Kind)
{
}

SchemaLock::~SchemaLock() = default;

bool SchemaLock::Held() const
{
    return FTransaction && FTransaction->Active();
}

void SchemaLock::Acquire(FbConnection &connection)
{
    if (Held())
        return;
    if (!FTransaction || &FTransaction->Connection() != &connection)
        FTransaction = std::make_unique<FbTransaction>(connection, FbTransaction::LockWait::Wait);
    for (int tries = 1;; ++tries) {
        try {
            TakeRow();
            return;
        } catch (const EFbError &error) {
            FTransaction->Rollback();
            // A holder that ended while this one waited leaves a conflict
            // behind (or the row it made): the next try finds the row free.
            const bool again = error.SqlCode() == TableUnknown || error.SqlCode() == DuplicateKey ||
                               dynamic_cast<const EFbLockConflict *>(&error);
            if (!again || tries == Tries)
                throw;
            if (error.SqlCode() == TableUnknown)
                MakeTable(connection);
        }
    }
}

void SchemaLock::TakeRow()
{
    FbStatement update(*FTransaction, QStringLiteral("update SCHEMA_LOCK set ID = ID where ID = ?"));
    update.SetParam(0, int(FRow));
    update.Execute();
    // A row of this transaction's own holds as well: another insert waits on its key.
    if (update.RowsAffected() == 0)
        FbExecute(*FTransaction, QStringLiteral("insert into SCHEMA_LOCK (ID) values (?)"), {int(FRow)});
}

void SchemaLock::Release()
{
    if (Held())
        FTransaction->Commit();
}
