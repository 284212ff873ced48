#pragma once

#include <QString>

// The header values of the order whose positions are being opened, as the
// orders window hands them to the calculation before any position opens;
// the panel's closing step writes them with a saved position.
struct SessionOrderValues {
    QString ActDate; // the document date, as text
    QString NoNakl;  // the invoice number, as text
    QString NoText;
    QString NoBill;  // the workshop number, as text
    QString CustomerTel;
    QString CustomerAddr;
    int DirectID = 0;
    int ClientID = 0;
    QString ConstructName; // the assembler's name, where orders have one
};

inline SessionOrderValues &OrderValues()
{
    static SessionOrderValues values;
    return values;
}
