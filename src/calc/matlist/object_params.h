#pragma once

#include <QString>

class CalcObjectTable;

// How formulas of calculation objects get the values of bracketed names: the
// goods ID, a global variable of the product, the object's own parameter or
// the nearest ancestor's, evaluated once per slot and walk. Failures read as
// the texts below and are reported as calculation warnings unless quiet.

inline const QString ParamNotFound = QStringLiteral("(NOT FOUND)");
inline const QString ParamError = QStringLiteral("(ERROR)");

// The value of the parameter Name as seen from Slot. A parameter that refers
// to itself, directly or through others, reads as "(NOT FOUND)" with one warning.
QString ObjectParamValue(CalcObjectTable &Objects, int Slot, const QString &Name, bool Quiet);
// Every "[" name "]" replaced by its value from Slot, left to right; a "]"
// before the first "[" stops the expansion there.
QString ExpandParamRefs(CalcObjectTable &Objects, const QString &Text, int Slot, bool Quiet);
// References from the last slot of the walk, then every "(*" formula "*)" by
// its value; an evaluation error propagates.
QString ExpandParamsAndInline(CalcObjectTable &Objects, const QString &Text);

// A parameter's value where a number is needed: anything else raises
// EConvertError naming the object and the parameter.
double ObjectParamNumber(CalcObjectTable &Objects, int Slot, const QString &Name);

// A value in the program's number format (XMLFloatToText), whole numbers
// written directly.
QString FormatParamValue(double Value);

// Hands a warning of the material-list walk to the warning collector.
void ReportMatListWarning(const QString &Text);
