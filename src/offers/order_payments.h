#pragma once

#include <QString>

class DataSet;
class TDM;

// Payments of orders: the payments dictionary shows those of one order
// (IDTData's ID_pays_filter_1) and adds to them.
class OrderPayments {
public:
    explicit OrderPayments(TDM &DM);

    // The order whose payments the dictionary shows (0: all).
    int ShownOrder() const;
    void ShowOrder(int OrderID);
    // What the current order still owes: ZSUM less its payments and its
    // accounting payment.
    double Outstanding() const;
    // Asks for the amount with the outstanding one proposed and appends it,
    // dated today, to the shown order's payments; false when cancelled.
    // A text that is no number raises the conversion error and appends
    // nothing.
    bool AddPayment();
    void AppendPayment(const QString &AmountText);

private:
    TDM &FDM;
};
