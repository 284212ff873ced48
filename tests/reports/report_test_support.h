#pragma once

#include "calc/state/calc_environment.h"

#include <QByteArray>
#include <QString>

#include <string>

class PreparedReport;

// A template of Pages pages, each printing Text in its title, named by
// ReportName, with Script as its script (empty for none).
QByteArray TemplateBytes(const QString &ReportName, const QString &Script = {}, int Pages = 1,
                         const QString &Text = QStringLiteral("Text"));
// Writes Bytes to a file, creating its folder.
void WriteFile(const QString &FileName, const QByteArray &Bytes);

// The printed texts of the objects of that name, page after page, joined by "|".
std::string Printed(const PreparedReport &Pages, const QString &Name);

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
