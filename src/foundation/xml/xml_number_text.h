#pragma once

#include <QString>

// Numbers as element texts: written with the process-wide decimal separator
// in the general format (up to 15 significant digits, "1E-5" for very small
// and "1E20" for very large numbers), read back accepting "." and ",".

// Empty text, "NAN" and "INF" read as 0; anything else that is not a number
// raises EConvertError.
double XMLTextToFloat(const QString &text);
QString XMLFloatToText(double value);
