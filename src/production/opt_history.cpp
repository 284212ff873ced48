/*
 * Keeps the serial numbers of cut jobs per name in opthistory: the number proposed for a name
 * builds on the row stored last under it.
 */
#include "opt_history.h"

#include "data/brsrv.h"
#include "foundation/format_settings.h"
#include "platform/fb/fb_statement.h"

QString OptHistoryName(const QString &BatchName, const QDate &CalendarDate)
{
    return BatchName.isEmpty() ? CalendarDate.toString(ShortDateFormat()) : BatchName;
}

int NextOptHistorySerial(FbTransaction &Transaction, const QString &Name)
{
    // The newest row by ZDATE decides, not the highest SN: after 5 and a later 2 the proposal is
    // 3.
    const QVariant latest = FbSelectValue(
        Transaction, QStringLiteral("select SN from opthistory where NAME = ? order by ZDATE desc"), {Name});
    return latest.isNull() ? 1 : latest.toInt() + 1;
}

void InsertOptHistory(FbTransaction &Transaction, const QString &Name, int SerialNumber, const QDateTime &When)
{
    FbExecute(Transaction, QStringLiteral("insert into opthistory (NAME, SN, ZDATE) values (?, ?, ?)"),
              {Name, SerialNumber, When});
    // Commits the caller's transaction, so other work pending in it is committed too.
    TBRSRV::CommitTransaction(Transaction);
}
