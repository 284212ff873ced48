#pragma once

#include <QByteArray>

class PositionSteps;
class TDM;

// Pasting positions of the copy buffer into the current order: each becomes
// a new position holding the source's model, recalculated and saved by the
// session's loader as an added position.
class OfferBufferPaste {
public:
    OfferBufferPaste(TDM &DM, PositionSteps &Steps);

    // The stored drawing of a buffered position; empty when it has none.
    QByteArray Drawing(int PositionID);
    // Refuses, with the uniformity check's message and before anything is
    // added, a source whose systems do not fit the current order; otherwise
    // adds the copy.
    void CheckAndAppend(int PositionID);
    // Has the loader recalculate and save the position just appended.
    void LoadAppended();

private:
    TDM &FDM;
    PositionSteps &FSteps;
};
