/*
 * Turns a date and time into text in one pass over the format. Each step takes a quoted stretch or
 * a run of one repeated character, appends its text and moves past it. A flag carried from step to
 * step decides whether "m" is a minute or a month, and month and day names come from the default
 * locale.
 */
#include "foundation/utils/date_format.h"

#include <QLocale>

namespace {

QString Padded(int value, int width)
{
    // The width is a minimum: 5 at width 2 gives "05", but 12 at width 1 stays "12".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString FormatDateTime(const QString &Format, const QDateTime &Value)
{
    const QLocale locale;
    const QDate date = Value.date();
    const QTime time = Value.time();
    QString result;
    // Set by an hour run and cleared by the next run of another letter; quotes and separators
    // leave it alone. In "hh:mm dd.mm" the first "mm" is therefore the minute and the second the
    // month.
    bool afterHour = false;
    qsizetype at = 0;
    while (at < Format.size()) {
        const QChar c = Format.at(at);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote that is never closed takes the rest of the format: end becomes the size, and
            // at lands one past it, which stops the loop.
            const qsizetype close = Format.indexOf(c, at + 1);
            const qsizetype end = close < 0 ? Format.size() : close;
            result += Format.mid(at + 1, end - at - 1);
            at = end + 1;
            continue;
        }
        const QChar letter = c.toLower();
        qsizetype run = 1;
        // Letter case is ignored while counting, so "Yyyy" is one run of four.
        while (at + run < Format.size() && Format.at(at + run).toLower() == letter)
            ++run;
        const int count = int(run);
        bool hour = false;
        switch (letter.unicode()) {
        case 'y': result += count <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4); break;
        case 'm':
            // Three or more letters mean the month's name even right after an hour.
            if (afterHour && count <= 2)
                result += Padded(time.minute(), count);
            else if (count >= 4)
                result += locale.monthName(date.month(), QLocale::LongFormat);
            else if (count == 3)
                result += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                result += Padded(date.month(), count);
            break;
        case 'd':
            if (count >= 4)
                result += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (count == 3)
                result += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                result += Padded(date.day(), count);
            break;
        case 'h':
            result += Padded(time.hour(), qMin(count, 2));
            hour = true;
            break;
        case 'n': result += Padded(time.minute(), qMin(count, 2)); break;
        case 's': result += Padded(time.second(), qMin(count, 2)); break;
        case 'z': result += Padded(time.msec(), count >= 3 ? 3 : 1); break;
        // Copied from Format rather than from the lowered letter, so unknown letters keep their
        // case.
        default: result += Format.mid(at, run); break;
        }
        // A minute may follow an hour after separators such as ":".
        if (hour)
            afterHour = true;
        else if (letter.isLetter())
            afterHour = false;
        at += run;
    }
    return result;
}

QString FormatMonthYear(const QDate &Date)
{
    return Padded(Date.month(), 2) + u'.' + Padded(Date.year(), 4);
}
