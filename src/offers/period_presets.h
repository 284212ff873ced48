#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// The period presets of the period dialog, by their number (PRIndex):
// 1 year, 2 quarter, 3 three months, 4 two months, 5 custom, 6 month,
// 7 two weeks, 8 week, 9 day. Weeks begin on Monday; a period ends at the
// last millisecond of its last day.
struct Period {
    QDateTime Begin;
    QDateTime End;
};
constexpr int CustomPeriodPreset = 5;
// The preset's period around Today; Custom (and an unknown number) none.
std::optional<Period> PresetPeriod(int PRIndex, QDate Today);

// A date and time as days since 30 December 1899 (the stored period bounds).
double DateTimeToDays(const QDateTime &Value);
QDateTime DaysToDateTime(double Days);
