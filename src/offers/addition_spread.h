#pragma once

#include <QList>
#include <QString>

class DataSet;
class TXMLItem;

// How a new addition is spread over the positions of orders by the kind of
// its catalogue record, read from a position's construction tree (the
// model's XMLConstruct: levels "0" to "9" and PParams).
namespace AdditionSpread {

// The kinds of catalogue additions.
enum Kind { Linear = 1, Piece = 2, Fittings = 3, Sandwich = 4, MosquitoNet = 5, Film = 6, FreePosition = 7,
            Blinds = 9 };

// The rows one position gets: PAR1 of each, or, with KeepPar1, one row with
// the addition's own PAR1.
struct Rows {
    QList<double> Par1;
    bool KeepPar1 = false;
};

// The addition's length less the frame's width (XMAX - XMIN of level 0),
// rounded: what a linear addition is longer than its own position.
int LengthDelta(double AdditionLength, TXMLItem &Construct);

// Linear: one row per opening (level 1) of its width plus Delta. Pieces and
// free positions: one row. Fittings and mosquito nets: one per qualifying
// sash of level 2 (its number) and then of level 4 (its negative number).
// Sandwiches, films and blinds: one per pane (level 6, its number). Any
// other kind raises "{Данный тип дополнения еще в разработке}!".
Rows Spread(int Kind, TXMLItem &Construct, const QString &SCodes, int Delta);

// Whether sash N of a level takes a fittings addition or a mosquito net
// whose catalogue record lists the sash codes SCodes.
bool SashQualifies(int Kind, int Level, TXMLItem &Construct, int N, const QString &SCodes);

// The distinct names of the glazing bars of level 6, ", " between them.
QString GlazingBarNames(TXMLItem &Construct);
// Removes every glazing bar of level 6 and nothing else.
void ClearGlazingBars(TXMLItem &Construct);

} // namespace AdditionSpread
