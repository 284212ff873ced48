#pragma once

#include "calc/state/calc_environment.h"

#include <QHash>
#include <QString>
#include <QVariant>

class FixtureFile;

// The typed settings of settings.xml: table "Settings" with ID, KIND (Flag,
// Integer, Float, Text, TwoIntegers, ModelCoefficient, Rates "i1,f1,f2",
// ReportPosition "s2|s3|s4" at 500 + its number)
// and VALUE. A setting the file does not give raises ERangeError naming it
// and its kind.
class FixtureSettings : public CalcSettings {
public:
    explicit FixtureSettings(const FixtureFile &File);

    bool Flag(int ID) const override;
    int Integer(int ID) const override;
    double Float(int ID) const override;
    QString Text(int ID) const override;
    std::pair<int, int> Integers(int ID) const override;
    double ModelCoefficient(int Kind) const override;
    SwitchedRates Rates(int ID) const override;
    ReportPositionLists ReportPosition(int K) const override;

    // Replaces or adds one value, for tests that change a setting.
    void Set(const QString &Kind, int ID, const QVariant &Value);

private:
    QVariant Value(const QString &Kind, int ID) const;

    QHash<QString, QVariant> FValues;
};
