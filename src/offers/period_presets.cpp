/*
 * Turns a preset number and a day into a period, and converts date-times to and from a fractional
 * day count. PresetPeriod finds the first and last day, which Days widens to whole days. The two
 * conversions must share DayZero to stay inverse.
 */
#include "offers/period_presets.h"

#include <QTime>

#include <cmath>

namespace {

Period Days(QDate First, QDate Last)
{
    return {QDateTime(First, QTime(0, 0)), QDateTime(Last, QTime(23, 59, 59, 999))};
}

QDate MonthStart(QDate Day, int MonthsBack)
{
    return QDate(Day.year(), Day.month(), 1).addMonths(-MonthsBack);
}

QDate MonthEnd(QDate Day)
{
    return QDate(Day.year(), Day.month(), Day.daysInMonth());
}

} // namespace

std::optional<Period> PresetPeriod(int PRIndex, QDate Today)
{
    // dayOfWeek runs from 1 for Monday to 7, so a Sunday goes back six days.
    const QDate monday = Today.addDays(1 - Today.dayOfWeek());
    switch (PRIndex) {
    case 1:
        return Days(QDate(Today.year(), 1, 1), QDate(Today.year(), 12, 31));
    case 2: {
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // so 1 July to 30 September.
        const QDate first(Today.year(), (Today.month() - 1) / 3 * 3 + 1, 1);
        return Days(first, MonthEnd(first.addMonths(2)));
    }
    case 3:
        return Days(MonthStart(Today, 2), MonthEnd(Today));
    case 4:
        return Days(MonthStart(Today, 1), MonthEnd(Today));
    case 6:
        return Days(MonthStart(Today, 0), MonthEnd(Today));
    case 7:
        return Days(monday.addDays(-7), monday.addDays(6));
    case 8:
        return Days(monday, monday.addDays(6));
    case 9:
        return Days(Today, Today);
    default:
        return std::nullopt;
    }
}

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MillisecondsADay = 86400000.0;

} // namespace

double DateTimeToDays(const QDateTime &Value)
{
    return double(DayZero.daysTo(Value.date())) + Value.time().msecsSinceStartOfDay() / MillisecondsADay;
}

QDateTime DaysToDateTime(double Days)
{
    const double whole = std::floor(Days);
    // After floor the fraction is not negative, even before day zero: -1.25 is day -2 plus 0.75,
    // or 18:00. A fraction rounded up to 86400000 carries into the next day through addMSecs.
    const int msecs = int(std::lround((Days - whole) * MillisecondsADay));
    return QDateTime(DayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}
