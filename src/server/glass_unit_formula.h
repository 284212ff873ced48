#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The calculation objects of one glass unit given by its layer formula
// ("4-16-4": glass, spacer, glass): a glass object per odd layer, a spacer
// frame per even one, then the unit as "Пакет", "Пакет " + formula and the
// formula itself, each with the unit's variables.
struct GlassUnitObject {
    QString Name;
    QStringList Variables;
};

// The number of glass sheets of a formula: one per two layers, less one per
// "--" (an empty layer).
int GlassCount(const QString &Formula);
QList<GlassUnitObject> GlassUnitObjects(const QString &Formula, int Width, int Height);
