#pragma once

#include "platform/dataset/field_type.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Process-wide formats of field texts. Set them at start-up, before other
// threads read fields.
struct FieldFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(' '); // of display formats
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
};
const FieldFormatSettings &FieldFormats();
void SetFieldFormats(const FieldFormatSettings &settings);

// An invalid QVariant or one holding a null value: a field without a value.
bool IsNullValue(const QVariant &value);
// A QVariant holding a number of any width.
bool IsNumberValue(const QVariant &value);

// The value in the QVariant type of the field type (see field_type.h); NULL
// stays NULL. A moment becomes its day number in a number type and a number
// its day in a date type; bytes convert only to texts and bytes. Raises
// EConvertError when the value does not convert.
QVariant ToFieldValue(FieldType type, const QVariant &value);

// A value as its field shows it: numbers with the decimal separator (up to
// 15 significant digits, "1E20" beyond them), dates in
// the short date format, a date-time with its time only when it has one,
// booleans "True"/"False", bytes as they are (Latin-1); NULL gives "".
QString FieldValueToText(FieldType type, const QVariant &value);
// The reverse; an empty text is NULL except for texts, a boolean may be the
// start of "True" or "False". Raises EConvertError.
QVariant TextToFieldValue(FieldType type, const QString &text);

// Date and time texts of the current formats. TextToDate accepts a date
// alone; TextToDateTime a date with an optional time; TextToTime a time.
// They return an invalid QDateTime when the text does not convert.
QString DateTimeToText(FieldType type, const QDateTime &value);
QDateTime TextToDate(const QString &text);
QDateTime TextToDateTime(const QString &text);
QDateTime TextToTime(const QString &text);

// Order of two values of one field: NULL first, then by the type's order
// (texts case-sensitive). Negative, 0 or positive.
int CompareFieldValues(FieldType type, const QVariant &a, const QVariant &b);
