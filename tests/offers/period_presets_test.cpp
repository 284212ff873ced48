/*
 * Checks the begin and end that PresetPeriod works out for a preset number and a given day, and
 * the conversion of date-times to day numbers and back. The day is passed in, so results do not
 * depend on the clock.
 */
#include "offers/period_presets.h"

namespace {

QDateTime At(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0, int Ms = 0)
{
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, Second, Ms));
}

// Periods include their last day up to its final millisecond.
QDateTime EndOf(int Year, int Month, int Day)
{
    return At(Year, Month, Day, 23, 59, 59, 999);
}

} // namespace

TEST(PeriodPresets, EachPresetAroundItsDay)
{
    struct Case {
        int Preset;
        QDate Today;
        QDateTime Begin, End;
    };
    // Preset 3 covers three whole months ending with the current one, so 31 January 2026 reaches
    // back to 1 November 2025. Preset 8 is tried on a Monday and a Sunday, the two edges of its
    // week.
    const QList<Case> cases = {
        {1, QDate(2026, 5, 15), At(2026, 1, 1), EndOf(2026, 12, 31)},
        {2, QDate(2026, 5, 15), At(2026, 4, 1), EndOf(2026, 6, 30)},
        {2, QDate(2026, 12, 31), At(2026, 10, 1), EndOf(2026, 12, 31)},
        {3, QDate(2026, 1, 31), At(2025, 11, 1), EndOf(2026, 1, 31)},
        {4, QDate(2026, 3, 10), At(2026, 2, 1), EndOf(2026, 3, 31)},
        {6, QDate(2024, 2, 10), At(2024, 2, 1), EndOf(2024, 2, 29)},
        // 17 December 2026 is a Thursday; weeks begin on Monday
        {7, QDate(2026, 12, 17), At(2026, 12, 7), EndOf(2026, 12, 20)},
        {8, QDate(2026, 12, 17), At(2026, 12, 14), EndOf(2026, 12, 20)},
        {8, QDate(2026, 12, 14), At(2026, 12, 14), EndOf(2026, 12, 20)},
        {8, QDate(2026, 12, 20), At(2026, 12, 14), EndOf(2026, 12, 20)},
        {9, QDate(2026, 12, 17), At(2026, 12, 17), EndOf(2026, 12, 17)},
    };
    for (const Case &c : cases) {
        const std::optional<Period> period = PresetPeriod(c.Preset, c.Today);
        ASSERT_TRUE(period) << c.Preset;
        EXPECT_EQ(period->Begin, c.Begin) << c.Preset << " " << c.Today.toString().toStdString();
        EXPECT_EQ(period->End, c.End) << c.Preset << " " << c.Today.toString().toStdString();
    }
    // The custom preset has no computed dates and yields an empty result.
    EXPECT_FALSE(PresetPeriod(CustomPeriodPreset, QDate(2026, 5, 15)));
}

TEST(PeriodPresets, StoredDaysKeepTheLastMillisecond)
{
    const QDateTime end = EndOf(2026, 6, 30);
    EXPECT_EQ(DaysToDateTime(DateTimeToDays(end)), end);
    // Day 0 is 30 December 1899, so noon on 1 January 1900 is 2.5.
    EXPECT_DOUBLE_EQ(DateTimeToDays(At(1900, 1, 1, 12)), 2.5);
}
