#pragma once

#include <QString>

// Whole numbers typed or stored as text. Spaces around the digits are allowed;
// anything else, an empty text or a value out of range raises EConvertError
// "'%s' is not a valid integer value" with the text.
int StrToInt(const QString &Text);
qint64 StrToInt64(const QString &Text);
