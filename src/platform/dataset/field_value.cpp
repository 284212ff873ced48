/*
 * Converts values between the field types, to and from text, and orders them for sorting.
 * ToFieldValue brings a value to the one QVariant type its field type uses; it passes texts to
 * TextToFieldValue, which parses them and, for whole numbers, calls back to have the range
 * checked. FieldValueToText goes the other way. NULL passes through as an invalid QVariant, and
 * what does not fit ends in NotConvertible, which raises EConvertError. The date and time formats
 * are shared by the whole process, so changing them affects each later conversion.
 */
#include "platform/dataset/field_value.h"

#include "platform/convert.h"
#include "platform/errors.h"

#include <QLocale>

#include <cmath>

namespace {

// Created at the first call. FieldFormats returns a reference to this same object, so a caller
// that keeps it sees later changes by SetFieldFormats.
FieldFormatSettings &Settings()
{
    static FieldFormatSettings settings;
    return settings;
}

// Being noreturn, it can end a switch case or a function that returns a value without a break or
// return after it.
[[noreturn]] void NotConvertible(FieldType type, const QString &text)
{
    const char *message = "{Значение '%s' не подходит для поля}";
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: message = "{Значение '%s' не является допустимым целым числом}"; break;
    case FieldType::Float: message = "{Значение '%s' не является числом}"; break;
    case FieldType::Boolean: message = "{Значение '%s' не является логическим значением}"; break;
    case FieldType::Date: message = "{Значение '%s' не является датой}"; break;
    case FieldType::Time: message = "{Значение '%s' не является временем}"; break;
    case FieldType::DateTime: message = "{Значение '%s' не является датой и временем}"; break;
    default: break;
    }
    // A long text is cut to 100 characters to keep the message readable.
    throw EConvertError(QString::fromUtf8(message), {text.left(100)});
}

// Parsing accepts one or two digits where the format writes two.
QString LenientFormat(QString format)
{
    for (const char *pair : {"dd", "MM", "hh", "HH", "mm", "ss"}) {
        const QString doubled = QString::fromLatin1(pair);
        // Three letters in a row stand for a name (ddd, MMM) in Qt's formats, so such a format
        // keeps that part. Otherwise "dd.MM.yyyy hh:mm" becomes "d.M.yyyy h:m", which accepts both
        // "5.3.2024 9:05" and "05.03.2024 09:05".
        if (!format.contains(doubled + doubled.at(0)))
            format.replace(doubled, doubled.left(1));
    }
    return format;
}

// The first format that fits the whole trimmed text wins; an invalid QDateTime means that none
// did.
QDateTime ParseWith(const QString &text, const QStringList &formats)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : formats) {
        const QDateTime value = QDateTime::fromString(trimmed, LenientFormat(format));
        if (value.isValid())
            return value;
    }
    return {};
}

// With "hh:mm:ss" as the long format, "9:05:07", "9:05:07.250" and "9:05" are all read.
QStringList TimeFormats()
{
    const QString &time = Settings().LongTimeFormat;
    return {time, time + QStringLiteral(".zzz"), QStringLiteral("hh:mm")};
}

double TextToFloat(const QString &text, bool *ok)
{
    QString normal = text.trimmed();
    // A comma is a decimal mark here, never a group separator: "3,5" is 3.5, while "1,234.5"
    // becomes "1.234.5" and is refused.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    return QLocale::c().toDouble(normal, ok);
}

// Clears the part the type does not hold, so that two values of the same day, or of the same time,
// compare equal in CompareFieldValues.
QDateTime NormalDateTime(FieldType type, QDateTime value)
{
    if (type == FieldType::Date)
        return QDateTime(value.date(), QTime(0, 0));
    if (type == FieldType::Time)
        return QDateTime(DayZero(), value.time());
    return value;
}

bool IsMoment(int source)
{
    return source == QMetaType::QDateTime || source == QMetaType::QDate || source == QMetaType::QTime;
}

template <typename T>
int Order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

const FieldFormatSettings &FieldFormats()
{
    return Settings();
}

void SetFieldFormats(const FieldFormatSettings &settings)
{
    Settings() = settings;
}

bool IsBlobType(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::WideMemo || type == FieldType::Blob ||
           type == FieldType::Graphic;
}

bool IsTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo ||
           type == FieldType::WideMemo;
}

bool IsDateTimeType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

bool IsNumberType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt ||
           type == FieldType::Float;
}

bool IsNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool IsNumberValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// NULL stays NULL for every type. A result that is not NULL has the QVariant type documented at
// FieldType, which CompareFieldValues and the Field accessors build on.
QVariant ToFieldValue(FieldType type, const QVariant &value)
{
    if (IsNullValue(value))
        return {};
    const int source = value.typeId();
    // A text into a text field stays as it is: the usual case, kept short.
    if (source == QMetaType::QString)
        return IsTextType(type) ? value : TextToFieldValue(type, value.toString());
    // A moment read as a number is its day number, whole for whole numbers.
    if (IsMoment(source) && IsNumberType(type)) {
        // The inner call turns a QDate or QTime into a QDateTime first. 31 December 1899 18:00 is
        // then 1.75 for a Float and 1 for an Integer; the outer call applies the range of the
        // target type, so a SmallInt refuses days above 32767.
        const QDateTime moment = ToFieldValue(FieldType::DateTime, value).toDateTime();
        return ToFieldValue(type, type == FieldType::Float ? QVariant(DateTimeToDays(moment))
                                                           : QVariant(qlonglong(DateToDays(moment.date()))));
    }
    const bool number = IsNumberValue(value);
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        if (source == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // The type matters only for a QDateTime: as it is neither Date nor Time, the date is
        // written, followed by the time unless that is midnight.
        return FieldValueToText(FieldType::WideString, value);
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // A float must be whole; both sources then meet the same range.
        qlonglong whole = 0;
        if (source == QMetaType::Double) {
            const double real = value.toDouble();
            // The size is tested before the cast, because casting a double outside the integer's
            // range is undefined. The bound lets 2147483648.0 through, which the range check below
            // then refuses, while -2147483648.0 is a valid Integer. NaN fails the first
            // comparison.
            ok = real == std::trunc(real) && std::abs(real) <= 2147483648.0;
            whole = ok ? qlonglong(real) : 0;
        } else if (source == QMetaType::Int) {
            // Reads the int in place, without a conversion; this is valid only because the type
            // was just checked.
            whole = *static_cast<const int *>(value.constData());
        } else {
            ok = number || source == QMetaType::Bool;
            whole = value.toLongLong();
        }
        const bool small = type == FieldType::SmallInt;
        if (!ok || whole < (small ? -32768 : -2147483648LL) || whole > (small ? 32767 : 2147483647LL))
            NotConvertible(type, value.toString());
        // A SmallInt is an int too; only its range differs.
        return int(whole);
    }
    case FieldType::LargeInt: {
        const qlonglong whole = value.toLongLong(&ok);
        // The bound is 2 to the power 63. The comparison is strict because the largest qlonglong
        // has no exact double: the nearest one is the bound itself, already out of range.
        if (source == QMetaType::Double)
            ok = std::abs(value.toDouble()) < 9223372036854775808.0;
        if (!ok || !(number || source == QMetaType::Bool))
            NotConvertible(type, value.toString());
        return whole;
    }
    case FieldType::Float: {
        const double real = value.toDouble(&ok);
        if (!ok || !(number || source == QMetaType::Bool))
            NotConvertible(type, value.toString());
        return real;
    }
    case FieldType::Boolean:
        if (source == QMetaType::Bool)
            return value;
        if (!number)
            NotConvertible(type, value.toString());
        // Any number but zero is true, 0.5 included.
        return value.toDouble() != 0.0;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        if (source == QMetaType::QDateTime)
            return NormalDateTime(type, value.toDateTime());
        if (source == QMetaType::QDate)
            return NormalDateTime(type, QDateTime(value.toDate(), QTime(0, 0)));
        if (source == QMetaType::QTime)
            return NormalDateTime(type, QDateTime(DayZero(), value.toTime()));
        // A number written into a date names its day, from 1 January 1 to 31 December 9999.
        if (number && value.toDouble() >= -693593.0 && value.toDouble() < 2958466.0)
            return NormalDateTime(type, DaysToDateTime(value.toDouble()));
        // Reached by booleans, bytes and numbers outside the range above. It does not return, so
        // control never falls into the byte types.
        NotConvertible(type, value.toString());
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        if (source == QMetaType::QByteArray)
            return value;
        NotConvertible(type, value.toString());
    case FieldType::Unknown:
        break;
    }
    NotConvertible(type, value.toString());
}

// The value's own type picks the form; the field type only tells DateTimeToText which parts to
// write.
QString FieldValueToText(FieldType type, const QVariant &value)
{
    if (IsNullValue(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Double: return FloatToStr(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: return DateTimeToText(type, value.toDateTime());
    // Latin-1 maps each byte to one character, and TextToFieldValue uses it for the way back: byte
    // E9 becomes U+00E9 and then E9 again.
    case QMetaType::QByteArray: return QString::fromLatin1(value.toByteArray());
    default: return value.toString();
    }
}

QVariant TextToFieldValue(FieldType type, const QString &text)
{
    // Must precede the blank test: an empty text is a value in a text field, but NULL in the other
    // types.
    if (IsTextType(type))
        return text;
    if (text.trimmed().isEmpty())
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            NotConvertible(type, text);
        // Parsed as 64 bits first, then narrowed: "70000" is a number, yet ToFieldValue refuses it
        // for a SmallInt.
        return ToFieldValue(type, number);
    }
    case FieldType::Float: {
        const double number = TextToFloat(text, &ok);
        if (!ok)
            NotConvertible(type, text);
        return number;
    }
    case FieldType::Boolean: {
        // The start of a boolean's text is enough: "T", "fal".
        const QString word = text.trimmed();
        // The word must be a beginning of "True", not the reverse: "tr" fits, "Trues" does not. An
        // empty word would fit too, but blank texts have already returned. "Yes" raises here,
        // although AsBoolean reads it as true in a text field.
        if (QStringLiteral("True").startsWith(word, Qt::CaseInsensitive))
            return true;
        if (QStringLiteral("False").startsWith(word, Qt::CaseInsensitive))
            return false;
        NotConvertible(type, text);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const QDateTime value = type == FieldType::Date   ? TextToDate(text)
                                : type == FieldType::Time ? TextToTime(text)
                                                          : TextToDateTime(text);
        if (!value.isValid())
            NotConvertible(type, text);
        return value;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: return text.toLatin1();
    default: break;
    }
    NotConvertible(type, text);
}

QString DateTimeToText(FieldType type, const QDateTime &value)
{
    const FieldFormatSettings &formats = Settings();
    if (type == FieldType::Time)
        return value.time().toString(formats.LongTimeFormat);
    const QString date = value.date().toString(formats.ShortDateFormat);
    // Midnight is left out, so a DateTime without a time of day shows as a plain date;
    // TextToDateTime accepts that form and reads it back as midnight.
    if (type == FieldType::Date || value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(formats.LongTimeFormat);
}

QDateTime TextToDate(const QString &text)
{
    return ParseWith(text, {Settings().ShortDateFormat});
}

QDateTime TextToDateTime(const QString &text)
{
    // The date alone comes first, then the date with each time format; with "dd.MM.yyyy" set,
    // "5.3.2024 9:05" is matched by the last one.
    QStringList formats{Settings().ShortDateFormat};
    for (const QString &time : TimeFormats())
        formats << Settings().ShortDateFormat + QLatin1Char(' ') + time;
    return ParseWith(text, formats);
}

QDateTime TextToTime(const QString &text)
{
    const QDateTime value = ParseWith(text, TimeFormats());
    // A format without a date gives Qt's default day, so the time is moved to DayZero, the day
    // each Time value carries. An invalid result is passed on for the caller to report.
    return value.isValid() ? QDateTime(DayZero(), value.time()) : value;
}

// Returns a negative number, zero or a positive number. Texts are ordered by their UTF-16 units,
// with regard to case: "B" comes before "a".
int CompareFieldValues(FieldType type, const QVariant &a, const QVariant &b)
{
    // Texts are compared in place, before anything else: sorting a large data
    // set compares them often (a NULL text is no QString).
    if (IsTextType(type) && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return static_cast<const QString *>(a.constData())->compare(*static_cast<const QString *>(b.constData()));
    const bool nullA = IsNullValue(a);
    const bool nullB = IsNullValue(b);
    // NULL sorts before any value: with only a NULL this is 0 - 1 = -1, with only b NULL it is 1,
    // and two NULLs are equal.
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return Order(a.toLongLong(), b.toLongLong());
    case FieldType::Float: return Order(a.toDouble(), b.toDouble());
    case FieldType::Boolean: return Order(a.toBool(), b.toBool());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return Order(a.toDateTime(), b.toDateTime());
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: return Order(a.toByteArray(), b.toByteArray());
    default: return a.toString().compare(b.toString());
    }
}
