#pragma once

#include "calc/state/calc_environment.h"

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class SettingsValues;
class TProgressF;

// The typed settings as the calculation reads them, each from the table its
// registration names (the stock search's switch is the user's own); a
// setting no table has raises ERangeError.
class SessionCalcSettings : public CalcSettings {
public:
    explicit SessionCalcSettings(const SettingsValues &Values)
        : FValues(Values)
    {
    }

    bool Flag(int ID) const override;
    int Integer(int ID) const override;
    double Float(int ID) const override;
    QString Text(int ID) const override;
    std::pair<int, int> Integers(int ID) const override;
    double ModelCoefficient(int Kind) const override;
    SwitchedRates Rates(int ID) const override;
    ReportPositionLists ReportPosition(int K) const override;

private:
    const SettingsValues &FValues;
};

// The progress window of a calculation. It is repainted at once and never
// runs an event loop: the engine must handle no user input while it
// calculates. Hiding it gives the keyboard back to the window the user works in,
// which not every window system does for a window without a parent.
class CalcProgressWindow {
public:
    CalcProgressWindow();
    ~CalcProgressWindow();
    CalcProgressWindow(const CalcProgressWindow &) = delete;
    CalcProgressWindow &operator=(const CalcProgressWindow &) = delete;

    void Show(const QString &Caption);
    void SetPosition(int Position);
    void Hide();
    // Frees the window with the session; widgets must not outlive the application.
    void Free();
    // The window once shown; nullptr before.
    TProgressF *Window() const { return FWindow.get(); }

private:
    std::unique_ptr<TProgressF> FWindow;
    QPointer<QWidget> FReturnTo;
};

// Ties the calculation to the working session. The session calls these as
// its instances come and go:
// - BindCalcModules when the main data module exists (and again after the
//   calculation data module was recreated): the data sets, documents and
//   settings of Calc().Environment(), the calculation module's price
//   settings, the calculation's hooks into the session and the model
//   loader's accessories catalogue;
// - BindCalcMainForm when the model-selection window exists: the logo data
//   set, the update marker, the start's decimal separator, the currencies
//   and the user's price-group margins;
// - the Unbind counterparts before those instances are freed.
void BindCalcModules();
void UnbindCalcModules();
void BindCalcMainForm();
void UnbindCalcMainForm();
// The calculation's price groups take the user's margins ("GI") as
// BaseGroupMargins and discounts ("GR") as GroupPurchaseDiscounts from the
// window parameters; without the model-selection window they are 0. The
// session calls it when those parameters are read or the user settings
// change.
void RefreshCalcGroupMargins();
// The calculation module follows the catalogue's currency rates and the
// model loader the currencies of the window parameters; the currency dialog
// calls it after a change.
void RefreshCalcCurrencies();

// The session's environment and progress window (for tests).
CalcEnvironment &SessionCalcEnvironment();
CalcProgressWindow &SessionCalcProgress();
