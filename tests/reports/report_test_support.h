#pragma once

#include "calc/state/calc_environment.h"
#include "platform/dataset/data_set.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class PreparedReport;
class TDM;

// A template of Pages pages, each printing Text in its title, named by
// ReportName, with Script as its script (empty for none).
QByteArray TemplateBytes(const QString &ReportName, const QString &Script = {}, int Pages = 1,
                         const QString &Text = QStringLiteral("Text"));
// Writes Bytes to a file, creating its folder.
void WriteFile(const QString &FileName, const QByteArray &Bytes);

// The printed texts of the objects of that name, page after page, joined by "|".
std::string Printed(const PreparedReport &Pages, const QString &Name);

// The report preview the next run shows is exported to PDF, the user taking
// the file the export offers, or FileName when one is given; the file asked
// for comes back once the preview has closed.
std::shared_ptr<QString> ExportNextPreview(const QString &FileName = {});

// Settings of which a report reads none that matters: flags off, numbers 0.
class NoCalcSettings : public CalcSettings {
public:
    bool Flag(int) const override { return false; }
    int Integer(int) const override { return 0; }
    double Float(int) const override { return 0; }
    QString Text(int) const override { return {}; }
    std::pair<int, int> Integers(int) const override { return {}; }
    double ModelCoefficient(int) const override { return 1; }
    SwitchedRates Rates(int) const override { return {}; }
    ReportPositionLists ReportPosition(int) const override { return {}; }
};

// The calculation bound to a session's data module as the working session
// binds it for its reports: an empty logo table, the module's configuration
// documents and settings of no consequence. Unbound when it goes.
class SessionReportCalc {
public:
    explicit SessionReportCalc(TDM &Module);
    ~SessionReportCalc();
    SessionReportCalc(const SessionReportCalc &) = delete;
    SessionReportCalc &operator=(const SessionReportCalc &) = delete;

    DataSet &Logo() { return FLogo; }

private:
    DataSet FLogo;
    NoCalcSettings FSettings;
    CalcEnvironment FEnvironment;
};
