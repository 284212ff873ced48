#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A date and time written in the system's own format notation, as users
// type it into numbering templates and report texts: yyyy and yy the year;
// mmmm, mmm, mm and m the month (minutes when right after an hour); dddd,
// ddd, dd and d the day; hh and h the hour; nn and n the minute; ss and s
// the second; zzz and z the milliseconds. Letters compare without regard to
// case; text between quotes and every other character stand as written.
QString FormatDateTime(const QString &Format, const QDateTime &Value);

// The month as two digits, "." and the year as four: "03.2024". Names the
// month folders of batches and job files.
QString FormatMonthYear(const QDate &Date);
