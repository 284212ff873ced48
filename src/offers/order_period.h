#pragma once

#include "platform/convert.h" // the stored days: DateTimeToDays, DaysToDateTime

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The period of an orders tab and its presets, as the period dialog keeps
// them under "Software\Qel\Brelmox\PConfig\<name>": BeginDate and EndDate as
// floating-point days since 30 December 1899, PRIndex the preset.
struct OrderPeriod {
    // 1 year, 2 quarter, 3 three months, 4 two months, 5 custom, 6 month,
    // 7 two weeks, 8 week, 9 day.
    int PRIndex = 3;
    QDateTime Begin;
    QDateTime End;
};

constexpr int CustomPeriod = 5;

// The period of a preset relative to Today: a begin at 00:00 and an end at
// the last millisecond of its day, weeks from Monday. The custom preset and
// an unknown one keep Custom's dates (an unknown one becomes custom).
OrderPeriod PresetPeriod(int PRIndex, const QDate &Today, const OrderPeriod &Custom = {});

// The stored period of Name, recomputed for Today unless it is custom;
// nullopt when the key is missing. Unreadable values are skipped.
std::optional<OrderPeriod> LoadOrderPeriod(const QString &Name, const QDate &Today);
void SaveOrderPeriod(const QString &Name, const OrderPeriod &Period);
QString OrderPeriodKey(const QString &Name);
