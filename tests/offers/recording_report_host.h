/*
 * Stands in for the report host in tests: it runs no script and writes no file, but notes what it
 * was asked to do and answers from fields the test fills beforehand. Most commands add a line to
 * one shared list, so a test can check their order as well as their arguments. Script variables
 * are kept apart by name, and the two callbacks let a test look at the program's state in the
 * middle of a call.
 */
#pragma once

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/errors.h"

#include <QAction>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>

// The report host as the orders window sees it, recording every call as a
// line ("load 626 26 report20.txt", "compile", "execute", "report 27 1") and
// every script variable it is given. A test sets CompileError to make the
// script fail to compile, and OfferTotals for the offer documents.
class RecordingReportHost : public OffersReportHost {
public:
    // Leaves no line in Calls, as do the plain getters and the setter of the current report.
    QByteArray PrepareOfferPages() override { return Pages; }
    // Only the size in bytes is noted, so tests tell page sets apart by length.
    void ShowPages(const QByteArray &P) override { Calls << QStringLiteral("show ") + QString::number(P.size()); }
    void ExportPdf(const QByteArray &, const QString &FileName) override { Calls << QStringLiteral("pdf ") + FileName; }
    void SetExportFolder(const QString &Folder) override { Calls << QStringLiteral("export folder ") + Folder; }
    // Puts a fixed prefix before the pages, so a test can recognise which pages a PDF was made
    // from.
    QByteArray PdfOfPages(const QByteArray &Pages) override
    {
        Calls << QStringLiteral("pdf in memory");
        return QByteArrayLiteral("%PDF ") + Pages;
    }
    QByteArray PrepareReportPages(int NO) override
    {
        Calls << QStringLiteral("pages %1").arg(NO);
        // Runs before the failure below, so a test sees the call even for the report that throws.
        if (OnPages)
            OnPages(NO);
        if (NO == FailingReport)
            throw Exception(QStringLiteral("{Нет шаблона}"));
        // A report without an entry gives empty pages, which is how a test sets up a report with
        // nothing to print.
        return ReportPages.value(NO);
    }

    void ExecuteStandartReport(int NO, bool ClearPR) override
    {
        // Notes the current report at the moment of the call, so a caller that sets it only for
        // the run can be checked.
        Calls << QStringLiteral("report %1 %2 current %3").arg(NO).arg(int(ClearPR)).arg(Current);
        if (OnReport)
            OnReport(NO);
    }
    void UpdateActionByReport(QAction *Action, int ID) override
    {
        Calls << QStringLiteral("update %1").arg(ID);
        // Gives each report a predictable caption, such as "Report 5", which menu entries and
        // attachment names then show.
        Action->setText(QStringLiteral("Report %1").arg(ID));
    }
    int CurrentStandardReport() const override { return Current; }
    void SetCurrentStandardReport(int NO) override { Current = NO; }

    void ClearMainScript() override { Calls << QStringLiteral("clear"); }
    void LoadMainScript(int ID, int Slot, const QString &FileName) override
    {
        Calls << QStringLiteral("load %1 %2 %3").arg(ID).arg(Slot).arg(FileName);
    }
    void AddCustomFunctions() override { Calls << QStringLiteral("functions"); }
    bool CompileMainScript() override
    {
        Calls << QStringLiteral("compile");
        // An empty CompileError means success, so a test must clear it before a run that should
        // compile.
        return CompileError.isEmpty();
    }
    QString ScriptErrorMessage() const override { return CompileError; }
    QString ScriptErrorPosition() const override { return QStringLiteral("3:7"); }
    void SetScriptVariable(const QString &Name, const QVariant &Value) override
    {
        // The line holds the name alone; the value goes to Variables, where a later value under
        // the same name replaces the earlier one. ClearMainScript does not empty that map.
        Calls << QStringLiteral("set ") + Name;
        Variables[Name] = Value;
    }
    void ExecuteMainScript() override { Calls << QStringLiteral("execute"); }
    QVariant ScriptVariable(const QString &Name) const override { return Variables.value(Name); }
    QList<ReportOutputFile> LastRunOutputs() const override { return Outputs; }
    void ShowPagesFile(const QString &FileName, const QString &Printer) override
    {
        Calls << QStringLiteral("show file ") + FileName + u' ' + Printer;
    }
    void HTTPStoreReady(int Mode) override { Calls << QStringLiteral("storeready %1").arg(Mode); }
    void CurrentOfferDocument(TECXMLParser &Document) override
    {
        Calls << QStringLiteral("offer");
        // Each call takes the next total, and 0 once the list is used up.
        Document.Root()->NamedItem(QStringLiteral("PT"))->SetAsFloat(OfferTotals.value(OffersMade++));
    }

    QByteArray Pages;
    QMap<int, QByteArray> ReportPages;
    // With the default of 0, reports with other numbers do not fail.
    int FailingReport = 0;
    QStringList Calls;
    QMap<QString, QVariant> Variables;
    QString CompileError;
    QList<double> OfferTotals;
    // The files the last report run registered.
    QList<ReportOutputFile> Outputs;
    int OffersMade = 0;
    int Current = -1;
    std::function<void(int NO)> OnReport;
    std::function<void(int NO)> OnPages;
};
