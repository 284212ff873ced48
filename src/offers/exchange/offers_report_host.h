#pragma once

#include <QByteArray>
#include <QString>

// What the offer exchange asks of the report host: the commercial offer's
// prepared pages, their preview and their PDF export. The report host
// installs itself at start-up; without one, offers travel without pages.
class OffersReportHost {
public:
    virtual ~OffersReportHost() = default;

    // Runs the action bound to the orders window's offer button silently (no
    // preview, no output file) and returns its prepared pages; empty when no
    // page was prepared.
    virtual QByteArray PrepareOfferPages() = 0;
    // Shows prepared pages in a preview; raises when they cannot be shown.
    virtual void ShowPages(const QByteArray &Pages) = 0;
    // Writes prepared pages to a PDF file.
    virtual void ExportPdf(const QByteArray &Pages, const QString &FileName) = 0;
};

OffersReportHost *OffersReport();
void SetOffersReport(OffersReportHost *Host);

// The process-wide buffers of the offer exchange, shared with the report
// host and the order server: scratch bytes, the last file image (or, for a
// load from memory, the payload to read) and the last prepared offer pages.
QByteArray &WorkStream();
QByteArray &PackStream();
QByteArray &PagesStream();
