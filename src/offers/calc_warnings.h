#pragma once

#include "platform/errors.h"

#include <QString>

#include <functional>

// A warning that stops a calculation that must be free of errors.
BRELMOX_DECLARE_EXCEPTION(ECalcWarning, Exception)

// The orders window's collector of calculation warnings (the slot
// CalcHooks::AddCalcWarning). What it does with a warning follows the
// session's flags: interactive (not the order server), edit mode (the loader
// holds a stored model, Calc().ConstrSessionActive), stored-position
// recalculation, position loading, strict calculation and quiet
// (Recalc().StrictCalc, Recalc().QuietWarnings).
class CalcWarnings {
public:
    using LogFunction = std::function<void(const QString &s, int dtype)>;
    // "<offers.No>-<constructions.POS>" of the data module's current rows.
    using PositionFunction = std::function<QString()>;

    CalcWarnings(LogFunction Log, PositionFunction Position);

    // Message is untranslated. In a strict interactive recalculation of a
    // loaded stored position it is logged as an error and raised (nothing
    // recorded); otherwise it may be shown in a box (not when quiet, never
    // in the order server), is logged as a warning and recorded in the order
    // change document, the summary and the calculation's warning list.
    void AddCalcWarning(const QString &Message);

    // "No-POS: message" lines separated by "\r\r"; the recalculation of
    // selected orders clears it and shows it at its end.
    const QString &Summary() const { return FSummary; }
    void ClearSummary() { FSummary.clear(); }

private:
    LogFunction FLog;
    PositionFunction FPosition;
    QString FSummary;
};
