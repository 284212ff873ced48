#pragma once

#include <functional>
#include <memory>

class DataSet;
class TDM;

// The payments of the current order in the dictionary picker, with the
// payments panel of the session's TDictCtrlF above the list: the panel's
// box switches to another order's payments, its button adds one. A
// temporary copy of the order list (offer_copy) feeds the box and the order
// chooser of a payment; it lives while the picker is open.
class PaymentsDictionary {
public:
    // Refresh: the order list's refresh after the picker.
    PaymentsDictionary(TDM &DM, std::function<void()> Refresh);
    ~PaymentsDictionary();

    // Shows the picker; afterwards the payments are posted and closed and
    // the order list is refreshed, whichever way it ended.
    void Show();
    // The order chooser of the current payment.
    void ChooseOrder();

    // The order numbers shown: NoText with text numbers, else NoNakl.
    QString NumberField() const;

private:
    void MakeOrderCopy();
    void CleanUp();

    TDM &FDM;
    std::function<void()> FRefresh;
    std::unique_ptr<DataSet> FOrderCopy;
};
