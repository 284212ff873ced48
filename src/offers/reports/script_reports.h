#pragma once

#include "offers/reports/offer_array.h"

class OfferCommandHost;
class OffersReportHost;
class TDM;

// The script reports of the orders window: the data of the selected orders
// handed to a user script (Report1A to Report6A), the payment check and the
// readiness upload; and the standard report run of the report actions.
class ScriptReports {
public:
    ScriptReports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report);

    // Report R of an action or menu entry of Tag R or -R, marked as the
    // host's current standard report while it runs.
    void RunStandardReport(int Tag);

    // The script number of a script report action: |Tag| / 100, raised by
    // 15 above 3 (1, 2, 3, 19, 20, 21).
    static int ScriptNumber(int Tag);
    // Report1A .. Report6A (Tags -100 .. -600): asks, checks the password
    // of operation 1, hands REP, QO, RN, RI, KWork and RepCount to script
    // "report<n>.txt". A compile error is logged.
    void ReportAExecute(int Tag);
    // The Selected orders (IDs as texts) as the array of one script report
    // entry each.
    OfferArray CollectReportData(const QStringList &Selected);

    // The payment check: O and CO to "comparepays.txt".
    void ChPaysAExecute();
    OfferArray CollectPayments();
    // The readiness upload: "storeready.txt", then the host sends.
    void StorereadyAExecute();

private:
    OfferArray OrderReportEntry();
    void ShowCompileError(const QString &Error) const;

    TDM &FDM;
    OfferCommandHost &FHost;
    OffersReportHost &FReport;
};
