#pragma once

#include <QString>

#include <array>

// The six values by which the constructions of a batch are combined and
// split: profile system, construction type, model kind, colour, seal type
// and split prefix.
struct SplitValues {
    QString PS;
    QString CT;
    QString MN;
    QString LT;
    QString UT;
    QString TN;
};

// Which of the six values a split key takes.
using SplitSwitches = std::array<bool, 6>;
constexpr SplitSwitches AllSplitValues{true, true, true, true, true, true};

// TAddToManf.GetItemName: the values whose switch is on, non-empty ones
// joined by " / "; "*" when nothing is left.
QString GetItemName(const SplitSwitches &Switches, const SplitValues &Values);
// The full name of a combination: all six values.
inline QString FullName(const SplitValues &Values) { return GetItemName(AllSplitValues, Values); }

// The model kind of a construction: MT, except that a model of the graphic
// editor (7) is 0 without non-right angles (U90 0), 4 with arcs, else 2.
int ModelKind(int MT, int U90, int ARKA);
// ModelKindNames[kind]; empty outside 0..7.
QString ModelKindName(int Kind);
// DevNameFull without its "*".
QString SplitPrefix(const QString &DevNameFull);
