#pragma once

#include "offers/reports/offer_array.h"
#include "pricing/offer/request_summary.h"

#include <QStringList>

#include <functional>
#include <memory>

class OfferCommandHost;
class OffersReportHost;
class TDM;

// Requests for sills, drip caps and nets: every position of the selected
// orders is calculated with the commercial offer collecting its item lists,
// the rows whose names begin with a configured prefix are picked from the
// accessory and goods groups and handed to a request script. Also the free
// additional-operation script.
class RequestExports {
public:
    // Most rows a run keeps in each of its name lists.
    static constexpr int MaxRows = 1001;

    RequestExports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report);
    ~RequestExports();

    // The collector the commercial offer fills the lists through; unset,
    // the session's calculation panel with the data module's request rules.
    std::function<std::unique_ptr<OfferRequestCollector>(RequestSummary &Lists)> MakeCollector;

    // The prefixes of a request setting: split at the commas, empty
    // entries dropped, each as written.
    static QStringList RequestPrefixes(const QString &Setting);

    // Of1A .. Of3A: request K with the prefixes of setting 24 + K, grouped
    // by position when setting 43 + K is on.
    void OfAExecute(int K);
    // Asks, collects over the selected orders and runs script 609 + K. More
    // than MaxRows rows in a name list raise ERangeError.
    void MakeExtOffer(int K, const QString &FileName, bool PerPosition, const QStringList &Prefixes);

    // ND and NC of the lists collected last.
    struct RequestRows {
        OfferArray ND;
        int NC = 0;
    };
    RequestRows BuildRequestRows(const QStringList &Prefixes) const;
    // The collection of the selected orders without the question and the
    // script.
    void CollectSelectedOrders(bool PerPosition);

    // CustomScriptA: script 628 "custscript1.txt".
    void CustomScriptAExecute();

private:
    struct Origin {
        QString OrderNo;
        QString POS;
        int PositionID = 0;
        int OrderID = 0;
    };
    void LoadPosition();
    void CollectExtOfferLists();
    void AppendOrigins(QList<Origin> &Origins, int Rows) const;
    void AddRows(OfferArray &ND, int &NC, int Group, const QList<Origin> &Origins, const QStringList &Prefixes,
                 bool WithParam) const;

    TDM &FDM;
    OfferCommandHost &FHost;
    OffersReportHost &FReport;
    // The commercial offer's lists of the order (or position) being
    // collected, and the lists of the whole run.
    RequestSummary FCurrent;
    RequestSummary FRun;
    QList<Origin> FOrigins3;
    QList<Origin> FOrigins4;
};
