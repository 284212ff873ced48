#pragma once

#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"

#include <functional>
#include <memory>
#include <optional>

class ReportDataSource;
class ScriptEngine;

// A template with its script, the data sources it reads and the pages it
// prepared. Preparing runs the begin-document hook, compiles the script, runs
// its main block, lays the bands out into pages and runs the end-document hook.
// The script and the expressions see the report as Report and each source
// under its user name (report_script.h).
class Report {
public:
    using Hook = std::function<void(Report &)>;
    // Answers for a name that neither the script nor the global lists know.
    using ValueHook = std::function<bool(const QString &name, QVariant &value)>;

    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Reads a template and its variables without running anything; a text
    // that does not read leaves the report as it was.
    void LoadTemplate(const QByteArray &bytes);
    void LoadTemplateFile(const QString &fileName);
    const ReportTemplate &Template() const { return FTemplate; }
    void SetTemplate(ReportTemplate report);

    // The template's variable of that name, null when there is none.
    QVariant Variable(const QString &name) const;

    // Sources stay owned by the caller; named by their user names.
    void AddDataSource(ReportDataSource *source);
    ReportDataSource *FindDataSource(const QString &userName) const;
    // The source of that name; one the report does not hold throws EReportError.
    ReportDataSource &DataSource(const QString &userName) const;
    const QList<ReportDataSource *> &DataSources() const { return FSources; }

    // The two global lists, names and values, that expressions read names from.
    void SetGlobal(const QString &name, const QVariant &value);
    void SetOnGetValue(ValueHook hook) { FOnGetValue = std::move(hook); }
    // The value of a name that the script does not know: the global lists, then the hook.
    std::optional<QVariant> UnknownName(const QString &name) const;

    ScriptEngine &Engine() { return *FEngine; }
    // A script global after preparing (HideReport, SaveReportFilename).
    QVariant ScriptVariable(const QString &name) const;

    void SetOnBeginDoc(Hook hook) { FOnBeginDoc = std::move(hook); }
    void SetOnEndDoc(Hook hook) { FOnEndDoc = std::move(hook); }
    void SetOnPrintReport(Hook hook) { FOnPrintReport = std::move(hook); }
    // Whoever printed the prepared pages tells the report so; runs the print hook.
    void ReportPrinted();

    PreparedReport &Prepared() { return FPrepared; }
    const PreparedReport &Prepared() const { return FPrepared; }
    // With clearPages false the new pages follow those held. A failure adds no page.
    void PrepareReport(bool clearPages = true);

private:
    ReportTemplate FTemplate;
    std::unique_ptr<ScriptEngine> FEngine;
    QList<ReportDataSource *> FSources;
    Hook FOnBeginDoc;
    Hook FOnEndDoc;
    Hook FOnPrintReport;
    ValueHook FOnGetValue;
    QStringList FGlobalNames;
    QVariantList FGlobalValues;
    PreparedReport FPrepared;
};
