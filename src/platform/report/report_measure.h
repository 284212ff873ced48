#pragma once

#include "platform/report/report_template.h"

#include <QFont>

class QPaintDevice;

// Prepared pages measure in units of 1/96 inch; templates in millimetres.
constexpr double UnitsPerMillimetre = 96 / 25.4;
constexpr double UnitsPerPoint = 96 / 72.0;
// Room a memo leaves between its frame and its text, on each side, in units.
constexpr double ReportMemoPadding = 2;

// The font a report object prints with.
QFont ReportQFont(const ReportFont &font);
// A device of 96 dots an inch, so that text measures the same on every screen
// and without one.
QPaintDevice *ReportMeasureDevice();
// The width a one-line-per-paragraph text needs in that font, in units.
double ReportTextWidth(const QString &text, const ReportFont &font);
