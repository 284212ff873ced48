#pragma once

#include "platform/report/prepared_report.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_template.h"

class Report;

// Lays the bands of a report's template out into new pages: title, page
// header and footer on every page, data bands once per record of their
// source with their headers, footers and nested detail bands, and the summary.
// Memos that can grow take the height their text needs.
class ReportLayout {
public:
    // pageCount: what PageCount reads, known on a second pass.
    explicit ReportLayout(Report &report, int pageCount = 0);

    PreparedReport Run();

private:
    void RunPage(const ReportPage &page);
    void RunData(const ReportBand &band);
    void PrintRecord(const ReportBand &band, int row, double left = 0, bool advance = true);
    // A record of a band kept together that ran onto a new page is laid out again from a fresh page.
    void PrintRecordTogether(const ReportBand &band, int row);
    // left: where a column of a band in columns starts; the page moves down
    // only when advance says the row is done.
    void PrintBand(const ReportBand &band, double left = 0, bool advance = true);
    void PrintFooter(const ReportBand &band);
    void CollectAggregates(const ReportPage &page);
    void CollectFooters(const ReportBand &data);
    QList<int> AggregatesOf(const ReportBand &band);
    QVariant Evaluate(const QString &expression, const ReportBand &band, const QString &objectName, int offset);
    void StartPage();
    void EndPage();
    const ReportBand *Find(const QList<ReportBand> &bands, ReportBandKind kind) const;
    const ReportBand *FindNested(const ReportBand &band, ReportBandKind kind) const;
    QList<PreparedObject> Objects(const ReportBand &band, double &height);
    QString MemoText(const ReportObject &memo, const ReportBand &band);
    std::shared_ptr<const PreparedImage> Picture(const ReportObject &picture);
    double FreeBottom() const;

    Report &FReport;
    ReportExpressions FExpressions;
    PreparedReport FPages;
    const ReportPage *FPage = nullptr;
    PreparedPage FCurrent;
    double FTop = 0;
    int FBandIndex = 0;
    double FRowHeight = 0; // of the row of columns being filled
    double FBodyTop = 0;   // below the page header
    QHash<const ReportBand *, QList<int>> FFooterAggregates; // reset when the footer prints
    QHash<const ReportBand *, QList<int>> FRowAggregates;    // added to on each row of a data band
    QHash<QString, QByteArray> FPictureFiles;                  // read once a preparation
};
