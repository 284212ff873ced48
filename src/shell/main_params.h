#pragma once

#include "offers/view_offers_hooks.h"

#include <QString>
#include <QStringList>

#include <array>

// The session's per-client window parameters, kept in the registry under
// "\Software\Qel\Brelmox_1_<ClientID>"; the older key
// "\Software\Qel\Brelmox<ClientID>" is read while it exists and goes at the
// next save. The orders window's options are among them.
struct MainParams : ViewOffersOptions {
    QString owntel;
    QString Rules;
    QString Remark;
    QString NoNakl = QStringLiteral("0");
    QString NoText;
    QString NoBill = QStringLiteral("0");
    QString CurName;
    QString CurNameA;
    QString CurValue;
    QString CurValueA;
    QString Construct;
    QString FltFld;
    QString FltVle;
    // Discount ("GR") and markup ("GI") percentages of price groups 1 to 9.
    std::array<double, 9> GR{};
    std::array<double, 9> GI{};
    // The display-currency rate of the orders list, from CurValue.
    double OfferViewRate = 1.0;
};

QString MainParamsKey(int ClientID);
QString OlderMainParamsKey(int ClientID);

// LoadParams: resets the start values, then reads the older key or else the
// current one (nothing more when neither exists). A "GR"/"GI" value is read
// with either decimal separator; one that still is no number is skipped and
// its name returned, and the read goes on.
QStringList LoadMainParams(MainParams &Params, int ClientID);
// SaveParams: removes the older key and writes every value under the
// current key; raises ERegistryException when it cannot be written.
void SaveMainParams(const MainParams &Params, int ClientID);
