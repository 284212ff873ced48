#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The named values a report finds when it does not define them itself. Whoever
// fills them last decides what the next report sees; names compare without
// regard to case.
class ReportVariables {
public:
    void Clear();
    void Add(const QString &Name, const QString &Value);
    // The value of the first variable of that name; empty when there is none.
    QString Value(const QString &Name) const;
    bool Contains(const QString &Name) const;
    const QStringList &Names() const { return FNames; }
    const QStringList &Values() const { return FValues; }

private:
    qsizetype IndexOf(const QString &Name) const;

    QStringList FNames;
    QStringList FValues;
};

// The program's shared report variables.
ReportVariables &ReportVars();

// What the offer's report variables are made of besides the configuration:
// the open order as the orders window keeps it, the currency dialog's
// strings, the texts of the main window and the current production batch.
struct OfferReportSources {
    QString ActDate; // the order's date as text
    QString NoNakl;  // the order's number
    QString NoText;  // its text number
    QString NoBill;
    QString CustomerTel;
    QString CustomerAddr;
    QString ConstructName;
    QString ClientName; // of the order's client
    QDate ReadyDate;
    QString OfferCurrencySign;
    QString OfferCurrencyRate;
    QString ExtraCurrencySign;
    QString ExtraCurrencyRate;
    QString UpdateText;  // the main window's update number
    QString VersionText; // the main window's version and build
    QString StartFolder;
    QString BatchName;
};

// Replaces the shared report variables by the offer's 31 variables.
void FillOfferReportVars(const OfferReportSources &Sources);

// Part Part of the company's requisites text (parts separated by "***"):
// the user's own text, else the catalogue's entry for the installation,
// else a neutral text of the program's own.
QString GetCompanyRequisites(int Part);
