#pragma once

#include <QList>
#include <QString>

class DataSet;
class OfferCommandHost;
class TDM;

// One row of a calculated position's material list as the design check
// compares it.
struct DesignSpecRow {
    int Id = 0;
    double Znach = 0;
    int Qty = 0;
};

// A position calculated once: its price and material list.
struct DesignResult {
    double Price = 0;
    QList<DesignSpecRow> Rows;
};

// How a position calculated after its conversion to the graphic editor
// differs from its classic calculation, the first difference found.
enum class DesignDifference { None, Price, RowCount, Rows };

// Prices count as equal when they agree to a tenth (both truncated); rows
// match one to one on equal id, exactly equal znach and equal qty.
DesignDifference CompareDesigns(const DesignResult &Classic, const DesignResult &Converted);

// The untranslated message of a difference, with %s for the position.
QString DesignDifferenceMessage(DesignDifference Difference);

// Checks each classic position of the selected orders against its
// conversion to the graphic editor. Each is loaded twice through the
// session's loader, unattended and strictly, and priced by the panel's
// closing, which saves nothing. A classic model has no calculation of its
// own: the first time its stored results stand for it (a position stored
// without them stops the check with the calculation's refusal); the second
// time the loader converts it to the graphic editor, which calculates it.
// The first difference of a position is shown as an error box; a warning or
// a failing load stops the command.
class DesignCheck {
public:
    DesignCheck(TDM &DM, OfferCommandHost &Host);

    void CheckNewDesignAExecute();

private:
    void CheckPosition(const QString &OrderNo);

    TDM &FDM;
    OfferCommandHost &FHost;
};

// The price the pricing summed and the calculation's own material list
// (per piece, before the offer's merge) of the calculation just run.
DesignResult CurrentDesignResult();

// The stored results (INFO) of the classic position that Positions stands
// on become the current calculation, marked current: its material rows,
// filled from their calculation objects and rescaled to the loaded
// quantity, without the offer's mounting row. A position stored without
// them is left as it is; damaged ones raise EDamagedCalcDocument.
void RestoreStoredDesignResults(DataSet &Positions);
