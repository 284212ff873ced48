/*
 * Converts text to numbers and moments to day counts from 1899-12-30, and back. The parsers trim
 * the text and raise EConvertError, quoting the untrimmed original, when it does not convert.
 */
#include "platform/convert.h"

#include "platform/dataset/field_value.h"
#include "platform/dataset/number_mask.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void RaiseNotAnInteger(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {Text});
}

} // namespace

int StrToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        RaiseNotAnInteger(Text);
    return value;
}

qint64 StrToInt64(const QString &Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (!ok)
        RaiseNotAnInteger(Text);
    return value;
}

double StrToFloat(const QString &Text)
{
    QString normal = Text.trimmed();
    // Both decimal marks are accepted: "1,5" gives 1.5. With two marks, "1.234,5" becomes
    // "1.234.5" and is refused.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    // Qt parses "inf" and "nan" successfully, so finiteness is tested separately.
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%s' is not a valid floating point value"), {Text});
    return value;
}

QString FloatToStr(double Value)
{
    return FormatGeneralNumber(Value, 15, FieldFormats().DecimalSeparator);
}

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

qint64 DateToDays(const QDate &Day)
{
    return DayZero().daysTo(Day);
}

double DateTimeToDays(const QDateTime &Moment)
{
    const double days = double(DateToDays(Moment.date()));
    const double fraction = Moment.time().msecsSinceStartOfDay() / 86'400'000.0;
    // Before day zero the time still counts away from zero: 1899-12-29 06:00 is -1.25, not -0.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DaysToDateTime(double Days)
{
    const double whole = std::trunc(Days);
    const double fraction = std::fabs(Days - whole);
    const qint64 msecs = qint64(std::llround(fraction * 86'400'000.0));
    // Rounding can reach a full 86,400,000 ms, which QTime would wrap to midnight of the same day;
    // the cap keeps 23:59:59.999.
    return QDateTime(DayZero().addDays(qint64(whole)), QTime(0, 0).addMSecs(int(std::min<qint64>(msecs, 86'399'999))));
}
