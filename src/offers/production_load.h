#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

// The production load chart: one bar a day of the range, from the sums of
// the orders' positions grouped by one of their dates.

enum class LoadMeasure { Pieces, Area, Units };

// One row of the load query: the day and its sums.
struct LoadRow {
    QDate Day;
    double Pieces = 0;
    double Area = 0;
    double Units = 0;
};

struct LoadBar {
    QDate Day;
    QString Label;
    QColor Color;
    double Value = 0;
};

// The date field of the orders that the chart groups by, by the entry of
// the production view's date selector.
QString LoadDateField(int ManFilterIndex);

// The query over the orders list (OrderQuery, the data layer's), bound by
// :DT1 and :DT2; the workshop and shift restrict it when above 0.
QString ProductionLoadSql(const QString &OrderQuery, const QString &DateField, int ManID, int ShiftID);

// The bars from Start to Start + Days: "<weekday>  <day>.<month>", red on
// Sundays, yellow on Saturdays, green otherwise; a day's value is its row's
// measure when its pieces are positive, else 0. Rows come ordered by day.
QList<LoadBar> LoadBars(const QDate &Start, int Days, LoadMeasure Measure, const QList<LoadRow> &Rows);
