/*
 * Checks the rules by which orders are picked for batches and production days, and the comparison
 * of two designs. The builders return an OfferCondition whose SQL, bound values and readable text
 * are compared separately, because the SQL goes to the database and the text to the user. Most
 * tests walk a table of cases, with the title traced so that a failure names its row. The
 * conditions are compared as exact strings, so a changed space or bracket in a builder fails here.
 */
#include "foundation/format_settings.h"
#include "offers/batch_filters.h"
#include "offers/design_check.h"
#include "offers/order_selection.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(BatchViewCondition, ListsTheOrdersOfTheBatchView)
{
    const OfferCondition noGlobal;
    const struct {
        const char *Title;
        // The braces hold the view, the batch level, the current batch ID, the selected IDs and
        // the ZTYPE wanted among free orders. Level 1 uses PARTID and level n uses PART(n-1)ID, so
        // level 3 gives PART2ID and level 5 gives PART4ID.
        BatchViewChoice Choice;
        QString Sql;
    } cases[] = {
        {"current batch, level 1", {BatchView::Current, 1, 57, {}, 0}, QStringLiteral("PARTID = 57")},
        {"current batch, level 3", {BatchView::Current, 3, 57, {}, 0}, QStringLiteral("PART2ID = 57")},
        {"no current batch", {BatchView::Current, 1, 0, {}, 0}, QStringLiteral("PARTID = -1")},
        {"selected batches",
         {BatchView::Selected, 1, 0, {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("8")}, 0},
         QStringLiteral("PARTID = -1 or PARTID = 3 or PARTID = 8")},
        {"selected batches, text that is no ID", {BatchView::Selected, 2, 0, {QStringLiteral("3 or 1=1")}, 0},
         QStringLiteral("PART1ID = -1")},
        {"free orders", {BatchView::Free, 1, 0, {}, 0},
         QStringLiteral("( ((PARTID = 0) OR (PARTID IS NULL)) and ZTYPE = 0 )")},
        {"free queue, level 5", {BatchView::Free, 5, 0, {}, 2},
         QStringLiteral("( ((PART4ID = 0) OR (PART4ID IS NULL)) and ZTYPE = 2 )")},
    };
    // The selected view starts with -1, so the condition stays valid SQL when no ID is left. Of
    // "3", "0" and "8" the nought is dropped, and "3 or 1=1" is no number, so only the -1 remains.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        const OfferCondition condition = BatchOffersCondition(c.Choice, noGlobal);
        EXPECT_EQ(condition.Sql, c.Sql);
        EXPECT_TRUE(condition.Values.isEmpty());
    }
}

TEST(BatchViewCondition, FreeOrdersJoinTheGlobalConditionWithItsValuesNotItsLabel)
{
    // The label carries an unquoted O'Brien that would not parse as SQL, so the joined condition
    // has to take the Sql part with its :GF1 marker and pass the value along under that name.
    const OfferCondition global{QStringLiteral("( CLIENTNAME = :GF1 )"), QStringLiteral("( Заказчик = O'Brien )"),
                                {{QStringLiteral("GF1"), QStringLiteral("O'Brien")}}};
    const OfferCondition condition = BatchOffersCondition({BatchView::Free, 1, 0, {}, 0}, global);
    EXPECT_EQ(condition.Sql,
              QStringLiteral("( ((PARTID = 0) OR (PARTID IS NULL)) and ZTYPE = 0 ) and ( CLIENTNAME = :GF1 )"));
    EXPECT_EQ(condition.Values, global.Values);
    EXPECT_EQ(condition.Text, global.Text);
    // the other views leave the global condition out
    EXPECT_EQ(BatchOffersCondition({BatchView::Current, 1, 9, {}, 0}, global).Sql, QStringLiteral("PARTID = 9"));
}

TEST(ProductionDayCondition, FiltersTheDayOfTheDateKindAndTheChosenWorkerAndShift)
{
    const QDate day(2026, 3, 14);
    const struct {
        // Kind chooses the date field, and -1 ends at the same field as 7. A worker or shift of 0
        // means no restriction and adds no AND part.
        int Kind;
        int Worker;
        int Shift;
        QString Sql;
    } cases[] = {
        {2, 4, 0, QStringLiteral("ZMAKEDATE = :PRDAY AND MANID = 4")},
        {0, 0, 0, QStringLiteral("MANDATA = :PRDAY")},
        {6, 0, 3, QStringLiteral("Part2Date = :PRDAY AND SHIFTID = 3")},
        {7, 1, 2, QStringLiteral("ZREADYD = :PRDAY AND MANID = 1 AND SHIFTID = 2")},
        {-1, 0, 0, QStringLiteral("ZREADYD = :PRDAY")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Kind);
        const OfferCondition condition = ProductionDayCondition(c.Kind, day, c.Worker, c.Shift);
        EXPECT_EQ(condition.Sql, c.Sql);
        // The day is bound as a date with time 00:00, not written into the SQL text.
        EXPECT_EQ(condition.Values.value(QStringLiteral("PRDAY")).toDateTime(), QDateTime(day, QTime(0, 0)));
    }
    // Two conditions built alike must compare equal; otherwise the inequality for the next day
    // below would prove nothing.
    EXPECT_EQ(ProductionDayCondition(2, day, 4, 0).Values, ProductionDayCondition(2, day, 4, 0).Values);
    EXPECT_NE(ProductionDayCondition(2, day, 4, 0).Values, ProductionDayCondition(2, day.addDays(1), 4, 0).Values);
}

TEST(BatchList, TheLevelNamesItsTableAndOrderFieldAndTheDatesAreBound)
{
    // The table is aliased as Parts at both levels, so the rest of the query can refer to parts.id
    // whichever table is read. Level 2 reads parts1 and matches Part1ID.
    const QString second = BatchListSql(2);
    EXPECT_TRUE(second.contains(QStringLiteral("from parts1 as Parts where ZDATE >= :DT1 and ZDATE <= :DT2")));
    EXPECT_TRUE(second.contains(QStringLiteral("o.Part1ID = parts.id")));
    EXPECT_TRUE(second.contains(QStringLiteral("offers.Part1ID = parts.id rows 1")));
    EXPECT_TRUE(BatchListSql(1).contains(QStringLiteral("from parts as Parts where")));
}

TEST(BatchDateAndName, FollowWhatTheWindowShows)
{
    // The slashes show that a name made from a date does not copy the separators of the format: 7
    // May 2026 becomes 07_05_2026.
    SetShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    const QDate today(2026, 5, 1);
    const QDate calendar(2026, 5, 7);
    const QDate batch(2026, 4, 20);
    using Tab = BatchDateSource::Tab;
    const struct {
        const char *Title;
        // The braces hold the tab, the calendar day, whether a single current batch is shown, that
        // batch's date and name, and the batch date of the order. On the production tab the
        // calendar day wins although both batch dates are filled.
        BatchDateSource Source;
        QDate Date;
        QString Name;
    } cases[] = {
        {"production tab", {Tab::Production, calendar, false, batch, QStringLiteral("B"), batch}, calendar,
         QStringLiteral("07_05_2026")},
        {"current batch", {Tab::Batches, calendar, true, batch, QStringLiteral("B-1"), {}}, batch, QStringLiteral("B-1")},
        {"current batch without a date", {Tab::Batches, calendar, true, {}, QStringLiteral("B-1"), {}}, today,
         QStringLiteral("B-1")},
        {"selected batches", {Tab::Batches, calendar, false, batch, QStringLiteral("B-1"), {}}, today, QString()},
        {"order with a batch date", {Tab::Other, calendar, false, {}, {}, batch}, batch, QStringLiteral("20_04_2026")},
        {"order without one", {Tab::Other, calendar, false, {}, {}, {}}, today, QStringLiteral("01_05_2026")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(BatchDateOf(c.Source, today), c.Date);
        EXPECT_EQ(BatchNameOf(c.Source, today), c.Name);
    }
    // The format is shared by the whole process, so it is set back for the tests that run later.
    SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
}

TEST(SelectionEntries, DropBlanksAndEmptyEntries)
{
    EXPECT_EQ(SelectionEntries(QStringLiteral("12, ,13,,14")),
              (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}));
    // Blanks inside an entry go as well, so " P 1 " becomes "P1", and the trailing comma adds no
    // empty entry.
    EXPECT_EQ(SelectionEntries(QStringLiteral(" P 1 ,\tP2,")), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    EXPECT_TRUE(SelectionEntries(QStringLiteral(" , ,")).isEmpty());
}

TEST(BatchOrdersCondition, JoinsTheBatchesOfTheLevel)
{
    const OfferCondition condition =
        BatchOrdersCondition(2, {{3, QStringLiteral("Май")}, {8, QStringLiteral("Июнь")}}, QStringLiteral("Партия 2"));
    // The SQL compares IDs, while the text shows the batch names under the given caption.
    EXPECT_EQ(condition.Sql, QStringLiteral("offers.part1id = 3 or offers.part1id = 8"));
    EXPECT_EQ(condition.Text, QStringLiteral("( Партия 2 = \"Май\" ) или ( Партия 2 = \"Июнь\" )"));
}

TEST(DesignComparison, FindsTheFirstDifference)
{
    // One row appears twice on purpose, so the comparison has to count equal rows and not merely
    // look for them.
    const QList<DesignSpecRow> rows = {{1, 1200.5, 2}, {2, 800, 1}, {1, 1200.5, 2}};
    const struct {
        const char *Title;
        double Classic;
        double Converted;
        QList<DesignSpecRow> ConvertedRows;
        DesignDifference Expected;
    } cases[] = {
        {"prices equal to a tenth", 100.04, 100.07, rows, DesignDifference::None},
        {"prices a tenth apart", 100.04, 100.14, rows, DesignDifference::Price},
        {"rows in another order", 10, 10, {{2, 800, 1}, {1, 1200.5, 2}, {1, 1200.5, 2}}, DesignDifference::None},
        {"a row fewer", 10, 10, {{1, 1200.5, 2}, {2, 800, 1}}, DesignDifference::RowCount},
        {"a changed length", 10, 10, {{1, 1200.5, 2}, {2, 800.1, 1}, {1, 1200.5, 2}}, DesignDifference::Rows},
        {"a row matches once only", 10, 10, {{1, 1200.5, 2}, {2, 800, 1}, {2, 800, 1}}, DesignDifference::Rows},
    };
    // Rounding each price to a tenth would turn 100.04 and 100.07 into 100.0 and 100.1, yet they
    // must count as equal; 100.04 and 100.14 must not. In the last case the row counts agree at
    // three, but the second 800 row finds no partner left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(CompareDesigns({c.Classic, rows}, {c.Converted, c.ConvertedRows}), c.Expected);
    }
}
