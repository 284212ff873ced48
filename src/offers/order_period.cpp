/*
 * Turns a preset number and a day into a begin and end time, and keeps such periods in the current
 * user's registry. LoadOrderPeriod starts from default values, overlays what it can read and
 * passes the result through PresetPeriod, so a stored relative preset moves along with Today.
 * SaveOrderPeriod writes the three values that loading reads.
 */
#include "offers/order_period.h"

#include "foundation/utils/registry.h"

#include <QtMath>

namespace {

QDateTime StartOf(const QDate &Day)
{
    return QDateTime(Day, QTime(0, 0));
}

QDateTime EndOf(const QDate &Day)
{
    return QDateTime(Day, QTime(23, 59, 59, 999));
}

QDate MonthStart(const QDate &Day, int MonthsBack)
{
    // Crosses the year where needed: a day in January 2024 with MonthsBack 2 gives 1 November
    // 2023.
    return QDate(Day.year(), Day.month(), 1).addMonths(-MonthsBack);
}

QDate MonthEnd(const QDate &Day)
{
    return QDate(Day.year(), Day.month(), Day.daysInMonth());
}

QDate WeekStart(const QDate &Day)
{
    // Qt numbers Monday 1 to Sunday 7, so a Wednesday goes back 2 days and a Sunday 6.
    return Day.addDays(1 - Day.dayOfWeek());
}

} // namespace

OrderPeriod PresetPeriod(int PRIndex, const QDate &Today, const OrderPeriod &Custom)
{
    OrderPeriod period{PRIndex, {}, {}};
    switch (PRIndex) {
    case 1:
        period.Begin = StartOf(QDate(Today.year(), 1, 1));
        period.End = EndOf(QDate(Today.year(), 12, 31));
        break;
    case 2: {
        // Integer division finds the quarter: for August (8 - 1) / 3 * 3 + 1 is 7, so the period
        // runs from 1 July to 30 September.
        const QDate first(Today.year(), (Today.month() - 1) / 3 * 3 + 1, 1);
        period.Begin = StartOf(first);
        period.End = EndOf(MonthEnd(first.addMonths(2)));
        break;
    }
    case 3:
    case 4:
        // The current month counts as one of the months: in May, preset 3 begins on 1 March and
        // preset 4 on 1 April.
        period.Begin = StartOf(MonthStart(Today, PRIndex == 3 ? 2 : 1));
        period.End = EndOf(MonthEnd(Today));
        break;
    case 6:
        period.Begin = StartOf(MonthStart(Today, 0));
        period.End = EndOf(MonthEnd(Today));
        break;
    case 7:
    case 8:
        // Preset 7 is the previous week and the current one, 14 days ending on this Sunday.
        period.Begin = StartOf(WeekStart(Today).addDays(PRIndex == 7 ? -7 : 0));
        period.End = EndOf(WeekStart(Today).addDays(6));
        break;
    case 9:
        period.Begin = StartOf(Today);
        period.End = EndOf(Today);
        break;
    default:
        period = {CustomPeriod, Custom.Begin, Custom.End};
        break;
    }
    return period;
}

QString OrderPeriodKey(const QString &Name)
{
    return QStringLiteral("Software\\Qel\\Brelmox\\PConfig\\") + Name;
}

std::optional<OrderPeriod> LoadOrderPeriod(const QString &Name, const QDate &Today)
{
    const QString key = OrderPeriodKey(Name);
    if (!RegistryKeyExists(RegistryCurrentUser, key))
        return std::nullopt;
    // The design state: three months, the custom dates today.
    OrderPeriod stored{3, StartOf(Today), EndOf(Today)};
    const auto readDate = [&](const QString &value, QDateTime &target) {
        bool ok = false;
        const double days = LoadStringFromRegistry(RegistryCurrentUser, key, value).toDouble(&ok);
        if (ok)
            target = DaysToDateTime(days);
    };
    readDate(QStringLiteral("BeginDate"), stored.Begin);
    readDate(QStringLiteral("EndDate"), stored.End);
    // The default 0 lies outside 1 to 9, so a missing PRIndex keeps preset 3.
    const int preset = LoadIntegerFromRegistry(RegistryCurrentUser, key, QStringLiteral("PRIndex"), 0);
    if (preset >= 1 && preset <= 9)
        stored.PRIndex = preset;
    return PresetPeriod(stored.PRIndex, Today, stored);
}

void SaveOrderPeriod(const QString &Name, const OrderPeriod &Period)
{
    // 17 significant digits bring a double back exactly. With 6 digits an end of day such as
    // 45000.99999998843 would be stored as 45001, midnight of the next day.
    SaveStringsToRegistry(RegistryCurrentUser, OrderPeriodKey(Name),
                          {{QStringLiteral("BeginDate"), QString::number(DateTimeToDays(Period.Begin), 'g', 17)},
                           {QStringLiteral("EndDate"), QString::number(DateTimeToDays(Period.End), 'g', 17)},
                           {QStringLiteral("PRIndex"), QString::number(Period.PRIndex)}});
}
