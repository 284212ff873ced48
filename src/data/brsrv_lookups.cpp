/*
 * Answers small questions for other code: the time, the catalogue's labels, whether the user is on
 * a list, a client with the same name, and a slice of a comma list. The time and client lookups
 * read through the orders transaction and turn a database error into a fallback value. The label
 * lookups run on a statement that the caller supplies and let its errors through.
 */
#include "data/brsrv.h"

#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

QDateTime TBRSRV::GetServerTime()
{
    try {
        const QDateTime time =
            FbSelectValue(IBTransactionO(), QStringLiteral("select current_timestamp from RDB$DATABASE")).toDateTime();
        if (time.isValid())
            return time;
    } catch (const Exception &) {
        // The local clock stands in for an unreachable server.
    }
    return QDateTime::currentDateTime();
}

namespace {

// The Expr of one row of the catalogue's params table; null when there is no such row.
QVariant ParamsExpr(FbStatement &Q, int id)
{
    Q.Prepare(QStringLiteral("select Expr from params where id = ?"));
    Q.SetParam(0, id);
    Q.Execute();
    const QVariant value = Q.Fetch() ? Q.Value(0) : QVariant();
    Q.Close();
    return value;
}

} // namespace

QString TBRSRV::GetObnGUI(FbStatement &Q)
{
    return ParamsExpr(Q, -4).toString();
}

QString TBRSRV::GetObnStr(FbStatement &Q)
{
    // Row -1 holds the number and row 0 the date: 12 and 01.02.2024 give "№12 ( 01.02.2024 )".
    // Without a number the label starts with N/A, and a date still follows it.
    const QVariant number = ParamsExpr(Q, -1);
    QString label = number.isValid() ? QStringLiteral("№") + number.toString() : QStringLiteral("N/A");
    const QVariant date = ParamsExpr(Q, 0);
    if (date.isValid())
        label += QStringLiteral(" ( ") + date.toString() + QStringLiteral(" )");
    return label;
}

bool TBRSRV::CheckInGroup(const QString &Group_IDS) const
{
    if (Group_IDS.isEmpty())
        return true;
    // Textual on purpose: blanks in the list are not removed.
    const QString list = QLatin1Char(',') + Group_IDS + QLatin1Char(',');
    // The added commas make whole entries match, so group 1 is not found in "11". A user is listed
    // by a negated ID: "3,-12" admits group 3 and user 12. In "3, 5" the blank keeps group 5 out.
    return list.contains(QLatin1Char(',') + QString::number(_UserGroup) + QLatin1Char(','))
        || list.contains(QStringLiteral(",-") + QString::number(_UserId) + QLatin1Char(','));
}

int TBRSRV::GetSameClientID(const QString &NAME, int ID)
{
    // Both sides lose case, blanks and the punctuation that people type differently.
    static const QString ignored = QStringLiteral(" .,-_'\"");
    QString name = NAME.toUpper();
    name.removeIf([](QChar c) { return ignored.contains(c); });
    try {
        // The SQL strips the same seven characters as the loop above, so the two lists must change
        // together. The client's own ID is left out, and 0 means no match or a failed query.
        const QVariant found = FbSelectValue(
            IBTransactionO(),
            QStringLiteral("select ID from clients where upper(replace(replace(replace(replace(replace(replace("
                           "replace(name, ' ', ''), '.', ''), ',', ''), '-', ''), '_', ''), '''', ''), '\"', '')) "
                           "= cast(? as varchar(1000) character set utf8) and id <> ?"),
            {name, ID});
        return found.isValid() ? found.toInt() : 0;
    } catch (const Exception &) {
        return 0;
    }
}

QString TBRSRV::CommaListWindow(int Count, int Start, int Total, const QString &List)
{
    if (List.isEmpty())
        return List;
    QString list = List;
    list.remove(QLatin1Char(' '));
    if (Total <= Count || Total <= 0)
        return list;
    QStringList entries = list.split(QLatin1Char(','));
    // A share of the entries, rounded down and kept within the list: 8 entries with 2 of 4 units
    // to drop lose 4. A window that reaches past Total gives negative units, which drop nothing.
    const auto drop = [](qint64 entries, qint64 units, qint64 total) {
        return qBound<qint64>(0, entries * units / total, entries);
    };
    entries.remove(0, drop(entries.size(), Start, Total));
    const qsizetype last = drop(entries.size(), qint64(Total) - Start - Count, Total);
    entries.remove(entries.size() - last, last);
    return entries.join(QStringLiteral(", "));
}
