#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QAction;
class TECXMLParser;

// A file that a report of the last run registered to be written or opened.
struct ReportOutputFile {
    QString Caption;
    QString FileName;
    QString Printer;
};

// What the orders window asks of the report host: the commercial offer's
// prepared pages, their preview and their PDF export; the standard reports
// and the report actions; the main script on which the window's user
// scripts run; the readiness upload and the current position's offer
// document. The report host installs itself at start-up; without one,
// offers travel without pages and the report commands stay disabled.
class OffersReportHost {
public:
    virtual ~OffersReportHost() = default;

    // Runs the action bound to the orders window's offer button silently (no
    // preview, no output file) and returns its prepared pages; empty when no
    // page was prepared.
    virtual QByteArray PrepareOfferPages() = 0;
    // Shows prepared pages in a preview; raises when they cannot be shown.
    virtual void ShowPages(const QByteArray &Pages) = 0;
    // Shows a prepared-pages file in the preview, printing to Printer (empty:
    // the default one); by default its bytes go to ShowPages.
    virtual void ShowPagesFile(const QString &FileName, const QString &Printer);
    // The folder the user's exports of reports start in: that of the offer
    // files a load took.
    virtual void SetExportFolder(const QString &Folder) = 0;
    // Writes prepared pages to a PDF file.
    virtual void ExportPdf(const QByteArray &Pages, const QString &FileName) = 0;
    // The PDF document of prepared pages, written into memory.
    virtual QByteArray PdfOfPages(const QByteArray &Pages) = 0;
    // Runs standard report NO silently for the current order and returns
    // its prepared pages; empty when no page was prepared.
    virtual QByteArray PrepareReportPages(int NO) = 0;

    // --- reports
    // Runs report NO of the report list (or a built-in ID) through the queue;
    // ClearPR drops the pages of earlier runs first.
    virtual void ExecuteStandartReport(int NO, bool ClearPR) = 0;
    // Dresses a report action from the template of report ID (its caption,
    // image index and shortcut) and puts it into the orders window.
    virtual void UpdateActionByReport(QAction *Action, int ID) = 0;
    // The standard report being run (-1: none), which templates may ask.
    virtual int CurrentStandardReport() const = 0;
    virtual void SetCurrentStandardReport(int NO) = 0;
    // The files the reports of the last run registered, in order; none by
    // default.
    virtual QList<ReportOutputFile> LastRunOutputs() const { return {}; }

    // --- the main script
    // Forgets the main script and attaches it to the global script unit.
    virtual void ClearMainScript() = 0;
    // Loads script ID into script slot Slot from wherever the script sources
    // find it (FileName the default file name) and makes it the main script.
    virtual void LoadMainScript(int ID, int Slot, const QString &FileName) = 0;
    // Registers the script function library and the host's own functions.
    virtual void AddCustomFunctions() = 0;
    // False when the script does not compile; the message and the position
    // of the error then come from the two readers below.
    virtual bool CompileMainScript() = 0;
    virtual QString ScriptErrorMessage() const = 0;
    virtual QString ScriptErrorPosition() const = 0;
    // A global of the main script; an OfferArray becomes a script array with
    // its bounds.
    virtual void SetScriptVariable(const QString &Name, const QVariant &Value) = 0;
    virtual void ExecuteMainScript() = 0;
    // A global of the main script after it ran (null when unknown).
    virtual QVariant ScriptVariable(const QString &Name) const
    {
        Q_UNUSED(Name);
        return {};
    }

    // Sends the readiness of the orders to the order portal.
    virtual void HTTPStoreReady(int Mode) = 0;
    // The commercial-offer document of the position the data module stands
    // on, built as the offer reports build it.
    virtual void CurrentOfferDocument(TECXMLParser &Document) = 0;
};

OffersReportHost *OffersReport();
void SetOffersReport(OffersReportHost *Host);

// The process-wide buffers of the offer exchange, shared with the report
// host and the order server: scratch bytes, the last file image (or, for a
// load from memory, the payload to read) and the last prepared offer pages.
QByteArray &WorkStream();
QByteArray &PackStream();
QByteArray &PagesStream();
