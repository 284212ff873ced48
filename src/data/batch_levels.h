#pragma once

#include <QString>

// The five production batch levels. Level 1 keeps its batches in parts and
// an order's batch in PartID, PartName and PartDate; levels 2 to 5 in
// parts1 .. parts4 and Part1ID .. Part4ID (names and dates alike). The
// tables share one generator, so a batch ID names one batch of one level.
// A level outside 1 to 5 counts as level 1.
constexpr int BatchLevelCount = 5;

// "" for level 1, "1" to "4" for levels 2 to 5.
QString BatchLevelSuffix(int Level);
// The batch table of the level: parts, parts1 .. parts4.
QString BatchLevelTable(int Level);
// The order field of the level: Kind "ID", "Name" or "Date" gives PartID,
// PartName, PartDate on level 1, Part1ID, Part1Name, Part1Date on level 2
// and so on.
QString BatchLevelField(int Level, const QString &Kind);
// The level whose batch table is Table (any case), 0 when it is none.
int BatchLevelOfTable(const QString &Table);
