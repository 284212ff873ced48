#pragma once

#include "platform/report/report.h"
#include "platform/report/report_data_source.h"

// An offer-like report of 50 pages: a header and 40 rows of 6 framed Cyrillic
// memos a page, for the report benchmarks.
namespace ReportOffer {

constexpr int Rows = 2000;
constexpr int Columns = 6;
constexpr double ColumnWidth = 30; // millimetres

QString Cell(int row, int column);
ReportFont CellFont();
ReportTemplate Template();

class OfferReport {
public:
    OfferReport();
    const PreparedReport &Prepare();

private:
    UserDataSource FItems{QStringLiteral("Items")};
    int FRow = 0;
    Report FReport;
};

} // namespace ReportOffer
