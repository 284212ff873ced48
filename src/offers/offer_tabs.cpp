/*
 * Holds the arithmetic and text rules behind the orders window's tabs as plain functions without
 * state of their own.
 */
#include "offers/offer_tabs.h"

#include "foundation/lang/translation.h"

#include <QtMath>

#include <algorithm>

namespace {

QString TrimmedNumber(double Value, int Decimals)
{
    QString text = QString::number(Value, 'f', Decimals);
    // Without this test whole numbers would lose their zeros: 100 at 0 decimals must stay "100",
    // while 12.500000 becomes "12.5".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

int Percent(int Part, int Whole)
{
    // An empty whole counts as 0 per cent, which avoids the division by zero.
    return Whole > 0 ? qRound(100.0 * Part / Whole) : 0;
}

} // namespace

int DocKindOfPage(int Page)
{
    switch (Page) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 0;
    default:
        return -1;
    }
}

bool IsListPage(int Page)
{
    return Page >= 0 && Page <= 5;
}

int ClampBatchPanelHeight(int Stored, int TabHeight)
{
    const int lowest = qRound(TabHeight * 0.2);
    const int highest = qRound(TabHeight * 0.8);
    // For a height of 500 the bounds are 100 and 400, so a stored 450 becomes 400.
    return std::max(lowest, std::min(Stored, highest));
}

bool ProgressStep(int RecordCount, int &ShownRows, int Rows)
{
    // With 250 records and 0 shown, row 1 rounds to 0 per cent and is skipped; row 2 gives 0.8,
    // rounds to 1 and moves the bar.
    if (RecordCount < 1 || Percent(Rows, RecordCount) == Percent(ShownRows, RecordCount))
        return false;
    ShownRows = Rows;
    return true;
}

QString OffersTotalsText(double Pieces, double Area, double Units)
{
    return TrimmedNumber(Pieces, 0) + QLatin1Char(' ') + TranslateText(QStringLiteral("{шт.}")) +
           QStringLiteral("  -  ") + TrimmedNumber(Area, 6) + QLatin1Char(' ') +
           TranslateText(QStringLiteral("{м.кв.}")) + QLatin1Char(' ') + TrimmedNumber(Units, 1) + QLatin1Char(' ') +
           TranslateText(QStringLiteral("{о.е.}"));
}
