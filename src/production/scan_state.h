#pragma once

#include <QString>

// What the station knows between scans: the current item, the employee, the
// rack cell, the area and the last pass. One value for the whole process, so
// every station of the process (the order server's too) goes on from it.
struct ScanState {
    QString Code{};
    QString ItemKey{};
    // The construction in base 36 and its ID.
    QString Construction{};
    qint64 ConstructionID = 0;
    // Order-level item: the order in base 36 and its ID.
    QString OrderNumber{};
    qint64 OrderID = 0;
    // -1 free text, 0 none, 1 product or profile piece, 3 position,
    // 6 construction piece, 8 order-level item, 920 to 924 batch.
    int ItemType = 0;
    QString ScannedText{};
    int Error = 0;
    int Rack = 0;
    int Cell = 0;
    int Employee = 0;
    int Area = 0;
    int LastPass = 0;
    int CopyNumber = 0;
    int Number = 0;
    int PieceNOR = 0;
    int PieceCQ = 0;
};

ScanState &StationScanState();
