/*
 * Fills the switches from consecutive setting numbers, so Arcs, index 7, reads setting 102807.
 */
#include "data/results/table_switches.h"

#include "data/settings/settings_values.h"

TableSwitches TableSwitches::FromSettings(const SettingsValues &Values)
{
    TableSwitches switches;
    for (int n = 0; n < Count; ++n)
        switches.On[std::size_t(n)] = Values.Flag(FirstSetting + n);
    return switches;
}
