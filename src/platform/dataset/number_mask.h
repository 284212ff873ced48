#pragma once

#include <QChar>
#include <QString>

// The number formatted with a mask of digit places: "0" a digit that is
// always shown, "#" a digit shown only when significant, one "." before the
// decimal places ("0.00", "0.##########", "0.00####", "000"). A "," among
// the integer places groups the integer digits by three with
// thousandSeparator ("###,##0.00"). Text before the first and after the last
// place is copied; other characters between places are ignored. The number
// is first taken to 15 significant digits and then rounded half away from
// zero, so 2.675 with "0.00" gives 2.68. "-" only when the shown number is
// not 0. A mask of sections "positive;negative;zero" formats a negative number
// with its second section (without a "-", the section's own text stands for
// it) and a number shown as 0 with its third; an empty or missing section
// falls back to the first, a section without digit places is shown as written
// ("0.00;;-").
QString FormatNumberMask(const QString &mask, double value, QChar decimalSeparator, QChar thousandSeparator);

// Pascal's general form (FloatToStr, Format's %g): at most `precision`
// significant digits (15 at most), rounded as FormatNumberMask rounds, no
// trailing zeros; fixed unless the number has more integer digits than that
// or is below 0.00001, then "1.5E-6", "1E15".
QString FormatGeneralNumber(double value, int precision, QChar decimalSeparator);
// Pascal's scientific form (Format's %e): `precision` significant digits (1 to
// 15) and an exponent of a sign and at least three digits: "1.23E+004".
QString FormatScientificNumber(double value, int precision, QChar decimalSeparator);
