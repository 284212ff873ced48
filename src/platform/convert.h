#pragma once

#include <QDateTime>
#include <QString>

// Whole numbers typed or stored as text. Spaces around the digits are allowed;
// anything else, an empty text or a value out of range raises EConvertError
// "'%s' is not a valid integer value" with the text.
int StrToInt(const QString &Text);
qint64 StrToInt64(const QString &Text);
// A number in the local format: "," and "." both stand for the decimal
// separator; anything else raises EConvertError "'%s' is not a valid
// floating point value" with the text.
double StrToFloat(const QString &Text);
// A number as text in the local format, as a user types it and StrToFloat
// reads it back: up to 15 significant digits ("1234567.89", "1E20").
QString FloatToStr(double Value);

// Day 0 of the day numbers, 30 December 1899; a bare time belongs to it.
QDate DayZero();
// A moment as the platform's day number: days since 30 December 1899, the
// time of day as the fraction (for days before it the fraction is subtracted
// from the negative day, so -1.25 is 29 December 1899, 6:00). And back.
double DateTimeToDays(const QDateTime &Moment);
QDateTime DaysToDateTime(double Days);
// The whole days of the moment's date since 30 December 1899.
qint64 DateToDays(const QDate &Day);
