#pragma once

#include "platform/report/report.h"
#include "platform/report/report_data_source.h"

// The three-page offer of the report fixtures, with its order and 80 rows
// bound, for the preview and designer tests.
class OfferReport {
public:
    OfferReport();

    static QString TemplateFile();
    Report &Get() { return FReport; }
    // Prepares the pages (through the report's own engine).
    PreparedReport &Prepare();

private:
    UserDataSource FOrders{QStringLiteral("Orders")};
    UserDataSource FItems{QStringLiteral("Items")};
    int FItem = 0;
    Report FReport;
};
