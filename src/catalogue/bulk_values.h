#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The value rules of the catalogue editor's bulk writers, apart from any
// data set or window.

// The text a value template gives for one row: each "[FIELD]" is replaced,
// left to right, by the text of that field of the row. Text put in is never
// scanned again, so a field that holds its own bracketed name ends. The
// first bracket that names no field stops the replacing; the rest stays as
// it is. FieldText gives a field's text, or nothing when the row has no
// field of that name.
QString FillValueTemplate(const QString &Template,
                          const std::function<std::optional<QString>(const QString &Field)> &FieldText);

// A list field after the answer of "ask and append": an answer beginning
// with "-" replaces the field by the rest of it; any other answer is added
// after a "," (no comma around an empty side); an empty answer leaves the
// field as it is. A value already in the list is added again.
QString AppendedValue(const QString &Current, const QString &Answer);

// The transfer multiple of a profile: its length over its conversion
// factor, when both are above 0.
std::optional<double> TransferMultiple(int Length, int ConversionFactor);

// The base-currency rate typed as a formula: a value of 0 or more as it is,
// a negative one -x as the divisor 1/x. Raises the evaluator's error.
double BaseCurrencyValue(const QString &Formula);

// The article taken from an object's name: the text after the N-th blank
// from the end (double blanks count once), the whole name when N is 0 or
// less or the name has fewer blanks.
QString ArticleFromName(const QString &Name, int Blanks);

// The glass-unit thickness its formula names: the sum of every run of
// digits in it, so "4-16-4" and "4i-16Ar-4" both give 24.
int ThicknessFromName(const QString &Name);

// The link condition of a fittings grid cell from the limits of its width
// and height bands (from the lower one, exclusive, to the upper one); a
// band whose upper limit is 0 is not used and its cells never apply.
QString FittingsCellCondition(int WidthFrom, int WidthTo, int HeightFrom, int HeightTo);

// The order in which objects are priced again: an object after the object
// whose price it takes (PriceSources: object ID to the ID of its price
// source, 0 for none), in passes over the IDs in ascending order until a
// pass prices nothing more. Objects whose sources form a loop or end in a
// missing object are left out and listed in Unpriced, in ID order.
QList<int> RepricingOrder(const QHash<int, int> &PriceSources, QList<int> *Unpriced = nullptr);
