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
// not 0.
QString FormatNumberMask(const QString &mask, double value, QChar decimalSeparator, QChar thousandSeparator);
