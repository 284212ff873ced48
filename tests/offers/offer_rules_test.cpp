/*
 * Checks the calculation rules around the order tabs: preset and saved periods, day numbers, panel
 * height, loading progress, layout bytes, production bars and their SQL. The current date is
 * passed in as an argument, so results do not depend on the day of the run. Saved periods go
 * through QSettings, and their fixture sends the files to a temporary folder. Start and End build
 * the expected bounds; both belong to the period, which ends on a day's last millisecond and not
 * at the next midnight.
 */
#include "offers/offer_layouts.h"
#include "offers/offer_tabs.h"
#include "offers/order_period.h"
#include "offers/production_load.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime End(int Year, int Month, int Day)
{
    return QDateTime(QDate(Year, Month, Day), QTime(23, 59, 59, 999));
}

QDateTime Start(int Year, int Month, int Day)
{
    return QDateTime(QDate(Year, Month, Day), QTime(0, 0));
}

// One row of the table below: PresetPeriod gets PRIndex and Today and must return exactly Begin
// and End.
struct PresetCase {
    // Becomes the suffix of the test's name, so GoogleTest needs it unique and free of spaces and
    // punctuation.
    const char *Name;
    int PRIndex;
    QDate Today;
    QDateTime Begin;
    QDateTime End;
};

class PeriodPresetTest : public testing::TestWithParam<PresetCase> {};

TEST_P(PeriodPresetTest, GivesItsDaysFromMidnightToTheLastMillisecond)
{
    const PresetCase &c = GetParam();
    // Presets cover whole calendar units around Today, which need not be the last day: preset 2 on
    // 15 May runs to 30 June. Presets of several units reach backwards: preset 3 on 31 January
    // 2024 starts on 1 November 2023, and preset 7 on Monday 13 May starts a week earlier, on 6
    // May.
    const OrderPeriod period = PresetPeriod(c.PRIndex, c.Today);
    EXPECT_EQ(period.PRIndex, c.PRIndex);
    EXPECT_EQ(period.Begin, c.Begin);
    EXPECT_EQ(period.End, c.End);
}

// 2024-05-15 is a Wednesday; 2024-01-31 too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodPresetTest,
    testing::Values(PresetCase{"QuarterOn15May", 2, QDate(2024, 5, 15), Start(2024, 4, 1), End(2024, 6, 30)},
                    PresetCase{"ThreeMonthsOn31January", 3, QDate(2024, 1, 31), Start(2023, 11, 1), End(2024, 1, 31)},
                    PresetCase{"TwoMonths", 4, QDate(2024, 3, 31), Start(2024, 2, 1), End(2024, 3, 31)},
                    PresetCase{"Year", 1, QDate(2024, 5, 15), Start(2024, 1, 1), End(2024, 12, 31)},
                    PresetCase{"Month", 6, QDate(2024, 2, 10), Start(2024, 2, 1), End(2024, 2, 29)},
                    PresetCase{"WeekFromMonday", 8, QDate(2024, 5, 15), Start(2024, 5, 13), End(2024, 5, 19)},
                    PresetCase{"WeekOnSunday", 8, QDate(2024, 5, 19), Start(2024, 5, 13), End(2024, 5, 19)},
                    PresetCase{"TwoWeeks", 7, QDate(2024, 5, 13), Start(2024, 5, 6), End(2024, 5, 19)},
                    PresetCase{"Day", 9, QDate(2024, 5, 15), Start(2024, 5, 15), End(2024, 5, 15)}),
    [](const testing::TestParamInfo<PresetCase> &info) { return std::string(info.param.Name); });

class StoredPeriodTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must run before the code under test opens its settings, since setPath does not affect
        // QSettings objects that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Registry.filePath(QStringLiteral("user")));
    }
    QTemporaryDir Registry;
};

// A custom period comes back as saved; any other preset is recomputed from
// today, whatever dates were saved with it.
TEST_F(StoredPeriodTest, CustomKeepsItsDatesOthersFollowToday)
{
    const QDate today(2024, 5, 15);
    // The folder is new, so nothing is saved for this tab yet and the result is empty.
    EXPECT_FALSE(LoadOrderPeriod(QStringLiteral("OfferTab_3"), today));
    const OrderPeriod custom{CustomPeriod, Start(2023, 2, 3), End(2023, 3, 4)};
    SaveOrderPeriod(QStringLiteral("OfferTab_3"), custom);
    const auto loaded = LoadOrderPeriod(QStringLiteral("OfferTab_3"), today);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->PRIndex, CustomPeriod);
    EXPECT_EQ(loaded->Begin, custom.Begin);
    EXPECT_EQ(loaded->End, custom.End);

    // The 2020 dates are bait: preset 2 must ignore them and give the quarter around 15 May 2024.
    SaveOrderPeriod(QStringLiteral("OfferTab_3"), {2, Start(2020, 1, 1), End(2020, 1, 2)});
    const auto quarter = LoadOrderPeriod(QStringLiteral("OfferTab_3"), today);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->Begin, Start(2024, 4, 1));
    EXPECT_EQ(quarter->End, End(2024, 6, 30));
}

TEST(OrderPeriod, DaysCountFromTheLastDayOf1899)
{
    EXPECT_DOUBLE_EQ(DateTimeToDays(Start(1899, 12, 30)), 0.0);
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and noon adds the half.
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // The way back must round to the millisecond: a day ending in .999 has no exact fraction in a
    // double, and cutting it off could lose that millisecond.
    for (const QDateTime &value : {End(2024, 1, 31), Start(2024, 4, 1), QDateTime(QDate(2000, 2, 29), QTime(6, 30))})
        EXPECT_EQ(DaysToDateTime(DateTimeToDays(value)), value);
}

TEST(BatchPanelHeight, IsKeptBetweenAFifthAndFourFifthsOfTheTab)
{
    // For a tab of 500 the limits are 100 and 400; a height between them passes unchanged.
    EXPECT_EQ(ClampBatchPanelHeight(5, 500), 100);
    EXPECT_EQ(ClampBatchPanelHeight(450, 500), 400);
    EXPECT_EQ(ClampBatchPanelHeight(250, 500), 250);
    // A fifth of 333 is 66.6, so the limit is rounded, not cut.
    EXPECT_EQ(ClampBatchPanelHeight(0, 333), 67);
}

TEST(LoadProgressStep, MovesOnlyOnAWholePerCent)
{
    // ProgressStep updates this itself when it reports a move. It holds the row count of the last
    // move, not a per cent, hence 995 at the end: 99.5 already rounds to 100, and rows 996 to 1000
    // bring nothing new.
    int shown = 0;
    int moves = 0;
    for (int rows = 1; rows <= 1000; ++rows)
        moves += ProgressStep(1000, shown, rows) ? 1 : 0;
    // Rows 5, 15, ..., 995 each reach the next rounded per cent.
    EXPECT_EQ(moves, 100);
    EXPECT_EQ(shown, 995);
    int none = 0;
    // A total of zero rows must report no move instead of dividing by it.
    EXPECT_FALSE(ProgressStep(0, none, 5));
}

TEST(LayoutBytes, KeepsALayoutAndIgnoresDamagedBytes)
{
    LayoutBytes layout;
    layout.SetValues(LayoutBytes::Key(), {{QStringLiteral("V_ID"), QStringLiteral("1")}, {QStringLiteral("W_ID"), QStringLiteral("40")}});
    const LayoutBytes copy = LayoutBytes::FromHex(layout.ToHex());
    EXPECT_TRUE(copy.KeyExists(LayoutBytes::Key()));
    EXPECT_EQ(copy.Value(LayoutBytes::Key(), QStringLiteral("W_ID")), QStringLiteral("40"));

    // Damaged input must give a layout without the key, not an exception, so a caller can fall
    // back on KeyExists alone.
    QByteArray cut = layout.Bytes();
    cut.chop(3);
    for (const LayoutBytes &damaged : {LayoutBytes(cut), LayoutBytes::FromHex(QStringLiteral("ZZ")),
                                       LayoutBytes(QByteArray("not a layout")), LayoutBytes::FromHex(QString())})
        EXPECT_FALSE(damaged.KeyExists(LayoutBytes::Key()));
}

TEST(LoadBars, OneBarADayColouredByWeekday)
{
    // 2024-05-17 is a Friday.
    const QList<LoadRow> rows = {{QDate(2024, 5, 16), 4, 2.345, 1.26},
                                 {QDate(2024, 5, 18), 0, 1, 1},
                                 {QDate(2024, 5, 19), 3, 5.555, 2.04}};
    // The second argument counts the days after the first, so 2 gives three bars, 17 to 19 May.
    // The row of 16 May lies before the range and must not shift them.
    const QList<LoadBar> bars = LoadBars(QDate(2024, 5, 17), 2, LoadMeasure::Area, rows);
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars.at(0).Color, QColor(Qt::green));
    EXPECT_EQ(bars.at(1).Color, QColor(Qt::yellow));
    EXPECT_EQ(bars.at(2).Color, QColor(Qt::red));
    EXPECT_EQ(bars.at(0).Value, 0);
    // 18 May has a row with an area of 1 but no pieces, and its bar stays at zero like that of 17
    // May, which has no row.
    EXPECT_EQ(bars.at(1).Value, 0);
    EXPECT_DOUBLE_EQ(bars.at(2).Value, 5.56);
    EXPECT_TRUE(bars.at(2).Label.endsWith(QStringLiteral("19.5")));
    // Each measure has its own rounding: area to two decimals (5.555 gives 5.56), units to one
    // (1.26 gives 1.3), pieces whole.
    EXPECT_DOUBLE_EQ(LoadBars(QDate(2024, 5, 16), 0, LoadMeasure::Units, rows).at(0).Value, 1.3);
    EXPECT_DOUBLE_EQ(LoadBars(QDate(2024, 5, 16), 0, LoadMeasure::Pieces, rows).at(0).Value, 4);
}

TEST(ProductionLoadSql, RestrictsByWorkshopAndShiftOnlyWhenChosen)
{
    // Zero means not chosen, for the workshop and the shift alike, and must add no condition.
    const QString plain = ProductionLoadSql(QStringLiteral("select 1"), QStringLiteral("MANDATA"), 0, 0);
    EXPECT_FALSE(plain.contains(QStringLiteral("manid")));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("group by offers.MANDATA order by offers.MANDATA")));
    const QString both = ProductionLoadSql(QStringLiteral("select 1"), LoadDateField(3), 2, 5);
    EXPECT_TRUE(both.contains(QStringLiteral("offers.DATEOUT<=:DT2 and offers.manid=2 and offers.shiftid=5")));
}

} // namespace
