/*
 * Does nothing when called: both arguments are ignored.
 */
#include "calc/stock_search.h"

void SearchStockConstructions(int, const QString &) {}
