#pragma once

#include <QString>

// A production area of the station (a row of NConfig).
struct ProductionArea {
    int ID = 0;
    int AreaNo = 0;
    QString NAME{};
    // 1: a rescan at this area replaces only a pass with the same number.
    int CNOR = 0;
    int CNOS = 0;
    int CNOP = 0;
    int CNOK = 0;
    // Rack cells: 0 not used, 1 cells follow an item, 2 cell scans only select.
    int CWMode = 0;
    int RepNo = 0;
    int PrintAfter = 0;
    int FreeScan = 0;
    int UpdateTime = 0;
    QString ErrorSound{};
    QString Prefix{};

    // The area number the passes carry: AreaNo, or the ID without one.
    int PassNumber() const { return AreaNo != 0 ? AreaNo : ID; }
};
