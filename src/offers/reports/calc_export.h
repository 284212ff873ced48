#pragma once

#include "offers/reports/offer_array.h"

#include <QDate>
#include <QString>

class OfferCommandHost;
class OffersReportHost;
class TDM;

// The calculation or bill of materials of the selected orders handed to the
// spreadsheet script "specification1.txt": one row for all orders, one an
// order, or one a position, each with its material lines merged and sorted
// by goods ID.
class CalcExport {
public:
    static constexpr int MaxRows = 100000;

    CalcExport(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report);

    // FDIR, SDATE and LDATE: the program's folder and the calendar's date.
    QString StartFolder;
    QDate CalendarDate;

    enum class Grouping { AllOrders, PerOrder, PerPosition };

    // CalcXlAExecute: by position with Shift, else the grouping the user
    // chooses; prices only for the holder of access right 0.
    void CalcXlAExecute(bool ShiftHeld);
    // The rows of the selected orders; the number of rows used goes to Count.
    OfferArray CollectRows(Grouping Mode, bool WithPrices, int &Count);

private:
    struct Row;
    void CollectLines();
    void AddCalculationRow(Row &Current, OfferArray &Rows, int &Count, bool WithPrices);

    TDM &FDM;
    OfferCommandHost &FHost;
    OffersReportHost &FReport;
};

// The rows of the last calculation export, which the report host's script
// function GetCalcElement reads; empty before the first.
OfferArray &LastCalcRows();
