#pragma once

#include <QString>

// Whole numbers typed or stored as text. Spaces around the digits are allowed;
// anything else, an empty text or a value out of range raises EConvertError
// "'%s' is not a valid integer value" with the text.
int StrToInt(const QString &Text);
qint64 StrToInt64(const QString &Text);
// A number in the local format: "," and "." both stand for the decimal
// separator; anything else raises EConvertError "'%s' is not a valid
// floating point value" with the text.
double StrToFloat(const QString &Text);
