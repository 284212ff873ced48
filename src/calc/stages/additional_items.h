#pragma once

#include <QString>
#include <QStringList>

class DataSet;

// The width and height additions of an additional item's SKSSIZE: a number
// wwhh (1525), or two numbers split at "*" or else at "-" (15*25, 15-25). A
// part that does not read as an integer leaves it and the later one at 0.
struct SizeAdditions {
    int Width = 0;
    int Height = 0;
};
SizeAdditions ReadSizeAdditions(const QString &Text);

// The sizes of an item bound to a glass pane (type 9), from the current
// record of curkompl: the pane PAR1 with the item's additions, or PAR2 x PAR3
// when both are given (bound to no pane then). They go to ItemNetHeight and
// ItemNetWidth. A pane number above PaneCount raises before the pane is read.
struct PaneItemSizes {
    double NetW = 0;
    double NetH = 0;
    int NOR = 0;
    int Sash = 0;      // SashTable index of the sash holding the pane; 0 none
    QStringList Plain; // the five plain values of the walk
    QString SizeText;  // width "x" height
    QString p1;        // area in m²
};
PaneItemSizes ReadPaneItemSizes(DataSet &Item);

// The sizes of a fittings item (type 3) or mosquito net (type 5) on the sash
// whose NOS is PAR1, from the current record of curkompl: the sash less the
// profile system's VCUTOFF on each side, with the item's additions (SKSSIZE,
// CSH, CSW), or PAR2 x PAR3 when both are given. A net at a shtulp spans both
// sashes. A net's sizes go to ItemNetHeight and ItemNetWidth; a fittings
// item takes the net size found last in the calculation. Raises for a
// non-rectangular net without UN90, for an item without sash or sizes, and
// for a CSH or CSW that does not evaluate (naming the item).
struct SashItemSizes {
    double NetW = 0;
    double NetH = 0;
    int NOR = 0;
    int Sash = 0;      // SashTable index; 0 none
    QStringList Plain; // the five plain values of the walk
    QString SizeText;  // nets: width "x" height
    QString p1;        // nets: area in m²
};
SashItemSizes ReadSashItemSizes(DataSet &Item);

// The element identifiers (pid) and mosquito-net cells of an additional item
// of Type with Col pieces: types 1, 5 and 12 get Col new elements, each named
// once per product copy; a net's cells "(M" n ")" run on after the ColMS nets
// numbered before; a type-12 element is registered with the length Par1.
struct ItemNumbering {
    QString pid;
    QString cells;
};
ItemNumbering NumberItemElements(int Type, int Col, double Par1);

// Element identifiers and piece numbers for the CalcSpisok rows of numbered
// positions (the item's NPOS, or NPOSF in a product without frame or area)
// that have none yet: one identifier per piece of the product, each named
// once per product copy, at most 100 per row.
void AssignPositionElementIDs();

// The stage of the additional items: every record of curkompl edited, its
// rows walked into AdditionsList (items bound to a sash into SashList), its
// texts p1 and p2 and its prices PPrice and PInPrice written, and posted. A
// record of a type the stage does not calculate only has p1..p5 cleared. A
// refusal leaves the record being calculated as it was and passes on.
void CalcAdditionalItems();
