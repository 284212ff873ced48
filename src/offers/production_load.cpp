/*
 * Builds the query that sums order positions by date, and turns its day rows into chart bars.
 * LoadDateField picks the column that ProductionLoadSql filters, groups and sorts by. That sorting
 * matters, because LoadBars walks days and rows side by side in a single pass.
 */
#include "offers/production_load.h"

#include "foundation/lang/translation.h"

#include <QtMath>

QString LoadDateField(int ManFilterIndex)
{
    switch (ManFilterIndex) {
    case 0:
        return QStringLiteral("MANDATA");
    case 2:
        return QStringLiteral("ZMAKEDATE");
    case 3:
        return QStringLiteral("DATEOUT");
    case 4:
        return QStringLiteral("PartDate");
    case 5:
        return QStringLiteral("Part1Date");
    case 6:
        return QStringLiteral("Part2Date");
    default:
        return QStringLiteral("ZREADYD");
    }
}

QString ProductionLoadSql(const QString &OrderQuery, const QString &DateField, int ManID, int ShiftID)
{
    // The order query is aliased as offers below, so the chosen field must be among the columns it
    // returns.
    const QString field = QStringLiteral("offers.") + DateField;
    // The date is the fourth result column, after the three sums. The left join keeps orders
    // without constructions, and a null ztype counts as 0.
    QString sql = QStringLiteral("select sum(constructions.qq), sum(constructions.q*constructions.s), "
                                 "sum(constructions.oe), ") +
                  field + QStringLiteral(" from (") + OrderQuery +
                  QStringLiteral(") as offers left join constructions on constructions.pid = offers.id "
                                 "where (offers.ztype=0 or offers.ztype is null) and ") +
                  field + QStringLiteral(">=:DT1 AND ") + field + QStringLiteral("<=:DT2");
    if (ManID > 0)
        sql += QStringLiteral(" and offers.manid=") + QString::number(ManID);
    if (ShiftID > 0)
        sql += QStringLiteral(" and offers.shiftid=") + QString::number(ShiftID);
    return sql + QStringLiteral(" group by ") + field + QStringLiteral(" order by ") + field;
}

namespace {

QString WeekdayText(const QDate &Day)
{
    // Indexed by dayOfWeek() - 1, so Day must be a valid date; an invalid one gives 0 and would
    // index before the array.
    static const char *const names[] = {"{пн}  ", "{вт}  ", "{ср}  ", "{чт}  ", "{пт}  ", "{сб}  ", "{вс}  "};
    return TranslateText(QString::fromUtf8(names[Day.dayOfWeek() - 1]));
}

QColor DayColor(const QDate &Day)
{
    switch (Day.dayOfWeek()) {
    case Qt::Sunday:
        return Qt::red;
    case Qt::Saturday:
        return Qt::yellow;
    default:
        return Qt::green;
    }
}

double MeasureOf(const LoadRow &Row, LoadMeasure Measure)
{
    switch (Measure) {
    case LoadMeasure::Pieces:
        return Row.Pieces;
    case LoadMeasure::Area:
        // Rounded to two decimals, so 12.346 becomes 1235 / 100 = 12.35; units below keep one
        // decimal.
        return qRound(Row.Area * 100) / 100.0;
    case LoadMeasure::Units:
        return qRound(Row.Units * 10) / 10.0;
    }
    return 0;
}

} // namespace

QList<LoadBar> LoadBars(const QDate &Start, int Days, LoadMeasure Measure, const QList<LoadRow> &Rows)
{
    QList<LoadBar> bars;
    qsizetype row = 0;
    // Both ends count: Days = 6 gives seven bars, and a negative Days gives none.
    for (int offset = 0; offset <= Days; ++offset) {
        const QDate day = Start.addDays(offset);
        // Skips rows before the current day, including those before Start and a row left unused
        // because its pieces were not positive.
        while (row < Rows.size() && Rows.at(row).Day < day)
            ++row;
        LoadBar bar{day, WeekdayText(day) + QString::number(day.day()) + QLatin1Char('.') + QString::number(day.month()),
                    DayColor(day), 0};
        if (row < Rows.size() && Rows.at(row).Day == day && Rows.at(row).Pieces > 0) {
            bar.Value = MeasureOf(Rows.at(row), Measure);
            ++row;
        }
        bars << bar;
    }
    return bars;
}
