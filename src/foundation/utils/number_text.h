#pragma once

#include <QString>

// The number formatted with a mask (see FormatNumberMask) and the
// process-wide decimal and thousand separators.
QString FormatFloat(const QString &mask, double value);

// A number typed by the user, normalised through a mask: an empty text counts
// as "0", "," and "." both stand for the decimal separator. A text that is
// not a number raises EConvertError; with showErrors the user is first told
// "Внимание! Ошибка конвертации числа: " and the text.
QString ReformatNumberText(const QString &text, const QString &mask, bool showErrors);
