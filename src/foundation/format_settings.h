#pragma once

#include <QChar>
#include <QString>

// Process-wide number formatting: numbers stored as texts are written with
// this decimal separator and read back accepting both "." and ",".
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);

// Process-wide short date format (a Qt date format such as "dd.MM.yyyy"):
// dates shown as texts and texts read as dates, such as the dates a user
// types into a condition of the orders list.
QString ShortDateFormat();
void SetShortDateFormat(const QString &format);
