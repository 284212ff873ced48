/*
 * Keeps one variable per setting in the order of SettingsTable(), so a setting's position there is
 * also its index here.
 */
#include "data/settings/settings_values.h"

#include "platform/errors.h"

#include <array>

SettingsValues::SettingsValues()
{
    AssignDefaults();
}

void SettingsValues::AssignDefaults()
{
    FValues.clear();
    for (const SettingDef &def : SettingsTable())
        FValues.push_back(def.Default);
}

double SettingsValues::ModelCoefficient(int Kind) const
{
    static constexpr std::array<double, 11> Fixed = {1.0, 1.5, 1.5, 1.0, 1.5, 1.0, 1.5, 1.0, 1.0, 1.0, 1.0};
    // A 0 means no row: kind 1 gives the fixed 1.5, kind 6 the value of row 306.
    static constexpr std::array<int, 11> Rows = {301, 0, 302, 303, 304, 0, 306, 0, 0, 0, 0};
    if (Kind < 0 || Kind >= int(Fixed.size()))
        throw ERangeError(QStringLiteral("{Нет модели вида %d}"), {QString::number(Kind)});
    const int row = Rows[std::size_t(Kind)];
    return row == 0 ? Fixed[std::size_t(Kind)] : Float(row);
}
