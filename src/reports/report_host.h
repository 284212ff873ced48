#pragma once

#include "reports/page_markers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class PreparedReport;
class QIODevice;
class Report;
class ReportExportFilter;
class ScriptEngine;

// A row of the report list.
struct ReportListRow {
    QString NAME;
    QString ExecuteAfter;
    QString Group_IDS;
};

// A file a queue run writes or opens when it ends.
struct ReportOutput {
    QString Caption;
    QString FileName;
    bool ClearBR = false;
    QString Printer;
    bool HideReport = false;
    bool HideAfter = false;
};

// The mail export's fields.
struct MailExportFields {
    QString Address;
    QString Subject;
    QStringList Message;
};

// What a queue run needs of the windows and the data around it. The report
// form answers from the orders window and the data modules.
class ReportHostContext {
public:
    virtual ~ReportHostContext() = default;

    // Template ID (report ID + 10000 for the report list) into the report;
    // true when the template of FileName itself was found.
    virtual bool LoadTemplate(int ID, Report &Target, int ReportID, const QString &FileName) = 0;
    virtual std::optional<ReportListRow> ReportRow(int ID) = 0;
    virtual bool UserInGroups(const QString &Group_IDS) = 0;
    // The user configuration's ReportExportTemplate, as stored.
    virtual QString ExportTemplate() = 0;
    // The current order's fields with their texts; "No" among them.
    virtual QList<std::pair<QString, QString>> OrderFields() = 0;
    // The e-mail of the current order's client; empty when none.
    virtual QString ClientEmail() = 0;
    virtual QString CurrencySign() = 0;
    // Batch optimisation mode, and the current batch's name.
    virtual bool OptMode() = 0;
    virtual QString BatchName() = 0;

    // The run's opening step (window locked, orders cache on, panels off,
    // positions and grid layout remembered) and its closing one, which runs
    // also after an error and undoes all of it.
    virtual void BeginRun() = 0;
    virtual void EndRun() = 0;
    // The orders window's or the calculation panel's command of a built-in
    // ID: the action's name, or "SpecA1Execute" for the handler itself.
    virtual void RunCommand(const QString &Name) = 0;
    // The preview of the run's pages, the preview of a prepared-pages file
    // on its printer, and opening any other file with its program.
    virtual void ShowPages(PreparedReport &Pages, const QString &Title) = 0;
    virtual void ShowPagesFile(const QString &FileName, const QString &Printer) = 0;
    virtual void OpenFile(const QString &FileName) = 0;
    // The change record of the current order: 3 printed, 8 exported.
    virtual void RecordOfferChange(int Action, const QString &ExportName) = 0;
};

// The command of a built-in report ID (0 and below); empty when the ID does nothing.
QString BuiltInReportCommand(int ID);

// Runs report IDs one after another into one set of pages: templates come
// from the context, scripts of the templates may queue more reports and
// register outputs, the pages are post-processed, outputs written and the
// result previewed. A run ends with the queue empty and, after success, its
// pages kept in front of the next run's unless that one clears them.
class ReportHost {
public:
    // Most reports one run prepares; a chain that goes on is stopped there.
    static constexpr int ChainLimit = 1000;

    explicit ReportHost(ReportHostContext &Context);
    ~ReportHost();
    ReportHost(const ReportHost &) = delete;
    ReportHost &operator=(const ReportHost &) = delete;

    // The main report: the pages of the last run.
    Report &BrelmoxReport() { return *FBrelmoxReport; }
    // The report the run prepares into; null outside a run.
    Report *WorkingReport() { return FWorkingReport.get(); }

    void ExecuteStandartReport(int NO, bool ClearPR);
    // Raises, naming report NO and the file searched for it, when no source
    // holds its template: a report command that would show nothing says so.
    void RequireTemplate(int NO);
    // The template of report ID into Target from its sources; false, Target
    // left empty, when the report list connects the report to a template
    // file that no source holds.
    bool LoadListedTemplate(int ID, Report &Target);
    void ExecuteReportsQuery(bool ClearPR);
    void AddReportToQuery(int ID);
    void AddReportFileToSave(const QString &Caption, const QString &FileName, bool ClearBR, bool HideReport = false,
                             bool HideFile = false);
    void SetExportFNames(const QString &Stem);
    // The folder the PDF, spreadsheet, JPEG, HTML and TIFF exports start in:
    // that of the offer files loaded last.
    void SetExportFolder(const QString &Folder);
    // Dresses an export of the run's pages in a format the host has a filter
    // for as that filter: its file name, its folder and the export record.
    void PrepareExport(ReportExportFilter &Filter);
    // The report list's file name of the ID, or "BrelmoxReport_<ID>.fr3".
    QString GetReportFileName(int ID);
    static void AddPagesTo(Report &Dest, const Report &Source);
    // Post-processes the pages from First on and keeps their markers.
    void ProcessPages(PreparedReport &Pages, int First, const QString &ReportName);
    // Writes the marker files of the last post-processing from the pages.
    void SaveReportsToFiles(const PreparedReport &Pages);
    void GetPDFOfReport(int NO, QIODevice &Stream);
    // Mails the pages as PDF: each group of the last post-processing's mail
    // markers to its address, named after its marker's file (else the PDF
    // export's name); pages without groups go to the order's client.
    void MailPages(const PreparedReport &Pages, const QString &Title);

    QStringList &ReportQueue() { return FQueue; }
    const QList<ReportOutput> &ReportOutputs() const { return FOutputs; }
    const PageMarkers &Markers() const { return FMarkers; }
    bool SilentReports() const { return FSilent; }
    void SetSilentReports(bool Silent) { FSilent = Silent; }
    int CurrentStandardReport() const { return FCurrentStandardReport; }
    void SetCurrentStandardReport(int NO) { FCurrentStandardReport = NO; }
    // Names of the export filters ("frxPDFExport" …) and the filters that exist.
    ReportExportFilter *ExportFilter(const QString &Name) const;
    const std::map<QString, std::unique_ptr<ReportExportFilter>> &ExportFilters() const { return FFilters; }
    const MailExportFields &MailExport() const { return FMail; }
    // Steps a template's script may take (the engine's limit unless set).
    void SetScriptStepLimit(qint64 Steps) { FStepLimit = Steps; }
    // Prepares each working report: the form adds its functions and keeps
    // its run guard around Prepare; unset, Prepare runs alone.
    using PrepareHook = std::function<void(Report &, const std::function<void()> &Prepare)>;
    void SetOnPrepare(PrepareHook Hook) { FOnPrepare = std::move(Hook); }

    // AddReportToQuery, AddReportFileToSave and SetExportFileNames for scripts.
    void AddHostFunctions(ScriptEngine &Engine);

    // The print and export records of the offer reports.
    void ReportPrinted();
    void ExportBegan(const ReportExportFilter &Filter);

private:
    void RunQueue();
    void RunReport(int ID);
    void ApplyExportTemplate();
    void WritePages(const PreparedReport &Pages, const QString &FileName);
    void FinishOutputs();

    ReportHostContext &FContext;
    std::unique_ptr<Report> FBrelmoxReport;
    std::unique_ptr<Report> FWorkingReport;
    std::map<QString, std::unique_ptr<ReportExportFilter>> FFilters;
    QStringList FQueue;
    QList<ReportOutput> FOutputs;
    PageMarkers FMarkers;
    MailExportFields FMail;
    PrepareHook FOnPrepare;
    bool FSilent = false;
    bool FHide = false;
    int FCurrentStandardReport = -1;
    int FFirstUnwritten = 0;
    int FCountAtLastWrite = 0;
    qint64 FStepLimit = -1;
};
