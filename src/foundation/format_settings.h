#pragma once

#include <QChar>
#include <QString>

// Process-wide number formatting: numbers stored as texts are written with
// this decimal separator and read back accepting both "." and ",".
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// Groups digits by three where a number mask asks for it ("###,##0.00"); a
// space by default, as the users read numbers ("1 234 567.89").
QChar ThousandSeparator();
void SetThousandSeparator(QChar separator);

// Process-wide short date format (a Qt date format such as "dd.MM.yyyy"):
// dates shown as texts and texts read as dates, such as the dates a user
// types into a condition of the orders list.
QString ShortDateFormat();
void SetShortDateFormat(const QString &format);
