#pragma once

#include "platform/report/report_data_source.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Report;
class TDM;
class TDMr;
class TECXMLParser;

// The orders window's progress bar: position out of count.
using ReportProgress = std::function<void(int Position, int Count)>;

// The data sets templates name, each under its user names, over the data
// modules' data sets, the main form's logo table and the host's scratch
// tables VT1 to VT15. offers_table moves the progress bar as it walks. The
// data modules' sets read no sums, margins or discounts for a user barred
// from prices.
class ReportDataSets {
public:
    ReportDataSets(TDM &DM, TDMr *DMr, DataSet *LogoCD, const std::array<DataSet *, 15> &VT,
                   ReportProgress Progress);
    ~ReportDataSets();

    const std::vector<std::unique_ptr<ReportDataSource>> &Sources() const { return FSources; }

private:
    std::vector<std::unique_ptr<ReportDataSource>> FSources;
};

// The selections of the orders window as data sets whose records are
// computed: offers_selected and offers_selof walk the selected orders,
// constructions_selected every position of them, parts_selected the
// selected batches.
class ReportSelections {
public:
    ReportSelections(TDM &DM, ReportProgress Progress);
    ~ReportSelections();

    // The start of a report: the selections collected again and the walk of
    // positions forgotten until its first record is asked for.
    void Reset();

    UserDataSource offers_selected{QStringLiteral("offers_selected")};
    UserDataSource offers_selof{QStringLiteral("offers_selof")};
    UserDataSource constructions_selected{QStringLiteral("constructions_selected")};
    UserDataSource parts_selected{QStringLiteral("parts_selected")};

    // Items "Row" + n with OID and CID, one a position of the walk.
    TECXMLParser &SelectionDoc() { return *FSelection; }

private:
    void CollectPositions();
    void LocatePosition(int Row);

    TDM &FDM;
    ReportProgress FProgress;
    std::unique_ptr<TECXMLParser> FSelection;
};

// Every data set of both into the report, once.
void AddReportDataSets(Report &Target, const ReportDataSets &Sets, ReportSelections &Selections);
