#pragma once

#include <QChar>

// Process-wide number formatting: numbers stored as texts are written with
// this decimal separator and read back accepting both "." and ",".
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
