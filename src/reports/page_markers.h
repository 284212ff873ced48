#pragma once

#include <QList>
#include <QString>

class PreparedReport;

// A page that a "FILENAME=" memo sends to a file.
struct FileMarker {
    int NO = 0; // page index
    QString Sort;
    QString Copy;
};

// A page that an "EMAIL=" memo sends to an address.
struct MailMarker {
    int NO = 0;
    QString E_SUB;
    QString E_TEXT;
    QString E_FILE;
};

template <typename Marker> struct MarkerGroup {
    QString Name; // the file name, or the address
    QList<Marker> Items;
};

// What the post-processing of pages collected, in order of first appearance.
struct PageMarkers {
    QList<MarkerGroup<FileMarker>> Files;
    QList<MarkerGroup<MailMarker>> Mails;
};

// The line every page of a report carries at its foot (translated).
QString CreditLine();

// ProcessReportPages: from page First on, collects the file and mail
// markers, translates every memo and gives the page the credit memo (not on
// label reports, whose name holds "ЭТИКЕТК"). The pages of each file group
// end up ordered by their copy key, then their sort key.
PageMarkers ProcessReportPages(PreparedReport &Pages, int First, const QString &ReportName);
