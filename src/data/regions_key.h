#pragma once

#include <QString>

// The key triple of the regions' coefficient trees (column DATA of REGIONS):
// the catalogue editor writes them with it and the main data module reads
// them with it. Changing it makes every stored tree unreadable.
constexpr int RegionsStartKey = 0x4C1B;
constexpr int RegionsMultKey = 0x6D35;
constexpr int RegionsKey = 0x2E93;

// A region's coefficient: "II_" + discount group or "PS_" + profile system,
// an element of the tree and a calculated column of the regions.
inline bool IsRegionCoefficient(const QString &Name)
{
    return Name.startsWith(QLatin1String("II_"), Qt::CaseInsensitive) ||
           Name.startsWith(QLatin1String("PS_"), Qt::CaseInsensitive);
}
