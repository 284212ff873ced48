#pragma once

#include <QDialog>

class DataSet;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsValues;
struct MainParams;

// The orders window sets this while it edits a construction at the rates
// it was saved with; the currency dialog then offers only Cancel.
bool &SavedRateEditing();

// The currency rates dialog: the offer currencies of the session (stored in
// the registry by the caller's SaveParams) and the nine cost-calculation
// rates (settings 1601 to 1609 of the catalogue, stored by OK).
class TOverStf : public QDialog {
    Q_OBJECT
public:
    struct Session {
        MainParams *Params = nullptr;
        SettingsValues *Values = nullptr;
        // The user's rights forbid changing the rates ("BlockCurr").
        bool BlockCurr = false;
        // The catalogue settings table (USERCONFIG) the rates are written to.
        DataSet *Config = nullptr;
    };

    explicit TOverStf(Session Session, QWidget *parent = nullptr);

    QLineEdit *EditCurrValueA = nullptr;
    QLineEdit *EditCurrNameA = nullptr;
    QLineEdit *EditCurrValue = nullptr;
    QLineEdit *EditCurrName = nullptr;
    QGroupBox *RatePanel = nullptr;
    QLineEdit *CE[9] = {};
    QLabel *RateLabels[9] = {};
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // OK: checks every rate, then writes the nine rate rows together; a bad
    // rate or a refused row keeps the dialog open, writes none of them and
    // leaves the session as it was.
    void OkClick();

private:
    Session FSession;
};
