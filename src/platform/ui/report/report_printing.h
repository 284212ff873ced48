#pragma once

#include <QString>

#include <functional>

class PreparedReport;
class QPrinter;
class QWidget;

// One printing of prepared pages.
struct ReportPrintJob {
    // A name this machine does not know, or none, prints on the default printer.
    QString PrinterName;
    bool ShowDialog = false;
    int Copies = 1;
    // 1-based and inclusive; 0 for all pages.
    int FromPage = 0;
    int ToPage = 0;
    // Runs once after the pages went out (the host's print record).
    std::function<void()> OnPrinted;
};

// Points a printer with native output at the named printer, or at the default one.
void SelectPrinter(QPrinter &printer, const QString &name);

// Paints the pages at the printer's resolution, each on paper of its own
// size. A printer set to PDF output keeps its output. False when the dialog
// was cancelled; a printer that cannot start raises EFileError.
bool PrintPreparedReport(const PreparedReport &pages, QPrinter &printer, const ReportPrintJob &job,
                         QWidget *parent = nullptr);
// The same on a printer of the job's name.
bool PrintPreparedReport(const PreparedReport &pages, const ReportPrintJob &job, QWidget *parent = nullptr);
