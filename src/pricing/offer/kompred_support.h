#pragma once

#include "calc/state/calc_environment.h"

#include <QString>

class DataSet;
struct TPaneSize;

// Small readings and texts of the offer run.

// A text of the offer, translated.
QString OfferText(const char *Text);
// A field of the current record as text; a missing field reads empty.
QString OfferField(const DataSet &Set, const char *Name);
// Field Name of record Index (0-based) of a set, without moving it.
QVariant KomplValue(const DataSet &Set, int Index, const char *Name);
// A number as general text with the program's decimal separator.
QString NumberText(double Value);
// A number the user typed; a text that is not a number raises EConvertError.
double TypedOfferNumber(const QString &Text);
// A sandwich or other filled panel in place of a glass unit.
bool IsFilledPanel(const TPaneSize &Pane);
// The impost alignment the line model carries, as the construction line
// tells it: " | {уравнено по глухой}" or " | {уравнено по створке}", translated.
QString ImpostAlignmentText();
// The currency rates of a pricing through currencies; empty otherwise.
QString CurrencyText(const CalcSettings &Settings);

// The report positions of the settings, 1 to this.
constexpr int ReportPositionCount = 9;
