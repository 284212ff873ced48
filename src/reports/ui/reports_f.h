#pragma once

#include "offers/exchange/offers_report_host.h"
#include "reports/report_host.h"
#include "reports/report_sources.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class DataSet;
class LegacyReports;
class PreparedReport;
class QAction;
class QBuffer;
class Report;
class ReportDataSets;
class ReportExportFilter;
class ReportSelections;
class ScriptEngine;
struct ReportStartValues;

// A report component of the form, found by its name as templates and
// scripts know it.
class ReportComponent : public QObject {
    Q_OBJECT
public:
    ReportComponent(const QString &Name, Report &Target, QObject *parent);
    Report &Target() const { return FReport; }

private:
    Report &FReport;
};

// The form's script engine fsMAIN, on which the windows run built-in and
// user scripts.
class ScriptComponent : public QObject {
    Q_OBJECT
public:
    ScriptComponent(const QString &Name, QObject *parent);
    ~ScriptComponent() override;
    ScriptEngine &Engine() const { return *FEngine; }

private:
    std::unique_ptr<ScriptEngine> FEngine;
};

// Functions that later parts of the system add to every engine the host
// prepares scripts on (the script library, the host's custom functions).
std::vector<std::function<void(ScriptEngine &)>> &CustomFunctionProviders();

// The hidden report form: the components templates and scripts see by name,
// the report queue and its outputs (ReportHost), and the template and
// script sources. Created once per session after the data modules, or
// without a database for the report file modes.
class TReportsF : public QWidget, private ReportHostContext, public OffersReportHost {
    Q_OBJECT
public:
    static constexpr int ScriptTextCount = 101;

    explicit TReportsF(QWidget *parent = nullptr);
    ~TReportsF() override;

    ReportHost &Host() { return *FHost; }

    // The queue and its outputs.
    void ExecuteStandartReport(int NO, bool ClearPR) override;
    void ExecuteReportsQuery(bool ClearPR);
    void AddReportToQuery(int ID);
    void AddReportFileToSave(const QString &Caption, const QString &FileName, bool ClearBR, bool HideReport = false,
                             bool HideFile = false);
    void SetExportFNames(const QString &Stem);
    QString GetReportFileName(int ID);
    // Dresses a report action from the template of report ID (its name,
    // image index and shortcut) and puts it into the orders window.
    void UpdateActionByReport(QAction *Action, int ID) override;
    void GetPDFOfReport(int NO, QIODevice &Stream);

    // Sources: a template by its ID into a report, a script into its list.
    bool LoadRep3(int ID, Report &Target, int RepID, const QString &FileName);
    void LoadScript(int ID, QStringList &List, const QString &FileName);
    // The built-in script of a Tag (600 …) with its overrides.
    QStringList &ScriptTexts(int Index) { return FScriptTexts.at(size_t(Index)); }

    // The host's script functions and those of CustomFunctionProviders.
    void AddCustomFunctions(ScriptEngine &Engine);
    // A bitmap in the buffer replaced by its PCX file (see ::ConvertBmpToPCX).
    static void ConvertBmpToPCX(QBuffer &Stream);

    // The start of every report of the host, also called by windows before
    // they prepare a report of their own: the logo, the selections, the
    // variables, the report data sets and the script functions.
    void BrelmoxReportBeginDoc(Report &Target);
    // The start of the label reports: their template, then the above.
    void offerBeginDoc(Report &Target);
    // The built-in reports and what their callers hand over.
    LegacyReports &Legacy() { return *FLegacy; }
    // The offer's report variables from the session: the order opened last,
    // the currencies, the orders window's version texts, the program's
    // folder and the current batch.
    void FillOfferReportVars();
    // Built-in report Name prepared from what its caller handed over, after
    // the offer's report variables: its template loads at its start
    // (offerBeginDoc), and its pages are translated and carry the credit
    // line as every report's do.
    PreparedReport &PrepareLegacyReport(const QString &Name);
    // The selections of the orders window; null without the data modules.
    ReportSelections *Selections() { return FSelections.get(); }

    // What the orders window asks (OffersReportHost): the offer's pages
    // prepared silently, shown and exported; the current standard report;
    // the user scripts on fsMAIN; the current position's offer document.
    QByteArray PrepareOfferPages() override;
    void ShowPages(const QByteArray &Pages) override;
    void ExportPdf(const QByteArray &Pages, const QString &FileName) override;
    QByteArray PdfOfPages(const QByteArray &Pages) override;
    QByteArray PrepareReportPages(int NO) override;
    int CurrentStandardReport() const override;
    void SetCurrentStandardReport(int NO) override;
    QList<ReportOutputFile> LastRunOutputs() const override;
    void ShowPagesFile(const QString &FileName, const QString &Printer) override;
    void SetExportFolder(const QString &Folder) override;
    void ClearMainScript() override;
    void LoadMainScript(int ID, int Slot, const QString &FileName) override;
    void AddCustomFunctions() override;
    bool CompileMainScript() override;
    QString ScriptErrorMessage() const override;
    QString ScriptErrorPosition() const override;
    void SetScriptVariable(const QString &Name, const QVariant &Value) override;
    void ExecuteMainScript() override;
    QVariant ScriptVariable(const QString &Name) const override;
    void HTTPStoreReady(int Mode) override;
    void CurrentOfferDocument(TECXMLParser &Document) override;

    // The report designer on an empty template with the orders' data, and
    // the editor of the last run's pages.
    void DesignReportAExecute();
    void EditReportAExecute();

    // The report file modes of the program: the designer on a template file
    // and the preview of a prepared-pages file. A file that does not read
    // shows the engine's message and nothing else; the result is the exit code.
    int DesignReportFile(const QString &FileName);
    int ShowPreparedFile(const QString &FileName);

    ReportComponent *BrelmoxReport = nullptr;
    ReportComponent *TREP1 = nullptr;
    ReportComponent *TREP2 = nullptr;
    ReportComponent *TREP3 = nullptr;
    ScriptComponent *fsMAIN = nullptr;
    std::array<DataSet *, 15> VT{};

private:
    // ReportHostContext
    bool LoadTemplate(int ID, Report &Target, int ReportID, const QString &FileName) override;
    std::optional<ReportListRow> ReportRow(int ID) override;
    bool UserInGroups(const QString &Group_IDS) override;
    QString ExportTemplate() override;
    QList<std::pair<QString, QString>> OrderFields() override;
    QString ClientEmail() override;
    QString CurrencySign() override;
    bool OptMode() override;
    QString BatchName() override;
    void BeginRun() override;
    void EndRun() override;
    // What a run changed of the session, as it was before: the calculation,
    // the orders grid's layout, the current order and position.
    void RestoreSessionAfterRun();
    void RunCommand(const QString &Name) override;
    void ShowPages(PreparedReport &Pages, const QString &Title) override;
    void OpenFile(const QString &FileName) override;
    void RecordOfferChange(int Action, const QString &ExportName) override;

    ReportSources Sources() const;
    void FormCreate();
    ReportStartValues StartValues();
    void LoadLogo();
    void CreateReportDataSets();
    bool HasBatchVariables(const Report &Target);
    void InstallFunctionHooks();
    void RemoveFunctionHooks();
    void TREP2EndDoc(Report &Target);
    void EmptyScratchTables();

    std::unique_ptr<ReportHost> FHost;
    std::unique_ptr<Report> FTREP1;
    std::unique_ptr<Report> FTREP2;
    std::unique_ptr<Report> FTREP3;
    std::unique_ptr<LegacyReports> FLegacy;
    std::unique_ptr<ReportSelections> FSelections;
    std::unique_ptr<ReportDataSets> FReportDataSets;
    std::array<QStringList, ScriptTextCount> FScriptTexts;
    QString FStartFolder;
    // What a run put aside to restore at its end.
    int FOrderID = 0;
    int FPositionID = 0;
    QByteArray FOrdersLayout;
};

extern TReportsF *ReportsF;
