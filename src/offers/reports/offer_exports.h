#pragma once

#include "foundation/utils/size_range.h"
#include "offers/reports/offer_array.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class OfferCommandHost;
class OffersReportHost;
class TDM;
class TECXMLParser;

// The orders window's exports of the selected orders: to and from a
// spreadsheet through user scripts, their numbers and the current order's
// prices as clipboard texts, a route through the customers' addresses, and
// the price matrix of their positions over a grid of sizes.
class OfferExports {
public:
    OfferExports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report);

    // The position total of the commercial offer after a calculation;
    // unset, the session's calculation panel's.
    std::function<double()> PositionTotal;
    // Whether Ctrl is held now (the matrix then shows its calculations).
    std::function<bool()> CtrlHeld;

    // OFF, OFFFull and CFields of the selected orders to script 613; the
    // positions are calculated silently on the way.
    void OffersToExcelAExecute();
    struct ExcelData {
        OfferArray OFF;
        OfferArray OFFFull;
        int CFields = 0;
    };
    ExcelData CollectExcelData();
    // Script 621 with no variables.
    void OffersFromExcelExecute();

    // The position totals of the current order's offers, "0.##" each,
    // separated by blanks.
    QString PricesLine();
    // CopyPricesToClipA: nothing when prices are hidden from the user; else
    // asks, and puts PricesLine on the clipboard. True when it did.
    bool CopyPricesToClipAExecute();

    // MakePriceXYA: asks, fills PriceMatrixDoc over the selected orders'
    // positions and runs report 27; a position whose order or model does
    // not give a grid refuses the matrix and no report runs. A size range
    // that is not "integer-integer" raises EConvertError.
    void MakePriceXYAExecute();
    // The matrix without the question and the report; false when refused.
    bool BuildPriceMatrix();

private:
    void LoadSilently();
    bool AddPositionMatrix();

    TDM &FDM;
    OfferCommandHost &FHost;
    OffersReportHost &FReport;
};

// The selected orders' numbers joined with ", ".
QString SelectedOrderNumbers(TDM &DM);
// The web map's route through the selected orders' addresses (blanks as
// "+", joined with "/", empty ones left out).
QUrl SelectedOrdersRoute(TDM &DM, const QString &MapService);

// The price matrix the standard report 27 reads: one child per position
// with OID, CID, X, Y and Prices (price, X, Y, XT, YT per grid point).
TECXMLParser &PriceMatrixDoc();

// The grid of a remark "<columns>*<rows>"; a part that is no integer is 0.
std::pair<int, int> MatrixGrid(const QString &Remark);
