#pragma once

#include <QVariant>

// The number a batch name begins with: the longest leading part that reads
// as an integer; 0 when the name does not begin with one or is not text.
int BatchNameNumber(const QVariant &Name);
// The batch grid's order of names: by their leading numbers only (-1, 0, 1).
int CompareBatchNames(const QVariant &A, const QVariant &B);
// The batch grid's order of other text columns, by its sort options.
int CompareGridStrings(const QString &A, const QString &B, bool LocaleSort, bool CaseInsensitive);
// Any two cell values: texts as CompareGridStrings, others plainly.
int CompareGridValues(const QVariant &A, const QVariant &B, bool LocaleSort, bool CaseInsensitive);
