/*
 * Turns a batch level into table and field names by one numeric suffix, and finds the level again
 * from a table name.
 */
#include "data/batch_levels.h"

namespace {

int Checked(int Level)
{
    return Level >= 1 && Level <= BatchLevelCount ? Level : 1;
}

} // namespace

QString BatchLevelSuffix(int Level)
{
    const int level = Checked(Level);
    return level == 1 ? QString() : QString::number(level - 1);
}

QString BatchLevelTable(int Level)
{
    return QStringLiteral("parts") + BatchLevelSuffix(Level);
}

QString BatchLevelField(int Level, const QString &Kind)
{
    return QStringLiteral("Part") + BatchLevelSuffix(Level) + Kind;
}

// Builds each level's name and compares it, so "PARTS2" gives 3, the level whose suffix is 2.
int BatchLevelOfTable(const QString &Table)
{
    for (int level = 1; level <= BatchLevelCount; ++level) {
        if (Table.trimmed().compare(BatchLevelTable(level), Qt::CaseInsensitive) == 0)
            return level;
    }
    return 0;
}
