/*
 * Builds the SQL conditions and batch lists of the production and batches tabs, and picks the date
 * and name for a batch. The functions keep no state and run no queries: they return text, in
 * places with named parameters whose values are bound separately. The batch level decides both the
 * table and the order field that links to it.
 */
#include "offers/batch_filters.h"

#include "foundation/format_settings.h"
#include "platform/convert.h"

#include <QDateTime>

#include <iterator>

OfferCondition BatchOffersCondition(const BatchViewChoice &Choice, const OfferCondition &Global)
{
    const QString field = BatchLevelField(Choice.Level, QStringLiteral("ID")).toUpper();
    OfferCondition result;
    switch (Choice.View) {
    case BatchView::Current:
        // An ID below 1 becomes -1, so the condition stays valid SQL but is meant to match no
        // order.
        result.Sql = field + QStringLiteral(" = ") + QString::number(Choice.CurrentBatchID < 1 ? -1 : Choice.CurrentBatchID);
        break;
    case BatchView::Selected:
        // Starting with -1 keeps the condition valid when nothing is selected and lets each ID be
        // added with "or": 4 and 7 give field = -1 or field = 4 or field = 7.
        result.Sql = field + QStringLiteral(" = -1");
        for (const QString &id : Choice.SelectedBatchIDs) {
            bool number = false;
            // The number is parsed and printed again, so only an integer gets into the SQL. 0 is
            // left out because the free view treats it as belonging to no batch.
            const int value = id.toInt(&number);
            // the IDs come from the grid; anything else is no batch
            if (number && value != 0)
                result.Sql += QStringLiteral(" or ") + field + QStringLiteral(" = ") + QString::number(value);
        }
        break;
    case BatchView::Free:
        // The inner brackets keep the OR together; without them ZTYPE would restrict only the NULL
        // case.
        result.Sql = QStringLiteral("( ((") + field + QStringLiteral(" = 0) OR (") + field +
                     QStringLiteral(" IS NULL)) and ZTYPE = ") + QString::number(Choice.DocKind) + QStringLiteral(" )");
        if (!Global.Sql.isEmpty()) {
            result.Sql += QStringLiteral(" and ") + Global.Sql;
            // The bound values must travel with the SQL that names them.
            result.Values = Global.Values;
        }
        result.Text = Global.Text;
        break;
    }
    return result;
}

QString ProductionDateColumn(int DateKind)
{
    // The date kind is the index, so the order of the names matters: 3 gives DATEOUT, while 7 is
    // out of range and gives ZREADYD.
    static const char *const columns[] = {"MANDATA",  "ZREADYD",   "ZMAKEDATE", "DATEOUT",
                                          "PartDate", "Part1Date", "Part2Date"};
    if (DateKind < 0 || DateKind >= int(std::size(columns)))
        return QStringLiteral("ZREADYD");
    return QLatin1String(columns[DateKind]);
}

OfferCondition ProductionDayCondition(int DateKind, const QDate &Day, int WorkerID, int ShiftID)
{
    OfferCondition result;
    result.Sql = ProductionDateColumn(DateKind) + QStringLiteral(" = :PRDAY");
    // The day is bound as its midnight and compared for equality, so a value with a time of day
    // does not match.
    result.Values.insert(QStringLiteral("PRDAY"), QDateTime(Day, QTime(0, 0)));
    if (WorkerID != 0)
        result.Sql += QStringLiteral(" AND MANID = ") + QString::number(WorkerID);
    if (ShiftID != 0)
        result.Sql += QStringLiteral(" AND SHIFTID = ") + QString::number(ShiftID);
    return result;
}

QString BatchRowsSql(int Level, const QString &Columns, const QString &Where)
{
    const QString field = BatchLevelField(Level, QStringLiteral("ID"));
    const QString owned = QStringLiteral("o.") + field + QStringLiteral(" = parts.id");
    // A batch can have several orders, and "rows 1" keeps the ManID subquery to a single value.
    // Columns and Where enter the text unchanged, so callers must pass only checked SQL.
    return QStringLiteral("select (select sum(c.q*c.s) from constructions c, offers o where c.pid = o.id and ") + owned +
           QStringLiteral(") as QS, (select sum(c.qq) from constructions c, offers o where c.pid = o.id and ") + owned +
           QStringLiteral(") as QQ, (select ManID from offers where offers.") + field +
           QStringLiteral(" = parts.id rows 1) as ManID, ") + Columns + QStringLiteral(" from ") + BatchLevelTable(Level) +
           QStringLiteral(" as Parts where ") + Where;
}

QString BatchListSql(int Level)
{
    // Both bounds are inclusive, and the caller has to bind them.
    return BatchRowsSql(Level, QStringLiteral("Parts.*"), QStringLiteral("ZDATE >= :DT1 and ZDATE <= :DT2"));
}

QDate BatchDateOf(const BatchDateSource &Source, const QDate &Today)
{
    // DayZero counts as no date, just like an invalid one.
    const auto given = [](const QDate &Date) { return Date.isValid() && Date != DayZero(); };
    switch (Source.Shown) {
    case BatchDateSource::Tab::Production:
        return Source.CalendarDate;
    case BatchDateSource::Tab::Batches:
        if (Source.CurrentBatchView && given(Source.BatchDate))
            return Source.BatchDate;
        break;
    case BatchDateSource::Tab::Other:
        if (given(Source.OrderPartDate))
            return Source.OrderPartDate;
        break;
    }
    return Today;
}

QString BatchNameOf(const BatchDateSource &Source, const QDate &Today)
{
    // The batch name is returned unchanged; only the date text below has its slashes replaced, as
    // in 05/03/2024 to 05_03_2024.
    if (Source.Shown == BatchDateSource::Tab::Batches)
        return Source.CurrentBatchView ? Source.BatchName : QString();
    QString text = BatchDateOf(Source, Today).toString(ShortDateFormat());
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return text;
}
