#pragma once

#include <QList>
#include <QString>

class TDM;

// The positions of the selected orders whose stored calculation has another
// number of rows than a fresh calculation of the position gives.
class SavedCalcCheck {
public:
    struct Mismatch {
        QString No;
        int Stored = 0;
        int Fresh = 0;
        // "No stored fresh", as the orders window logs it.
        QString Line() const;
    };

    explicit SavedCalcCheck(TDM &DM);

    // Waits for the writers of calculation results first, so the stored rows
    // are complete; each position is loaded and calculated silently by the
    // session's loader and not saved.
    QList<Mismatch> Run();

private:
    int StoredRows(int PositionID);

    TDM &FDM;
};
