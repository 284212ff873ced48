/*
 * Splits a glass unit's layer formula at its dashes, both to count the glass sheets and to list
 * the objects to calculate, which carry that count among their variables.
 */
#include "server/glass_unit_formula.h"

int GlassCount(const QString &Formula)
{
    // "4-16-4" has two dashes, so three layers and (3 + 1) / 2 = 2 sheets.
    const int layers = int(Formula.count(QLatin1Char('-'))) + 1;
    int emptyLayers = 0;
    // The search resumes two characters on, so "---" counts as one empty layer, not two.
    for (qsizetype at = Formula.indexOf(QStringLiteral("--")); at >= 0; at = Formula.indexOf(QStringLiteral("--"), at + 2))
        ++emptyLayers;
    return (layers + 1) / 2 - emptyLayers;
}

QList<GlassUnitObject> GlassUnitObjects(const QString &Formula, int Width, int Height)
{
    const QString width = QString::number(Width);
    const QStringList variables{QStringLiteral("*ШИРИНА=") + width, QStringLiteral("*ДЛИНА=") + width,
                                QStringLiteral("*ВЫСОТА=") + QString::number(Height),
                                QStringLiteral("*КВОСТЕКОЛ=") + QString::number(GlassCount(Formula)),
                                QStringLiteral("*АРКА=0")};
    QList<GlassUnitObject> objects;
    const QStringList layers = Formula.split(QLatin1Char('-'));
    // Indexes start at 0, so even ones are glass.
    for (int i = 0; i < layers.size(); ++i)
        objects << GlassUnitObject{(i % 2 == 0 ? QStringLiteral("стекло ") : QStringLiteral("рамка ")) + layers.at(i),
                                   variables};
    for (const QString &name : QStringList{QStringLiteral("Пакет"), QStringLiteral("Пакет ") + Formula, Formula})
        objects << GlassUnitObject{name, variables};
    return objects;
}
