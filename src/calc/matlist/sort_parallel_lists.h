#pragma once

#include <QString>

// Sorts two parallel ", "-separated lists by the items of the first, numbers
// of different lengths by value (items are padded on the left with "!"),
// equal items keeping their order. Lists of different lengths stay as they
// are, unless the second is empty, which stays empty. Results are kept in
// CalcCacheXML/Cells of the calculation state under First "_" Second.
void SortParallelLists(QString &First, QString &Second);
