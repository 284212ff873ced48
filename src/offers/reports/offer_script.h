#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class OffersReportHost;

// A user script of the orders window: its ID in the script sources, the
// host's script slot it is loaded into and its default file name.
struct OfferScriptSource {
    int ID = 0;
    int Slot = 0;
    QString FileName;
};

using OfferScriptVariables = QList<std::pair<QString, QVariant>>;

// Runs a user script on the report host's main script: cleared, loaded,
// given the script library and the host's functions, and compiled; then the
// variables are set, it runs and the main script is cleared. A script that
// does not compile runs nothing: the result is false and Error holds the
// engine's message, a blank and the error position.
bool RunOfferScript(OffersReportHost &Host, const OfferScriptSource &Script, const OfferScriptVariables &Variables,
                    QString &Error);

// The installed report host; raises when there is none (the commands that
// need it are disabled then).
OffersReportHost &RequiredReportHost();
