/*
 * Repairs tables and their generators: deletes rows that share an ID, cuts down the rows of each
 * key, and raises a generator that lags behind its table. Table and column names pass CheckSqlName
 * first, because they are joined into the SQL as text. Each job ends by committing the transaction
 * it got for CID, so other work pending in it is committed too.
 */
#include "data/brsrv.h"

#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

// Rows with a null ID stay, because the equality never holds for them.
void TBRSRV::RemoveDuplicateIds(int CID, const QString &Table)
{
    const QString table = CheckSqlName(Table);
    FbTransaction &transaction = Transaction(CID);
    // The statement sees the rows as they were when it started, so exactly
    // the row with the highest key of each ID survives.
    FbExecute(transaction, QStringLiteral("delete from ") + table + QStringLiteral(" t1 where exists (select 1 from ") +
                               table + QStringLiteral(" t2 where t2.id = t1.id and t2.rdb$db_key > t1.rdb$db_key)"));
    CommitTransaction(transaction);
}

void TBRSRV::TrimHistory(int CID, const QString &Table, const QString &KeyColumn, int Keep)
{
    const QString table = CheckSqlName(Table);
    const QString key = CheckSqlName(KeyColumn);
    FbTransaction &transaction = Transaction(CID);
    // Rows with a null key form one group, since "is not distinct from" treats two nulls as equal.
    FbExecute(transaction,
              QStringLiteral("delete from ") + table + QStringLiteral(" h1 where (select count(*) from ") + table +
                  QStringLiteral(" h2 where h2.") + key + QStringLiteral(" is not distinct from h1.") + key +
                  QStringLiteral(" and h2.id < h1.id) >= ?"),
              {Keep});
    CommitTransaction(transaction);
}

void TBRSRV::SetGeneratorToMaxId(int CID, const QString &Table)
{
    const QString table = CheckSqlName(Table);
    const QString generator = CheckSqlName(Table + QStringLiteral("_ID"));
    FbTransaction &transaction = Transaction(CID);
    const qint64 largest =
        FbSelectValue(transaction, QStringLiteral("select coalesce(max(id), 0) from ") + table).toLongLong();
    // A step of 0 reads the generator without moving it. It is only ever raised: with a largest ID
    // of 120, a generator at 100 is set to 120 and one at 150 stays, so reserved numbers do not
    // come back.
    if (FbGenId(transaction, generator, 0) < largest)
        FbExecute(transaction, QStringLiteral("set generator ") + generator + QStringLiteral(" to ") +
                                   QString::number(largest));
    CommitTransaction(transaction);
}
