#pragma once

#include <QDate>
#include <QString>

#include <vector>

// What one optimiser run reads: the rows of the sheet list, the part list, the
// remnant stock and the cutting parameters, and the cutting window's switches.
// A plain value, so that tests and benchmarks load models without a window
// or a database; ReadCutInput (cut_input_loader.h) fills it from the data sets.

struct CutSheetRow { // curpanes
    int ID = 0;
    int X = 0, Y = 0, ZQTY = 0;
    int Rec = 0; // 1: the sheet is a remnant
    QString Name;  // material; empty for every material
};

struct CutPartRow { // cuttings
    int DrawNo = 0; // the row number, 1-based
    int ID = 0;
    double X = 0, Y = 0;
    int ZQTY = 0, ZOR = 0, ZPR = 0, ZFIG = 0, ZQTYI = 0;
    QString ZNO, ZPOS, ZCT, ZCC, ZREM, ZREM1, ZREM2, ZREM3, ZREM4, ZREM5, Name;
};

struct CutStockRow { // store
    QString NAME;
    int X = 0, Y = 0, ZQTY = 0;
    QString ZREM, CEL, Defect;
};

struct CutParams { // CurRParams
    bool Open = false;
    QString MAT;
    int NoOst = 0;
    QString Offer;
    QDate OfferDate;
};

struct CutInput {
    std::vector<CutSheetRow> Sheets;
    std::vector<CutPartRow> Parts;
    std::vector<CutStockRow> Stock;
    CutParams Params;
    bool UseStock = false;        // CheckBox1
    bool StockFromEnd = false;    // CheckBox3
    bool IgnoreSheetList = false; // CheckBoxNoList
    QString MaterialText;         // the window's material box
};
