#pragma once

#include <array>

class SettingsValues;

// The nine switches of the user settings 102800..102808 that enable the
// tables of a position's detailed results; switch n is setting 102800 + n.
struct TableSwitches {
    enum Switch {
        CalcRows = 0,      // calcrep
        SpecRows = 1,      // calcrepu
        Panes = 2,         // constructions_ugols
        Accessories = 3,   // constructions_kompl
        Frames = 4,        // constructions_constr
        ExtraProfiles = 5, // constructions_sprofs
        BarParams = 6,     // barsparams, written with the position's row
        Arcs = 7,          // the ARC section of the save record
        Machining = 8,     // the OC section of the save record and constructions_oc
        Count = 9
    };
    static constexpr int FirstSetting = 102800;

    std::array<bool, Count> On{};

    bool operator[](Switch S) const { return On[std::size_t(S)]; }
    // As the main data module loaded them with the order settings.
    static TableSwitches FromSettings(const SettingsValues &Values);
};
