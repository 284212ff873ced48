#pragma once

#include <QString>

// The number formatted with a mask of digit places: "0" a digit that is
// always shown, "#" a digit shown only when significant, one "." before the
// decimal places ("0.00", "0.##########", "0.00####", "000"). Text before the
// first and after the last place is copied; other characters between places
// are ignored (there are no thousands separators). The number is first taken to
// 15 significant digits and then rounded half away from zero, so 2.675
// with "0.00" gives 2.68. Written with the process-wide decimal separator;
// "-" only when the shown number is not 0.
QString FormatFloat(const QString &mask, double value);

// A number typed by the user, normalised through a mask: an empty text counts
// as "0", "," and "." both stand for the decimal separator. A text that is
// not a number raises EConvertError; with showErrors the user is first told
// "Внимание! Ошибка конвертации числа: " and the text.
QString ReformatNumberText(const QString &text, const QString &mask, bool showErrors);
