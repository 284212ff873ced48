#pragma once

#include "data/matlist.h"

#include <QString>

#include <array>
#include <vector>

// What a save hands to the background writer of a position's detailed
// results besides the save record: copies of the calculation's lists, group
// sums, panes, accessory rows, frames and extra profiles. The main thread
// fills it only while no save writer exists; the writer reads it and
// nothing else changes it until the writer has been joined.

// One pane of the construction.
struct WriterPane {
    quint8 Flag = 0;  // 0: the pane gives no row
    QString name;
    QString shpros;   // glazing-bar type
    double w = 0;
    double h = 0;
    int qtyp = 0;
    bool u90 = false;
};

// One accessory row: a line of the construction's accessories, or a goods
// line of the commercial offer.
struct WriterAccessory {
    int nok = 0;
    QString NAME;
    QString p1;
    QString p2;
    QString uprms;
    double par1 = 0;
    double par2 = 0;
    double par3 = 0;
    int col = 0;
    int kid = 0;
    double price = 0;
};

// One frame of the construction.
struct WriterFrame {
    int NOR = 0;
    double H = 0;
    double W = 0;
    int CA = 0;
    int CU = 0;
};

// One extender or special profile; coordinates in model units.
struct WriterExtraProfile {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double l = 0;
    double price = 0;
    double pricem = 0;
    QString name;
    QString ID;     // element identifiers, comma-separated
    int ztype = 0;  // 1 special profile, 2 extender
};

struct WriterSnapshot {
    // Capacities: a construction with more ends the save before a writer exists.
    static constexpr int MaxPanes = 100;
    static constexpr int MaxAccessories = 1000;
    static constexpr int MaxFrames = 100;
    static constexpr int MaxExtraProfiles = 10000;
    static constexpr int SpecBufferCount = 8;
    static constexpr int GroupSumRows = 10;
    static constexpr int GroupSumColumns = 20;
    static constexpr int DiscountCount = 9;

    int WriterConstructionID = 0;
    // R1..R9 of the position's row as posted.
    std::array<double, DiscountCount> WriterDiscounts{};
    // Every material line of the construction.
    MaterialList CalcRowsSnapshot;
    // The offer's group sums: row r, column c (both from 1) at [r - 1][c - 1].
    std::array<std::array<double, GroupSumColumns>, GroupSumRows> GroupSumsSnapshot{};
    // The calculation's partial lists 0..7; the number goes into ST.
    std::array<MaterialList, SpecBufferCount> SpecBuffers;
    // Pane n, frame n, row n (from 1) at index n - 1.
    std::vector<WriterPane> PaneSnapshot;
    std::vector<WriterAccessory> AccessorySnapshot;
    std::vector<WriterFrame> FrameSnapshot;
    // The model scale; the writer multiplies the profiles' coordinates by it.
    double ModelScale = 1;
    std::vector<WriterExtraProfile> ExtraProfileSnapshot;

    // Raises ERangeError naming the part that holds more than its capacity.
    void CheckCapacities() const;
};
