#pragma once

#include <QString>

#include <functional>

class DataSet;
class OfferCommandHost;
class TDM;

// The marks the orders window sets on every selected order or batch: the
// colour mark (a Colors ID in Color) and the reserve marks (an asterisk
// appended to a reserve text field, posted without a change record).
class OfferMarks {
public:
    OfferMarks(TDM &DM, OfferCommandHost &Host);

    // After the user's Yes: Color := ColorID on each selected order (batch).
    void ChColorsClick(int ColorID);
    void ChColorsClickParts(int ColorID);
    // After the user's Yes: "*" appended to reserve field j ("ZRes" + j,
    // Label its display label) of each selected order.
    void PR0Click(int j, const QString &Label);

    // The reserve field of index j (0 to 20).
    static QString ReserveFieldName(int j);

private:
    // Applies and drops pending order changes, then posts Change on each
    // selected order and applies it; a failed post cancels its edit.
    void MarkSelectedOffers(const std::function<void(DataSet &)> &Change);

    TDM &FDM;
    OfferCommandHost &FHost;
};
