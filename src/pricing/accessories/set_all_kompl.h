#pragma once

#include <QString>

class DataSet;
class PricingPanel;

// The installation of one accessory (the record current in kompl) into the
// curkompl line the caller put into insert or edit mode: what the dialog
// shows for the accessory's type, the values it edits in the line, and the
// checks and posting of OK. The form TSetAllKomplF shows it.
class SetAllKompl {
public:
    // Reads the accessory and the line. A parameter that does not convert
    // raises, and the dialog does not open.
    explicit SetAllKompl(PricingPanel &Panel);
    ~SetAllKompl();
    SetAllKompl(const SetAllKompl &) = delete;
    SetAllKompl &operator=(const SetAllKompl &) = delete;

    PricingPanel &Panel() const { return FPanel; }
    DataSet &Line() const;      // curkompl
    DataSet &Catalogue() const; // kompl
    // "{Установка дополнений} - " and the accessory's name.
    QString Caption() const;

    // OK: checks, completes and posts the line (or lines). A failed check
    // raises with its message and leaves the line in its edit; the dialog
    // stays open.
    void Accept();

private:
    PricingPanel &FPanel;
};
