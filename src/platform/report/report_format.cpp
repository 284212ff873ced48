/*
 * Turns an expression's value into printed text, choosing by the value's type and whether a
 * display format is given, with the script's own conversion as the last resort.
 */
#include "platform/report/report_format.h"

#include "platform/dataset/field_value.h"
#include "platform/dataset/number_mask.h"
#include "platform/script/script_value.h"

#include <QDateTime>

namespace {

const QString TimeFormat = QStringLiteral("hh:mm:ss");

// A time without a date (from Time, or a time field) carries the script's day 0.
bool IsTimeOnly(const QDateTime &moment)
{
    // Midnight of day 0 is not taken for a time, so it prints as a date.
    return moment.date() == ScriptDateToQDateTime(0).date() && moment.time() != QTime(0, 0);
}

} // namespace

QString ReportDisplayText(const QVariant &value, const QString &displayFormat, const ScriptFormatSettings &settings)
{
    // Invalid and null values print as nothing, with or without a format.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    // A format takes precedence over the time-only rule below. Types it cannot shape, such as
    // strings, fall through and ignore it.
    if (!displayFormat.isEmpty()) {
        if (IsNumberValue(value))
            return FormatNumberMask(displayFormat, value.toDouble(), settings.decimalSeparator, settings.thousandSeparator);
        if (type == QMetaType::QDate)
            return value.toDate().toString(displayFormat);
        if (type == QMetaType::QTime)
            return value.toTime().toString(displayFormat);
        if (type == QMetaType::QDateTime)
            return value.toDateTime().toString(displayFormat);
    }
    if (type == QMetaType::QTime)
        return value.toTime().toString(TimeFormat);
    if (type == QMetaType::QDateTime && IsTimeOnly(value.toDateTime()))
        return value.toDateTime().time().toString(TimeFormat);
    return ScriptValue::FromVariant(value).ToString(settings);
}
