#pragma once

#include <QString>
#include <QVariant>

struct ScriptFormatSettings;

// The text a memo prints for an expression's value. A display format shapes
// numbers as a digit mask ("#,##0.00") and dates and times as a QDateTime
// format ("dd.MM.yyyy hh:mm"); other values, and every value without a
// format, print as the script shows them: a date in the settings' date
// format, a moment of day 0 as its time only.
QString ReportDisplayText(const QVariant &value, const QString &displayFormat, const ScriptFormatSettings &settings);
