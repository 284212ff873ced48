#pragma once

#include <QString>

// One row of ProfileRowsDoc/Profiles: a profile piece (or a group word, or a
// bend) to be expanded through the material-list walk. Fields not given
// stay 0 / empty / false.
struct ProfileRowData {
    QString Name;        // calculation object of the row
    QString Type;        // direction character: "|", "-", "/", "^", "$"
    double L = 0;        // length to cut, mm
    double A1 = 0;       // cut angles of the start and the end, degrees
    double A2 = 0;
    double R = 0;        // radius, 0 for straight pieces
    int Q = 1;
    QString IDS;         // element names, one per product copy, ", " between
    QString CELLS;       // cell references, parallel to IDS
    int PIR = 0;         // 1 for a frame piece or a bead in the frame
    int NOR = 0;
    int NOS = 0;
    int NOP = 0;
    int RedID = 0;
    int TOM1 = 0, TOM2 = 0;
    int SNM1 = 0, SNM2 = 0;
    int T1 = 0, T2 = 0;  // join types of the ends
    int TN1 = 0, TN2 = 0;
    int KU1 = 0, KU2 = 0;
    int Articuls_ID = 0;
    bool ARC1 = false, ARC2 = false;
    double LAxis = 0;    // length along the profile axis
    int SOM1 = 0, SOM2 = 0;
    int AlType = 0;
};

// Writes Row as a new child of ProfileRowsDoc/Profiles of the calculation
// state. A negative L is written positive with Q negated; IDSR keeps the IDS
// as given while CELLS and IDS are sorted together by the cells. A row
// without a Name raises EMathError naming Label, or, once access lock 8 was
// opened, only warns and is written.
void AddProfileRow(const QString &Label, const ProfileRowData &Row);
