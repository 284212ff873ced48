#pragma once

#include <QString>

#include <optional>

// A float as the user reads it: shortest form, process-wide decimal separator.
QString FloatText(double Value);
// A float the user typed, with either decimal separator; none when the text
// is no number (an empty text included).
std::optional<double> TextFloat(QString Text);
